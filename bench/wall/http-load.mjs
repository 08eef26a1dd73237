// Shared pieces of the wall load runs: keep-alive requests with their latency, percentiles, a free port,
// waiting for a server, a worker pool and the closed-loop /api/display run.
import http from 'node:http';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));

export const agent = new http.Agent({ keepAlive: true, maxSockets: 512 });

export function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

/** request(port, method, path, body, headers) -> {status, text, ms} over the given agent. */
export function requester(agent) {
  return (port, method, p, body, headers = {}) => new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const t0 = process.hrtime.bigint();
    const req = http.request({ host: '127.0.0.1', port, method, path: p, agent, timeout: 10_000,
      headers: { ...headers, ...(data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString(), ms: Number(process.hrtime.bigint() - t0) / 1e6 }));
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', reject);
    req.end(data);
  });
}

/** One request on loopback over the shared keep-alive agent; resolves {status, text, ms}. */
export const request = requester(agent);

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : NaN; };

/** Waits until GET /api/display answers on the port. */
export async function waitUp(port, req = request) {
  for (let i = 0; i < 200; i++) {
    try { await req(port, 'GET', '/api/display'); return; } catch { await sleep(50); }
  }
  throw new Error('server did not start');
}

/** Run fn over items with n workers. */
export async function pool(items, n, fn) {
  let i = 0;
  await Promise.all(new Array(n).fill(0).map(async () => { while (i < items.length) await fn(items[i++]); }));
}

/** /api/display as fast as `concurrency` connections can go for `seconds`. */
export async function closedLoop(port, seconds, concurrency) {
  const lat = [];
  const end = Date.now() + seconds * 1000;
  await Promise.all(new Array(concurrency).fill(0).map(async () => {
    while (Date.now() < end) lat.push((await request(port, 'GET', '/api/display')).ms);
  }));
  return { rps: lat.length / seconds, p50: pct(lat, 50), p99: pct(lat, 99) };
}

/**
 * Closed-loop /api/display of the wall on `port` against a bare node:http server (bare-server.mjs, its own
 * process) answering the same bytes: both warmed for 1 s, then measured for `seconds`. Prints both and the
 * ratio under `title`.
 */
export async function displayAgainstCeiling(port, dir, { concurrency, seconds, title }) {
  const body = (await request(port, 'GET', '/api/display')).text;
  const barePort = await freePort();
  const bodyFile = path.join(dir, 'display.json');
  fs.writeFileSync(bodyFile, body);
  const bare = spawn(process.execPath, [path.join(HERE, 'bare-server.mjs'), String(barePort), bodyFile], { stdio: 'ignore' });
  try {
    await waitUp(barePort);
    await closedLoop(barePort, 1, concurrency); // warm both paths before measuring
    await closedLoop(port, 1, concurrency);
    const ceiling = await closedLoop(barePort, seconds, concurrency);
    const wall = await closedLoop(port, seconds, concurrency);
    const f = (x) => x.toFixed(2);
    console.log(`${title}, ${concurrency} connections, ${seconds} s each:`);
    console.log(`  wall /api/display  ${wall.rps.toFixed(0)} req/s  p50 ${f(wall.p50)} ms  p99 ${f(wall.p99)} ms`);
    console.log(`  bare node:http     ${ceiling.rps.toFixed(0)} req/s  p50 ${f(ceiling.p50)} ms  p99 ${f(ceiling.p99)} ms`);
    console.log(`  ratio              ${(wall.rps / ceiling.rps).toFixed(2)} of the ceiling`);
  } finally {
    bare.kill('SIGKILL');
  }
}

/**
 * Start wall/server/server.js in its own process with a fresh data folder on a free loopback port, run
 * fn({port, data, child}), then kill it and remove the folder.
 */
export async function withWall(fn) {
  const server = path.resolve(HERE, '..', '..', 'wall', 'server', 'server.js');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-bench-'));
  const port = await freePort();
  const child = spawn(process.execPath, [server, String(process.pid), String(port)], {
    env: { ...process.env, TAVRO_DATA: data, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: data }, stdio: 'ignore',
  });
  try {
    await waitUp(port);
    return await fn({ port, data, child });
  } finally {
    child.kill('SIGKILL');
    agent.destroy();
    fs.rmSync(data, { recursive: true, force: true });
  }
}

/** "  <label>  N requests (R/s)  p50 … ms  p99 … ms" for a list of latencies gathered over `seconds`. */
export function latencyLine(label, lat, seconds) {
  const f = (x) => x.toFixed(2);
  return `  ${label.padEnd(17)}${lat.length} requests (${f(lat.length / seconds)}/s)  p50 ${f(pct(lat, 50))} ms  p99 ${f(pct(lat, 99))} ms`;
}

/** CPU seconds (user + system) used so far by a process, from /proc (Linux); NaN elsewhere. */
export function cpuSeconds(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(f[11]) + Number(f[12])) / 100;
  } catch { return NaN; }
}
