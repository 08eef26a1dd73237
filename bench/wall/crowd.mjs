// A crowd of guests in its own process (a load generator apart from the wall).
//   node crowd.mjs <port> <guests> <post every s>
// Each guest joins, says "ready" on stdout once all have; after "go" on stdin each posts a shout-out every
// <post every s> seconds (spread out) and polls its page state every 3 s. On SIGTERM it prints one JSON line:
// {posts, failed, post:{p50,p99,max}, state:{p50,p99,max}}.
import http from 'node:http';
import crypto from 'node:crypto';

const [port, guests, every] = process.argv.slice(2).map(Number);
const agent = new http.Agent({ keepAlive: true, maxSockets: 64 });
const postLat = [];
const stateLat = [];
let posts = 0;
let failed = 0;
let running = false;

function request(method, p, body, gid) {
  return new Promise((resolve) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const t0 = process.hrtime.bigint();
    const headers = { ...(gid ? { 'X-Tavro-Guest': gid } : {}), ...(data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) };
    const req = http.request({ host: '127.0.0.1', port, method, path: p, agent, headers, timeout: 20_000 }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString(), ms: Number(process.hrtime.bigint() - t0) / 1e6 }));
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', () => resolve({ status: 0, text: '', ms: Number(process.hrtime.bigint() - t0) / 1e6 }));
    req.end(data);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const summary = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => (s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN);
  return { n: s.length, p50: at(0.5), p99: at(0.99), max: s[s.length - 1] ?? NaN };
};

async function guest(i) {
  const r = await request('POST', '/api/guest/join', { name: `Guest ${i}` });
  let gid;
  try { gid = JSON.parse(r.text).gid; } catch { /* the bare server answers its fixed body */ }
  return gid ?? crypto.randomBytes(16).toString('base64url');
}

async function live(gid) {
  while (!running) await sleep(20);
  await sleep(Math.random() * every * 1000);
  let nextPost = Date.now();
  let nextState = Date.now() + Math.random() * 3000;
  while (running) {
    const now = Date.now();
    if (now >= nextPost) {
      nextPost += every * 1000;
      const text = `Shout ${crypto.randomBytes(30).toString('base64')} for the dance floor`;
      const r = await request('POST', '/api/guest/post', { text, cid: crypto.randomBytes(8).toString('hex') }, gid);
      if (!running) break;
      postLat.push(r.ms);
      if (r.status === 200) posts += 1; else failed += 1;
    } else if (now >= nextState) {
      nextState += 3000;
      const r = await request('GET', '/api/guest/state', undefined, gid);
      if (running) stateLat.push(r.ms);
    } else {
      await sleep(Math.min(nextPost, nextState) - now);
    }
  }
}

const ids = [];
for (let i = 0; i < guests; i += 25) {
  ids.push(...await Promise.all(Array.from({ length: Math.min(25, guests - i) }, (_, k) => guest(i + k))));
}
const lives = ids.map(live);
process.stdout.write('ready\n');
process.stdin.on('data', (d) => { if (String(d).includes('go')) running = true; });
process.on('SIGTERM', async () => {
  running = false;
  process.stdout.write(`${JSON.stringify({ posts, failed, post: summary(postLat), state: summary(stateLat) })}\n`);
  void lives;
  process.exit(0);
});
