// Connections from the venue network are capped per address and in all, must send their head in time, and
// callers on this computer are served whatever the guests hold open.
import test from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { startTestWall, call } from './helpers.js';

// Guests connect from other loopback addresses; the wall counts them as these venue addresses.
const VENUE = { '127.0.0.2': '192.168.5.5', '127.0.0.3': '192.168.5.6' };
const peerOf = (req) => VENUE[req.socket.remoteAddress] ?? req.socket.remoteAddress;

/** An idle connection from `from`; resolves once connected, with closed() telling whether the wall closed it. */
function idle(port, from) {
  return new Promise((resolve, reject) => {
    let closed = false;
    const s = net.connect({ port, host: '127.0.0.1', localAddress: from }, () => resolve({ s, closed: () => closed }));
    s.on('close', () => { closed = true; });
    s.on('error', (e) => { closed = true; if (!s.connecting) return; reject(e); });
  });
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

test('connections: per address and in all, a head in time, and this computer first', async (t) => {
  const w = await startTestWall({ peerOf, connectionLimits: { perAddress: 3, guests: 5, headMs: 600 } });
  const open = [];
  t.after(async () => { for (const c of open) c.s.destroy(); await w.stop(); });
  for (let i = 0; i < 4; i++) open.push(await idle(w.port, '127.0.0.2'));
  await pause(150);
  assert.deepEqual(open.map((c) => c.closed()), [false, false, false, true], 'the fourth from one address is closed at once');
  for (let i = 0; i < 3; i++) open.push(await idle(w.port, '127.0.0.3'));
  await pause(150);
  assert.deepEqual(open.slice(4).map((c) => c.closed()), [false, false, true], 'five guest connections in all');
  // The plug-in still gets its display while the guests' share is full.
  const d = await call(w.base, 'GET', '/api/display');
  assert.equal(d.status, 200);
  // A connection that never sends a head is closed after headMs, which frees its place.
  await pause(700);
  assert.ok(open.every((c) => c.closed()), 'idle connections are closed after the head time');
  const again = await idle(w.port, '127.0.0.2');
  open.push(again);
  again.s.write('GET /api/guest/state HTTP/1.1\r\nHost: x\r\n\r\n');
  const reply = await new Promise((r) => again.s.once('data', (b) => r(b.toString())));
  assert.match(reply, /^HTTP\/1\.1 200/);
});
