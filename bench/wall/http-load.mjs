// Shared pieces of the wall load runs: keep-alive requests with their latency, percentiles, a free port,
// waiting for a server, a worker pool and the closed-loop /api/display run.
import http from 'node:http';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { spawn, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { pickCpus, spawnOn } from './cores.mjs';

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


const AUTOCANNON = path.join(HERE, 'node_modules', 'autocannon', 'autocannon.js');

/**
 * One closed-loop autocannon run of /api/display in a process of its own (never the one that runs the crowd),
 * on the given CPUs when there are any: {rps, p50, p99, max, errors}, latencies in whole ms as autocannon
 * reports them.
 */
export function cannon(port, { connections, seconds, cpus = [] }) {
  if (!fs.existsSync(AUTOCANNON)) {
    console.log('installing the load generator (npm install in bench/wall) ...');
    spawnSync('npm', ['install', '--no-audit', '--no-fund'], { cwd: HERE, stdio: 'inherit' });
  }
  return new Promise((resolve, reject) => {
    const args = [AUTOCANNON, '-j', '-w', '2', '-c', String(connections), '-d', String(seconds), `http://127.0.0.1:${port}/api/display`];
    const p = spawnOn(cpus, args, { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    p.stdout.on('data', (d) => { out += d; });
    p.on('exit', () => {
      try {
        const j = JSON.parse(out);
        resolve({ rps: j.requests.average, p50: j.latency.p50, p99: j.latency.p99, max: j.latency.max, errors: j.errors + j.non2xx + j.timeouts });
      } catch (err) { reject(err); }
    });
  });
}

/**
 * The plug-in's poll (probe.mjs, a process of its own, so the crowd this process plays cannot slow it):
 * GET <target> every <every> ms until stop(), which resolves {n, p50, p99, max} in ms.
 */
export function pacedProbe(port, { every = 150, target = '/api/display' } = {}) {
  const p = spawn(process.execPath, [path.join(HERE, 'probe.mjs'), String(port), '3600', String(every), target], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  p.stdout.on('data', (d) => { out += d; });
  const done = new Promise((resolve) => p.on('exit', () => resolve(JSON.parse(out))));
  return { stop() { p.kill('SIGTERM'); return done; } };
}

/** "  <label>  N requests (R/s)  p50 … ms  p99 … ms" from a probe's figures gathered over `seconds`. */
export function probeLine(label, r, seconds) {
  const f = (x) => x.toFixed(2);
  return `  ${label.padEnd(17)}${r.n} requests (${f(r.n / seconds)}/s)  p50 ${f(r.p50)} ms  p99 ${f(r.p99)} ms  max ${f(r.max)} ms`;
}

/**
 * Closed-loop /api/display of the wall on `port` against a bare node:http server (bare-server.mjs, its own
 * process) answering the same bytes, each driven by autocannon in a process and on a core of its own: both
 * warmed for 1 s, then measured for `seconds` at the same moment. Prints both and the ratio under `title`.
 */
export async function displayAgainstCeiling(port, dir, { concurrency, seconds, title }) {
  const body = (await request(port, 'GET', '/api/display')).text;
  const barePort = await freePort();
  const bodyFile = path.join(dir, 'display.json');
  fs.writeFileSync(bodyFile, body);
  const bare = spawn(process.execPath, [path.join(HERE, 'bare-server.mjs'), String(barePort), bodyFile], { stdio: 'ignore' });
  try {
    await waitUp(barePort);
    const [a, b] = await pickCpus(2);
    const both = (s) => Promise.all([cannon(port, { connections: concurrency, seconds: s, cpus: a === undefined ? [] : [a] }),
      cannon(barePort, { connections: concurrency, seconds: s, cpus: b === undefined ? [] : [b] })]);
    await both(1); // warm both paths before measuring
    const [wall, ceiling] = await both(seconds);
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
  // TAVRO_BENCH_SERVER: another server.js to load (an older build, for before and after); TAVRO_BENCH_PROF: a
  // folder the wall writes its CPU profile to when the run ends.
  const server = path.resolve(process.env.TAVRO_BENCH_SERVER || path.join(HERE, '..', '..', 'wall', 'server', 'server.js'));
  const prof = process.env.TAVRO_BENCH_PROF ? ['--cpu-prof', '--cpu-prof-dir', path.resolve(process.env.TAVRO_BENCH_PROF)] : [];
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-bench-'));
  const port = await freePort();
  const child = spawn(process.execPath, [...prof, server, String(process.pid), String(port)], {
    env: { ...process.env, TAVRO_DATA: data, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: data }, stdio: 'ignore',
  });
  try {
    await waitUp(port);
    return await fn({ port, data, child });
  } finally {
    if (prof.length) { // a stopped wall writes its profile
      const gone = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await gone;
    }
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
