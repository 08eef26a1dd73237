// A paced poll in a process of its own: GET <path> (the plug-in's /api/display unless given) every <every ms>
// for <seconds>, one connection kept alive, timed with the high-resolution clock. Prints {n, p50, p99, max,
// bytes} in ms (bytes: the last body's size) as JSON.
//   node probe.mjs <port> <seconds> <every ms> [path]
// SIGTERM ends the poll early (after the request in flight) and prints the figures so far.
import http from 'node:http';

const [port, seconds, every] = process.argv.slice(2, 5).map(Number);
const target = process.argv[5] ?? '/api/display';
let bytes = 0;
const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
const lat = [];
const get = () => new Promise((resolve) => {
  const t0 = process.hrtime.bigint();
  http.get({ host: '127.0.0.1', port, path: target, agent }, (res) => {
    let n = 0;
    res.on('data', (c) => { n += c.length; });
    res.on('end', () => { bytes = n; resolve(Number(process.hrtime.bigint() - t0) / 1e6); });
  }).on('error', () => resolve(NaN));
});
let end = Date.now() + seconds * 1000;
process.on('SIGTERM', () => { end = 0; });
while (Date.now() < end) {
  const t = Date.now();
  lat.push(await get());
  if (Date.now() < end) await new Promise((r) => setTimeout(r, Math.max(0, every - (Date.now() - t))));
}
const s = lat.filter(Number.isFinite).sort((a, b) => a - b);
const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
console.log(JSON.stringify({ n: s.length, errors: lat.length - s.length, p50: at(0.5), p99: at(0.99), max: s[s.length - 1], bytes }));
agent.destroy();
