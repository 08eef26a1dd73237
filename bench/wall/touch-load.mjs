// Load run of a touch game on loopback: 300 guests tap 5 times a second each while the plug-in polls
// /api/display every 150 ms. Prints the plug-in's /api/display p50/p99, how late the game's steps ran, and
// the host's CPU time; then the same run against a bare node:http server answering the same display bytes
// (the ceiling), with the ratio. The taps come from a separate load process, the host runs in its own.
//   node bench/wall/touch-load.mjs [seconds=15] [snake|pong|break] [unlimited 0|1]
// Goals: /api/display p99 <= 5 ms; no step later than 10 ms.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { freePort, pct, requester, sleep, waitUp } from './http-load.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const GUESTS = 300;
const TAPS_PER_SEC = 5;
const DIRS = { snake: ['up', 'left', 'down', 'right', 'centre'], pong: ['up', 'down'], break: ['left', 'right'] };

// The tap generator (its own process): every guest taps TAPS_PER_SEC times a second, spread over the second.
async function tapper(port, seconds, game) {
  const dirs = DIRS[game] ?? DIRS.snake;
  const request = requester(new http.Agent({ keepAlive: true, maxSockets: 256 }));
  const end = Date.now() + seconds * 1000;
  let sent = 0;
  let refused = 0;
  let errors = 0;
  await Promise.all(Array.from({ length: GUESTS }, async (_, g) => {
    const gid = `guest-${g}`;
    await sleep(Math.random() * 1000);
    let k = g;
    while (Date.now() < end) {
      const t0 = Date.now();
      try {
        const r = await request(port, 'POST', '/api/guest/game', { action: 'tap', dir: dirs[k++ % dirs.length] }, { 'X-Tavro-Guest': gid });
        sent += 1;
        if (!JSON.parse(r.text).ok) refused += 1;
      } catch { errors += 1; }
      await sleep(Math.max(0, 1000 / TAPS_PER_SEC - (Date.now() - t0)));
    }
  }));
  process.stdout.write(JSON.stringify({ sent, refused, errors }));
}

// The plug-in: GET /api/display every 150 ms, timing each reply.
async function plugin(port, seconds) {
  const request = requester(new http.Agent({ keepAlive: true }));
  const lat = [];
  let last = '';
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const r = await request(port, 'GET', '/api/display');
    lat.push(r.ms);
    last = r.text;
    await sleep(150);
  }
  return { lat, last };
}

function runTapper(port, seconds, game) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), '--tap', String(port), String(seconds)], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (c) => { out += c; });
    child.on('exit', () => { try { resolve(JSON.parse(out)); } catch { resolve({ sent: 0, refused: 0, errors: -1 }); } });
  });
}

async function main() {
  const seconds = Math.min(120, Math.max(5, Number(process.argv[2]) || 15));
  const game = ['snake', 'pong', 'break'].includes(process.argv[3]) ? process.argv[3] : 'snake';
  const unlimited = process.argv[4] === '1' ? '1' : '0';
  const port = await freePort();
  const host = spawn(process.execPath, [path.join(HERE, 'touch-host.mjs'), String(port), game, unlimited], { stdio: 'ignore' });
  let bare = null;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-touch-bench-'));
  try {
    await waitUp(port);
    const [taps, polled] = await Promise.all([runTapper(port, seconds, game), plugin(port, seconds)]);
    const stats = JSON.parse((await requester(new http.Agent())(port, 'GET', '/bench/stats')).text);
    const late = stats.lateMs;
    console.log(`touch game ${game}${unlimited === '1' ? ' (every tap counts)' : ''}: ${GUESTS} guests x ${TAPS_PER_SEC} taps/s for ${seconds} s`);
    console.log(`  taps sent ${taps.sent} (${(taps.sent / seconds).toFixed(0)}/s), refused ${taps.refused} (over the rate cap, or between rounds), errors ${taps.errors}`);
    console.log(`  /api/display: ${polled.lat.length} polls, p50 ${pct(polled.lat, 50).toFixed(2)} ms, p99 ${pct(polled.lat, 99).toFixed(2)} ms (goal p99 <= 5 ms)`);
    console.log(`  steps: ${stats.steps}, late p50 ${pct(late, 50)} ms, p99 ${pct(late, 99)} ms, max ${Math.max(...late)} ms (goal max <= 10 ms)`);
    console.log(`  host CPU: user ${stats.cpuUserMs.toFixed(0)} ms + system ${stats.cpuSystemMs.toFixed(0)} ms over ${seconds * 1000} ms wall`);

    // The ceiling: a bare node:http server answering the same display bytes, under the same tap load.
    const file = path.join(tmp, 'display.json');
    fs.writeFileSync(file, polled.last);
    const barePort = await freePort();
    bare = spawn(process.execPath, [path.join(HERE, 'bare-server.mjs'), String(barePort), file], { stdio: 'ignore' });
    await waitUp(barePort);
    const [, bareP] = await Promise.all([runTapper(barePort, seconds, game), plugin(barePort, seconds)]);
    const p99 = pct(polled.lat, 99);
    const bareP99 = pct(bareP.lat, 99);
    console.log(`  bare node:http, same load: p50 ${pct(bareP.lat, 50).toFixed(2)} ms, p99 ${bareP99.toFixed(2)} ms`);
    console.log(`  ratio p99 touch/bare: ${(p99 / bareP99).toFixed(2)}x; goals: p99 ${p99 <= 5 ? 'met' : 'MISSED'}, steps ${Math.max(...late) <= 10 ? 'met' : 'MISSED'}`);
  } finally {
    host.kill();
    bare?.kill();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

if (process.argv[2] === '--tap') await tapper(Number(process.argv[3]), Number(process.argv[4]), process.argv[5]);
else await main();
