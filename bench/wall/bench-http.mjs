// HTTP helpers shared by the loopback load runs: a free port, a timed request, percentiles.
import http from 'node:http';
import net from 'node:net';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The p-th percentile of xs (the sample at that rank), NaN when empty. */
export const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : NaN; };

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

/** Waits until GET /api/display answers on the port. */
export async function waitUp(port, request = requester(new http.Agent({ keepAlive: true }))) {
  for (let i = 0; i < 200; i++) {
    try { await request(port, 'GET', '/api/display'); return; } catch { await sleep(50); }
  }
  throw new Error('server did not start');
}
