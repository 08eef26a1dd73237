import test from 'node:test';
import assert from 'node:assert/strict';
import { isLoopback, isLocalHost, isLocalOrigin } from '../server/loopback.js';
import { startTestWall, call, rawCall } from './helpers.js';

test('loopback peers are told apart from the venue network', () => {
  const cases = [
    ['127.0.0.1', true], ['127.8.9.10', true], ['::1', true], ['0:0:0:0:0:0:0:1', true],
    ['::ffff:127.0.0.1', true], ['::FFFF:127.1.2.3', true], ['0:0:0:0:0:ffff:127.0.0.1', true], ['::ffff:7f00:1', true],
    ['192.168.1.20', false], ['10.0.0.1', false], ['::ffff:192.168.1.20', false], ['::ffff:c0a8:114', false],
    ['fe80::1', false], ['fe80::1%lo', false], ['::', false], ['::127.0.0.1', false], ['::ffff:0:127.0.0.1', false],
    ['128.0.0.1', false], ['1127.0.0.1', false], ['127.0.0.256', false], ['', false], [undefined, false], ['localhost', false],
  ];
  for (const [addr, want] of cases) assert.equal(isLoopback(addr), want, String(addr));
});

test('host and origin headers must name this computer', () => {
  for (const [h, want] of [['127.0.0.1:8787', true], ['localhost:1', true], ['[::1]:8787', true], ['LOCALHOST', true],
    [undefined, true], ['evil.example:8787', false], ['192.168.1.2:8787', false], ['127.0.0.1.evil.example', false]]) {
    assert.equal(isLocalHost(h), want, String(h));
  }
  for (const [o, want] of [[undefined, true], ['http://127.0.0.1:8787', true], ['http://localhost:8787', true],
    ['http://[::1]:8787', true], ['http://127.0.0.1:9999', false], ['https://evil.example', false], ['null', false]]) {
    assert.equal(isLocalOrigin(o, 8787), want, String(o));
  }
});

test('guests on the network get 403 for booth, plug-in and control endpoints, and the pages', async (t) => {
  const w = await startTestWall({ peer: '::ffff:192.168.1.50' });
  t.after(() => w.stop());
  for (const [m, p] of [['GET', '/api/state'], ['GET', '/api/display'], ['POST', '/api/settings'], ['POST', '/api/shutdown'],
    ['POST', '/api/show'], ['POST', '/api/night'], ['POST', '/api/unblock'], ['GET', '/api/clients'], ['POST', '/api/game-action'],
    ['GET', '/mod'], ['GET', '/bg'], ['GET', '/api/twitch-export-library']]) {
    const r = await call(w.base, m, p, m === 'POST' ? {} : undefined);
    assert.equal(r.status, 403, `${m} ${p}`);
    assert.match(r.json.error, /booth/);
  }
  const page = await call(w.base, 'GET', '/?v=9');
  assert.equal(page.status, 200);
  assert.doesNotMatch(page.text, new RegExp(w.wall.venuePin));
  const join = await call(w.base, 'POST', '/api/guest/join', { name: 'Ann' });
  assert.equal(join.status, 200);
  assert.equal(JSON.stringify(join.json).includes(w.wall.venuePin), false);
});

test('a rebound host name or a foreign page origin is refused even from this computer', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  assert.equal((await call(w.base, 'GET', '/api/state')).status, 200);
  assert.equal((await rawCall(w.port, 'GET', '/api/state', { headers: { Host: 'evil.example' } })).status, 403);
  assert.equal((await rawCall(w.port, 'GET', '/mod', { headers: { Host: `evil.example:${w.port}` } })).status, 403);
  assert.equal((await call(w.base, 'POST', '/api/next', {}, { Origin: 'https://evil.example' })).status, 403);
  assert.equal((await call(w.base, 'POST', '/api/next', {}, { Origin: `http://127.0.0.1:${w.port}` })).status, 200);
});
