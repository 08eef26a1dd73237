// A paced poll in a process of its own: GET <path> (the plug-in's /api/display unless given) every <every ms>
// for <seconds>, one connection kept alive, timed with the high-resolution clock. Prints {n, p50, p99, max,
// bytes} in ms (bytes: the last body's size) as JSON.
//   node probe.mjs <port> <seconds> <every ms> [path] [second port]
// With a second port, each tick sends the same request to both servers at the same moment (one connection to
// each, the one asked first taking turns), so what slows this process slows both alike; it prints
// {a: figures of the first port, b: of the second}.
// SIGTERM ends the poll early (after the request in flight) and prints the figures so far.
import http from 'node:http';

const [port, seconds, every] = process.argv.slice(2, 5).map(Number);
const target = process.argv[5] ?? '/api/display';
const ports = [port, ...(process.argv[6] ? [Number(process.argv[6])] : [])];
const sides = ports.map((p) => ({ port: p, agent: new http.Agent({ keepAlive: true, maxSockets: 1 }), lat: [], bytes: 0 }));

const get = (side) => new Promise((resolve) => {
  const t0 = process.hrtime.bigint();
  http.get({ host: '127.0.0.1', port: side.port, path: target, agent: side.agent }, (res) => {
    let n = 0;
    res.on('data', (c) => { n += c.length; });
    res.on('end', () => { side.bytes = n; resolve(Number(process.hrtime.bigint() - t0) / 1e6); });
  }).on('error', () => resolve(NaN));
});

let end = Date.now() + seconds * 1000;
process.on('SIGTERM', () => { end = 0; });
for (let tick = 0; Date.now() < end; tick++) {
  const t = Date.now();
  const order = tick % 2 ? [...sides].reverse() : sides;
  const got = await Promise.all(order.map(get));
  order.forEach((s, i) => s.lat.push(got[i]));
  if (Date.now() < end) await new Promise((r) => setTimeout(r, Math.max(0, every - (Date.now() - t))));
}

function figures(side) {
  const s = side.lat.filter(Number.isFinite).sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { n: s.length, errors: side.lat.length - s.length, p50: at(0.5), p99: at(0.99), max: s[s.length - 1], bytes: side.bytes };
}
const out = sides.length > 1 ? { a: figures(sides[0]), b: figures(sides[1]) } : figures(sides[0]);
console.log(JSON.stringify(out));
for (const s of sides) s.agent.destroy();
