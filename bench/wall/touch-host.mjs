// Host process for the touch load run: one touch session on the real clock behind node:http, serving
// GET /api/display (compact JSON, as the wall does) and POST /api/guest/game (a tap, guest id in
// X-Tavro-Guest). A timer fires at every step's due time, as the wall's game timer does, and records how
// late each step ran. GET /bench/stats answers {steps, lateMs: [...], cpuUserMs, cpuSystemMs}.
//   node bench/wall/touch-host.mjs <port> <snake|pong|break> <unlimited 0|1>
import http from 'node:http';
import { createTouchSession } from '../../wall/server/games/touch/session.js';

const port = Number(process.argv[2]);
const game = process.argv[3] || 'snake';
const unlimited = process.argv[4] === '1';

const session = createTouchSession();
session.start({ touchGame: game, touchMin: 0, touchUnlimited: unlimited }, Date.now());
session.action('begin', {}, 'booth', Date.now());

const late = [];
let steps = 0;
function arm() {
  const { until } = session.displayKeys(Date.now());
  if (!Number.isFinite(until)) return;
  const due = until;
  setTimeout(() => {
    const now = Date.now();
    late.push(now - due);
    steps += 1;
    arm();
  }, Math.max(0, due - Date.now()));
}
arm();

const cpu0 = process.cpuUsage();
const json = (res, obj) => {
  const body = JSON.stringify(obj);
  res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(body), 'Cache-Control': 'no-store' });
  res.end(body);
};
const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    if (req.method === 'GET' && req.url === '/api/display') return json(res, session.displayKeys(Date.now()).keys);
    if (req.method === 'POST' && req.url === '/api/guest/game') {
      let body = {};
      try { body = JSON.parse(Buffer.concat(chunks).toString() || '{}'); } catch { /* empty */ }
      return json(res, session.guestAction(String(req.headers['x-tavro-guest'] ?? ''), body, Date.now()));
    }
    if (req.url === '/bench/stats') {
      const c = process.cpuUsage(cpu0);
      return json(res, { steps, lateMs: late, cpuUserMs: c.user / 1000, cpuSystemMs: c.system / 1000 });
    }
    res.writeHead(404);
    res.end();
  });
});
server.keepAliveTimeout = 5000;
server.listen(port, '127.0.0.1');
