// Who may use the booth, plug-in and control endpoints: callers on this computer only.
import net from 'node:net';

/** True when a socket peer address is a loopback address (IPv4, IPv6 or IPv4-mapped IPv6). */
export function isLoopback(address) {
  if (typeof address !== 'string' || address === '') return false;
  let a = address.trim().toLowerCase();
  const zone = a.indexOf('%');
  if (zone >= 0) a = a.slice(0, zone);
  if (net.isIPv4(a)) return a.startsWith('127.');
  if (!net.isIPv6(a)) return false;
  const g = expandIPv6(a);
  if (!g) return false;
  if (g.slice(0, 7).every((x) => x === 0) && g[7] === 1) return true;
  if (g.slice(0, 5).every((x) => x === 0) && g[5] === 0xffff) return g[6] >> 8 === 127;
  return false;
}

/** Eight 16-bit groups of an IPv6 address (with an optional dotted IPv4 tail), or null. */
function expandIPv6(a) {
  let tail = [];
  const dotted = /(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})$/.exec(a);
  if (dotted) {
    const o = dotted[1].split('.').map(Number);
    if (o.some((x) => x > 255)) return null;
    tail = [(o[0] << 8) | o[1], (o[2] << 8) | o[3]];
    a = a.slice(0, a.length - dotted[1].length);
    if (a.endsWith('::')) a += '';
    else if (a.endsWith(':')) a = a.slice(0, -1);
  }
  const halves = a.split('::');
  if (halves.length > 2) return null;
  const part = (s) => (s === '' ? [] : s.split(':').map((x) => parseInt(x, 16)));
  const head = part(halves[0]);
  const rest = halves.length === 2 ? part(halves[1]) : [];
  const fill = 8 - head.length - rest.length - tail.length;
  if (fill < 0 || (halves.length === 1 && fill !== 0)) return null;
  const g = [...head, ...new Array(fill).fill(0), ...rest, ...tail];
  return g.length === 8 && g.every((x) => Number.isInteger(x) && x >= 0 && x <= 0xffff) ? g : null;
}

const LOCAL_NAMES = new Set(['localhost', '[::1]']);

/** The Host header names this computer (with any port), so a rebound DNS name is refused. */
export function isLocalHost(host) {
  if (host === undefined) return true; // HTTP/1.0 clients send none
  if (typeof host !== 'string') return false;
  const m = /^(\[[^\]]*\]|[^:]*)(?::(\d{1,5}))?$/.exec(host.trim().toLowerCase());
  if (!m) return false;
  return LOCAL_NAMES.has(m[1]) || (net.isIPv4(m[1]) && m[1].startsWith('127.'));
}

/** An Origin header, when present, must be this server's own page. */
export function isLocalOrigin(origin, port) {
  if (origin === undefined) return true;
  if (typeof origin !== 'string') return false;
  const o = origin.trim().toLowerCase();
  return o === `http://127.0.0.1:${port}` || o === `http://localhost:${port}` || o === `http://[::1]:${port}`;
}
