// Guests' phones playing a game, in a process of their own (a load generator apart from the servers):
//   node phones.mjs <port> <quiz|bingo|touch> <gids file> <start at (epoch ms)> <seconds> [period ms]
// From <start at> on, every phone (one guest id a line in <gids file>) does what the game asks of it:
//   quiz   each period (a question is opened at its start): fetch the view, answer at the phone's own moment in
//          the first 2 s, fetch the view again
//   bingo  fetch the view every second, dab a number of its first card one time in five
//   touch  tap 5 times a second
// The same run against the bare server sends the same requests (its fixed answers stand in for the views).
// Prints one JSON line at the end: {sent, ok, refused, errors, view, act} (latencies: {n, p50, p99, max} in ms).
import http from 'node:http';
import fs from 'node:fs';

const [port, mode, gidsFile, startAt, seconds, periodArg] = process.argv.slice(2);
const gids = fs.readFileSync(gidsFile, 'utf8').split('\n').filter(Boolean);
const period = Number(periodArg) || 3000;
const ANSWER_WINDOW_MS = 2000;
const TAPS_PER_SEC = 5;
const DIRS = ['up', 'left', 'down', 'right'];
const agent = new http.Agent({ keepAlive: true, maxSockets: 512 });
const end = Number(startAt) + Number(seconds) * 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));
const lat = { view: [], act: [] };
const n = { sent: 0, ok: 0, refused: 0, errors: 0 };

function request(method, p, body, gid, kind) {
  return new Promise((resolve) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const t0 = process.hrtime.bigint();
    n.sent += 1;
    const req = http.request({
      host: '127.0.0.1', port: Number(port), method, path: p, agent, timeout: 20_000,
      headers: { 'X-Tavro-Guest': gid, ...(data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) },
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        lat[kind].push(Number(process.hrtime.bigint() - t0) / 1e6);
        let json = null;
        try { json = JSON.parse(Buffer.concat(chunks).toString()); } catch { /* not JSON */ }
        if (json?.ok) n.ok += 1; else n.refused += 1;
        resolve(json);
      });
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', () => { n.errors += 1; resolve(null); });
    req.end(data);
  });
}
const view = (gid) => request('GET', '/api/guest/game', undefined, gid, 'view');
const act = (gid, body) => request('POST', '/api/guest/game', body, gid, 'act');

async function quizPhone(gid, i) {
  const offset = 100 + (i * (ANSWER_WINDOW_MS - 200)) / gids.length;
  for (let q = 0; ; q++) {
    const at = Number(startAt) + q * period + offset;
    if (at >= end) return;
    await sleep(at - Date.now());
    const keys = (await view(gid))?.game?.options?.map((o) => o.key) ?? [];
    await act(gid, { action: 'answer', key: keys[i % Math.max(1, keys.length)] ?? 'a' });
    await view(gid);
  }
}

async function bingoPhone(gid, i) {
  await sleep(Number(startAt) + (i * 997) % 1000 - Date.now());
  while (Date.now() < end) {
    const t = Date.now();
    const card = (await view(gid))?.game?.cards?.[0];
    if (Math.random() < 0.2) await act(gid, { action: 'dab', card: card?.id ?? 'c1', n: card?.rows?.[0]?.find((x) => x) ?? 1 });
    await sleep(1000 - (Date.now() - t));
  }
}

async function touchPhone(gid, i) {
  await sleep(Number(startAt) + (i * 997) % 1000 - Date.now());
  for (let k = i; Date.now() < end; k++) {
    const t = Date.now();
    await act(gid, { action: 'tap', dir: DIRS[k % DIRS.length] });
    await sleep(1000 / TAPS_PER_SEC - (Date.now() - t));
  }
}

const summary = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => (s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN);
  return { n: s.length, p50: at(0.5), p99: at(0.99), max: s.at(-1) ?? NaN };
};

const phone = { quiz: quizPhone, bingo: bingoPhone, touch: touchPhone }[mode];
await Promise.all(gids.map((gid, i) => phone(gid, i)));
process.stdout.write(`${JSON.stringify({ ...n, view: summary(lat.view), act: summary(lat.act) })}\n`);
agent.destroy();
