import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call, joinGuest, as } from './helpers.js';

// Everything a booth poll shows, without the parts that move with the clock.
const snapshot = (w) => JSON.stringify({ ...w.wall.snapshot(), ...w.items.snapshot(), featured: null });

test('bad requests get a 4xx with an error text and change nothing', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base);
  const post = (await call(w.base, 'POST', '/api/guest/post', { text: 'hi' }, as(gid))).json.id;
  const cases = [
    ['POST', '/api/show', '{"id": "p1"', {}, 400],
    ['POST', '/api/show', '[1,2]', {}, 400],
    ['POST', '/api/show', '"text"', {}, 400],
    ['POST', '/api/show', { id: 'nope' }, {}, 404],
    ['POST', '/api/show', { id: 7 }, {}, 404],
    ['POST', '/api/reject', {}, {}, 404],
    ['POST', '/api/request-mark', { id: post, mark: 'played' }, {}, 404],
    ['POST', '/api/night', { action: 'explode' }, {}, 400],
    ['POST', '/api/night', { action: 'screen', on: 'yes' }, {}, 400],
    ['POST', '/api/night', { action: 'rules-set', lines: 'Be kind' }, {}, 400],
    ['POST', '/api/vote-start', { title: 'x', options: ['a', 'b'] }, {}, 400],
    ['POST', '/api/vote-start', { title: 'x', options: ['a', 'b'], endAt: '25:00:00' }, {}, 400],
    ['POST', '/api/vote-start', { title: 'x', options: ['a', 5], duration: 9 }, {}, 400],
    ['POST', '/api/settings', { theme: 5 }, {}, 400],
    ['POST', '/api/twitch-catalog-import', { csv: '' }, {}, 400],
    ['POST', '/api/twitch-catalog-mark', { title: 'x', artist: 'y', status: 'maybe' }, {}, 400],
    ['POST', '/api/unblock', { id: post }, {}, 404],
    ['POST', '/api/tv-profiles/delete', { id: 'x' }, {}, 404],
    ['POST', '/api/music-meter', { d3: 'loud', d4: 0 }, {}, 400],
    ['POST', '/api/vdj-ack', { n: -1 }, {}, 400],
    ['POST', '/api/guest/post', { text: 'x' }, {}, 401],
    ['POST', '/api/guest/post', { text: 'x' }, as('forged-id'), 401],
    ['POST', '/api/guest/post', { kind: 'spam', text: 'x' }, as(gid), 400],
    ['POST', '/api/guest/post', { text: 12 }, as(gid), 400],
    ['POST', '/api/guest/post', { kind: 1, text: 'x' }, as(gid), 400],
    ['POST', '/api/guest/post', { kind: 'tip', text: 'x', amount: { v: 5 } }, as(gid), 400],
    ['POST', '/api/guest/post', { text: 'x', cid: 7 }, as(gid), 400],
    ['POST', '/api/guest/request', { kind: 1, title: 'Song' }, as(gid), 400],
    ['POST', '/api/guest/request', { title: 'Song', artist: 42 }, as(gid), 400],
    ['POST', '/api/guest/request', { title: ['Song'] }, as(gid), 400],
    ['POST', '/api/guest/request', { title: 'Song', duet: {} }, as(gid), 400],
    ['POST', '/api/guest/join', { name: '   ' }, {}, 400],
    ['POST', '/api/guest/request', { title: '' }, as(gid), 400],
    ['POST', '/api/guest/react', { emoji: '🔥', id: post }, as(gid), 404],
    ['POST', '/api/guest/vote', { option: 'o1' }, as(gid), 409],
    ['POST', '/api/settings', 'x'.repeat(70 * 1024), {}, 413],
    ['GET', '/api/show', undefined, {}, 405],
    ['GET', '/api/nothing', undefined, {}, 404],
  ];
  for (const [m, p, body, headers, status] of cases) {
    const before = snapshot(w);
    const r = await call(w.base, m, p, body, headers);
    const label = `${m} ${p} ${typeof body === 'string' ? body.slice(0, 20) : JSON.stringify(body)}`;
    assert.equal(r.status, status, label);
    assert.equal(typeof r.json?.error, 'string', label);
    assert.ok(r.json.error.length > 0 && r.json.error.length < 120, label);
    assert.equal(snapshot(w), before, `${label} changed nothing`);
  }
});
