// Shared test fixtures: a wall on 127.0.0.1 with an ephemeral port and a temporary data folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import http from 'node:http';
import net from 'node:net';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { startWall } from '../server/server.js';

const SERVER_JS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'server', 'server.js');

export function tempDir(prefix = 'tavro-wall-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

/**
 * Start a wall in this process. opts.now: one settable time; opts.clock: a clock of clock.js. opts.peer: a fixed peer address the server sees for every request; opts.peerOf(req):
 * the peer address of each request (for callers on many addresses).
 */
export async function startTestWall(opts = {}) {
  const dataDir = opts.dataDir ?? tempDir();
  const home = tempDir('tavro-home-');
  const w = await startWall({
    dataDir, port: 0, host: '127.0.0.1', log: () => {},
    ...(opts.peer ? { peerOf: () => opts.peer } : {}),
    ...(opts.peerOf ? { peerOf: opts.peerOf } : {}),
    ...(opts.now ? { now: opts.now } : {}),
    ...(opts.clock ? { clock: opts.clock } : {}),
    ...(opts.createGames ? { createGames: opts.createGames } : {}),
    ...(opts.eventLimits ? { eventLimits: opts.eventLimits } : {}),
    ...(opts.webDir ? { webDir: opts.webDir } : {}),
    ...(opts.bodyBudget ? { bodyBudget: opts.bodyBudget } : {}),
    ...(opts.connectionLimits ? { connectionLimits: opts.connectionLimits } : {}),
  });
  w.wall.settings.mediaDir = path.join(home, 'album');
  const base = `http://127.0.0.1:${w.port}`;
  return {
    ...w, base, dataDir,
    async stop() {
      await w.close();
      fs.rmSync(dataDir, { recursive: true, force: true });
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

/** A loopback port free at the moment of asking (another process may take it before it is used). */
export function freePort() {
  return new Promise((resolve) => {
    const srv = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/**
 * server.js in its own process, as the system starts it (starter: the pid it watches, 0 for none), on a data
 * folder of its own. Resolves {child, base, port} once the wall says it listens, however long a loaded machine
 * takes; a port taken between the pick and the start is picked again.
 */
export async function spawnWallProcess(dataDir, starter = 0) {
  for (let attempt = 0; attempt < 5; attempt += 1) {
    const port = await freePort();
    const child = spawn(process.execPath, [SERVER_JS, String(starter), String(port)], {
      cwd: path.dirname(SERVER_JS), env: { ...process.env, TAVRO_DATA: dataDir, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: dataDir },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const said = await new Promise((resolve) => {
      let out = '';
      const timer = setTimeout(() => resolve({ out: `${out}(no word for 90 s)` }), 90_000);
      child.stdout.on('data', (d) => {
        out += d;
        if (out.includes('wall: listening on port')) { clearTimeout(timer); resolve({ ok: true, out }); }
      });
      child.stderr.on('data', (d) => { out += d; });
      child.once('exit', () => { clearTimeout(timer); resolve({ out }); });
    });
    if (said.ok) return { child, base: `http://127.0.0.1:${port}`, port };
    if (child.exitCode === null) child.kill('SIGKILL');
    if (!said.out.includes('EADDRINUSE')) throw new Error(`the wall did not start: ${said.out}`);
  }
  throw new Error('the wall found no free port');
}

/** Waits until fn() gives a truthy value (returned), checking every 20 ms; fails after a deadline no loaded machine nears. */
export async function waitUntil(fn, what, ms = 30_000) {
  const end = performance.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** A request that hangs fails the test, but only after a wait no loaded machine comes near (a PDF of many tickets
 * takes seconds when every core is busy). */
const CALL_LIMIT_MS = 60_000;

/** One request; returns {status, json, text, headers}. body: object (sent as JSON) or string (sent as is). */
export async function call(base, method, p, body, headers = {}) {
  const init = { method, headers: { ...headers } };
  if (body !== undefined) {
    init.body = typeof body === 'string' ? body : JSON.stringify(body);
    init.headers['Content-Type'] ??= 'application/json';
  }
  const res = await fetch(base + p, { ...init, signal: AbortSignal.timeout(CALL_LIMIT_MS) });
  const text = await res.text();
  let json = null;
  try { json = JSON.parse(text); } catch { /* not JSON */ }
  return { status: res.status, json, text, headers: res.headers };
}

export async function joinGuest(base, name = 'Ann', headers = {}) {
  const r = await call(base, 'POST', '/api/guest/join', { name }, headers);
  if (r.status !== 200) throw new Error(`join failed: ${r.text}`);
  return r.json.gid;
}

export const as = (gid) => ({ 'X-Tavro-Guest': gid });

/** A real PNG of the given size (solid colour), built here so tests need no image files. */
export function makePng(width, height) {
  const crcTable = new Int32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  const crc = (buf) => {
    let c = -1;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(td));
    return Buffer.concat([len, td, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; ihdr[9] = 2; // 8-bit RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x80)]);
  const raw = Buffer.concat(new Array(height).fill(row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Only the PNG header: claims a size without the pixel data (for bound checks). */
export function pngHeader(width, height) {
  const b = makePng(1, 1);
  b.writeUInt32BE(width, 16);
  b.writeUInt32BE(height, 20);
  return b;
}

export const dataUrl = (buf, type = 'image/png') => `data:${type};base64,${buf.toString('base64')}`;

/** A request through node:http, which lets a test set any Host header. */
export function rawCall(port, method, p, { headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: p, headers, timeout: CALL_LIMIT_MS }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text: Buffer.concat(chunks).toString() }));
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', reject);
    req.end(body);
  });
}
