// Bodies are refused by route, caller and declared length before they are read, a refused body is not read
// to its end, and the body bytes held over all requests are bounded.
import test from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { startTestWall, joinGuest } from './helpers.js';

/**
 * A raw connection that sends the head of a POST declaring `length` bytes, then feeds 64 KiB chunks while the
 * server reads them. Resolves {status, headers, fedAfterAnswer, closed} once the server answered and then
 * either closed the connection or went on reading 8 MiB more.
 */
function feed(port, p, length, headers = {}) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1');
    const head = [`POST ${p} HTTP/1.1`, 'Host: 127.0.0.1', `Content-Length: ${length}`, ...Object.entries(headers).map(([k, v]) => `${k}: ${v}`)];
    let reply = '';
    let answeredAt = -1;
    let fed = 0;
    let done = false;
    const chunk = Buffer.alloc(64 * 1024, 0x61);
    const finish = (closed) => {
      if (done) return;
      done = true;
      clearInterval(timer);
      s.destroy();
      const m = /^HTTP\/1\.1 (\d+)/.exec(reply);
      resolve({ status: m ? Number(m[1]) : 0, reply, fedAfterAnswer: answeredAt < 0 ? -1 : fed - answeredAt, closed });
    };
    s.on('data', (d) => {
      reply += d.toString('latin1');
      if (answeredAt < 0 && reply.includes('\r\n\r\n')) answeredAt = fed;
    });
    s.on('close', () => finish(true));
    s.on('error', () => finish(true));
    s.write(`${head.join('\r\n')}\r\n\r\n`);
    const timer = setInterval(() => {
      if (answeredAt >= 0 && fed - answeredAt > 8 * 1024 * 1024) return finish(false);
      if (fed >= length) return undefined;
      if (s.writableLength < 256 * 1024) { s.write(chunk); fed += chunk.length; }
      return undefined;
    }, 1);
  });
}

test('a refused body is answered before it is read and never read to its end', async (t) => {
  const w = await startTestWall({ peer: '192.168.1.90' });
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Ann');
  const GB = 1024 ** 3;
  const cases = [
    ['a booth path from the network', '/api/settings', {}, 403],
    ['no such path', '/api/nothing', {}, 404],
    ['a declared length over the route limit', '/api/guest/post', { 'X-Tavro-Guest': gid }, 413],
    ['a guest post with no guest id', '/api/guest/post', {}, 401],
  ];
  for (const [label, p, headers, status] of cases) {
    const r = await feed(w.port, p, p === '/api/guest/post' && status === 401 ? 8 * 1024 * 1024 : GB, headers);
    assert.equal(r.status, status, label);
    assert.match(r.reply, /"error":/, label);
    assert.ok(r.closed, `${label}: the connection is closed, not read on (${r.fedAfterAnswer} bytes after the answer)`);
  }
  // Answered before the body: a post from an unknown id with its 8 MiB still to come.
  const early = await feed(w.port, '/api/guest/post', 8 * 1024 * 1024, { 'X-Tavro-Guest': 'not-a-guest' });
  assert.equal(early.status, 401);
  assert.ok(early.fedAfterAnswer >= 0 && early.fedAfterAnswer < 8 * 1024 * 1024);
});

test('body bytes in flight are bounded over all requests; guests beyond it get 503 with Retry-After', async (t) => {
  const w = await startTestWall({ peer: '192.168.1.91', bodyBudget: 1024 * 1024 });
  t.after(() => w.stop());
  const a = await joinGuest(w.base, 'A');
  const b = await joinGuest(w.base, 'B');
  // A slow upload holds 700 KB of the budget while it comes in.
  // (the wall takes a declared length from the budget as the request comes in, before any listener added here runs)
  const arrived = new Promise((r) => w.server.once('request', (req, res) => r(res)));
  const slow = net.connect(w.port, '127.0.0.1');
  t.after(() => slow.destroy());
  slow.write(`POST /api/guest/post HTTP/1.1\r\nHost: x\r\nX-Tavro-Guest: ${a}\r\nContent-Length: 700000\r\n\r\n{"text":"`);
  const slowRes = await arrived;
  const r = await fetch(`${w.base}/api/guest/post`, { method: 'POST', headers: { 'X-Tavro-Guest': b }, body: JSON.stringify({ text: 'x'.repeat(600_000) }) });
  assert.equal(r.status, 503);
  assert.equal(r.headers.get('retry-after'), '5');
  assert.match((await r.json()).error, /busy/);
  // Once the slow upload is gone, its share is free again.
  const gone = slowRes.closed ? null : new Promise((r) => slowRes.once('close', r));
  slow.destroy();
  await gone;
  const again = await fetch(`${w.base}/api/guest/post`, { method: 'POST', headers: { 'X-Tavro-Guest': b }, body: JSON.stringify({ text: 'x'.repeat(600_000) }) });
  assert.equal(again.status, 200);
});
