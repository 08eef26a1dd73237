import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, joinGuest, as, makePng, pngHeader, dataUrl } from './helpers.js';

const state = async (w) => (await call(w.base, 'GET', '/api/state')).json;

test('a guest joins, posts, and sees what became of each post', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Ann');
  assert.match(gid, /^[A-Za-z0-9_-]{22}$/);
  const r = await call(w.base, 'POST', '/api/guest/post', { kind: 'shoutout', text: 'Happy birthday Sam!' }, as(gid));
  assert.equal(r.status, 200);
  assert.equal(r.json.status, 'waiting');
  const s = await state(w);
  assert.equal(s.pending.length, 1);
  assert.deepEqual([s.pending[0].name, s.pending[0].text, s.pending[0].voter], ['Ann', 'Happy birthday Sam!', gid]);
  await call(w.base, 'POST', '/api/show', { id: r.json.id });
  let mine = (await call(w.base, 'GET', '/api/guest/state', undefined, as(gid))).json;
  assert.equal(mine.posts[0].status, 'on screen');
  await call(w.base, 'POST', '/api/reject', { id: r.json.id });
  mine = (await call(w.base, 'GET', '/api/guest/state', undefined, as(gid))).json;
  assert.equal(mine.posts[0].status, 'not shown');
  // same identity after a "refresh": joining again with the stored id keeps the id and the posts
  const again = await call(w.base, 'POST', '/api/guest/join', { name: 'Annie' }, as(gid));
  assert.equal(again.json.gid, gid);
  mine = (await call(w.base, 'GET', '/api/guest/state', undefined, as(gid))).json;
  assert.equal(mine.me.name, 'Annie');
  assert.equal(mine.posts.length, 1);
});

test('before joining the page gets only the public part; an unknown id is told to join again', async (t) => {
  const w = await startTestWall({ peer: '10.0.0.9' });
  t.after(() => w.stop());
  await joinGuest(w.base, 'Other');
  const pub = await call(w.base, 'GET', '/api/guest/state');
  assert.equal(pub.status, 200);
  assert.equal(pub.json.me, null);
  assert.deepEqual(pub.json.posts, []);
  assert.equal(pub.json.open.messages, true);
  assert.doesNotMatch(pub.text, new RegExp(`${w.wall.venuePin}|Other`));
  assert.equal((await call(w.base, 'GET', '/api/guest/state', undefined, as('unknown'))).status, 401);
});

test('a page that sends the same post again (same cid) gets the first answer, not a second post', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base);
  const a = await call(w.base, 'POST', '/api/guest/post', { text: 'hi', cid: 'abc' }, as(gid));
  const b = await call(w.base, 'POST', '/api/guest/post', { text: 'hi', cid: 'abc' }, as(gid));
  assert.equal(b.status, 200);
  assert.equal(b.json.id, a.json.id);
  assert.equal((await state(w)).pending.length, 1);
});

test('guest texts are cleaned and capped on the server', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const r = await call(w.base, 'POST', '/api/guest/join', { name: `  Bo\tb\r\n${'x'.repeat(60)}` });
  assert.equal(r.json.name, `Bo b ${'x'.repeat(23)}`);
  const gid = r.json.gid;
  const text = `a\tb\nc\u0000d ${'😀'.repeat(200)}`;
  await call(w.base, 'POST', '/api/guest/post', { text }, as(gid));
  const p = (await state(w)).pending[0];
  assert.ok(!/[\t\r\n\u0000]/.test(p.text));
  assert.equal([...p.text].length, 180);
  assert.ok(!/[\uD800-\uDBFF]$/.test(p.text), 'no half emoji at the cut');
  const j = await call(w.base, 'POST', '/api/guest/join', { name: 'D\u200BJ\u2060' }, as(gid));
  assert.equal(j.json.name, 'DJ', 'a name that only looks like another is stored as it reads');
});

test('photos: real JPEG/PNG/WebP by content, bounded, stored under a server-chosen name', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { allowPhotos: true });
  const gid = await joinGuest(w.base);
  const ok = await call(w.base, 'POST', '/api/guest/post', { kind: 'photo', text: '', photo: dataUrl(makePng(40, 30), 'image/jpeg') }, as(gid));
  assert.equal(ok.status, 200);
  const p = (await state(w)).pending[0];
  assert.equal(p.type, 'photo');
  assert.equal(p.text, 'sent a photo');
  assert.match(p.photo, /^\/uploads\/p[A-Za-z0-9_-]+\.png$/);
  const file = path.join(w.dataDir, 'uploads', path.basename(p.photo));
  assert.deepEqual(fs.readFileSync(file), makePng(40, 30));
  const got = await fetch(w.base + p.photo);
  assert.equal(got.status, 200);
  assert.equal(got.headers.get('content-type'), 'image/png');
  const cases = [
    ['text dressed as a photo', dataUrl(Buffer.from('<script>alert(1)</script>'.repeat(4)), 'image/png'), 415],
    ['not a data URL', '../../etc/passwd', 415],
    ['too many pixels', dataUrl(pngHeader(5000, 5000)), 413],
    ['too many bytes', `data:image/png;base64,${Buffer.alloc(6 * 1024 * 1024).toString('base64')}`, 413],
  ];
  for (const [what, photo, status] of cases) {
    const r = await call(w.base, 'POST', '/api/guest/post', { kind: 'photo', photo, cid: what }, as(gid));
    assert.equal(r.status, status, what);
    assert.ok(r.json?.error || r.status === 413, what);
  }
  assert.equal(fs.readdirSync(path.join(w.dataDir, 'uploads')).length, 1);
  for (const bad of ['/uploads/../wall-state.json', '/uploads/%2e%2e%2fwall-state.json', '/uploads/x.html', '/uploads/']) {
    assert.equal((await call(w.base, 'GET', bad)).status, 404, bad);
  }
});

test('blocks hold after a refresh and after a new name or a new id from the same phone', async (t) => {
  const w = await startTestWall({ peer: '192.168.1.77' });
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Rude');
  const r = await call(w.base, 'POST', '/api/guest/post', { text: 'spam' }, as(gid));
  w.wall.blockGuest(w.wall.posts.get(r.json.id).gid);
  assert.equal((await call(w.base, 'POST', '/api/guest/post', { text: 'more' }, as(gid))).status, 403);
  await call(w.base, 'POST', '/api/guest/join', { name: 'Nice' }, as(gid));
  assert.equal((await call(w.base, 'POST', '/api/guest/post', { text: 'again' }, as(gid))).status, 403);
  const fresh = await joinGuest(w.base, 'Someone');
  assert.notEqual(fresh, gid);
  assert.equal((await call(w.base, 'POST', '/api/guest/request', { title: 'Song' }, as(fresh))).status, 403);
  assert.equal(w.wall.posts.get(r.json.id).status, 'rejected', 'the waiting post of a blocked guest is rejected');
});

test('rate limits per guest and per address', async (t) => {
  const w = await startTestWall({ peer: '192.168.1.80' });
  t.after(() => w.stop());
  const a = await joinGuest(w.base, 'A');
  const statuses = [];
  for (let i = 0; i < 8; i++) statuses.push((await call(w.base, 'POST', '/api/guest/post', { text: `m${i}` }, as(a))).status);
  assert.deepEqual(statuses, [200, 200, 200, 200, 200, 200, 429, 429]);
  const more = [];
  for (let g = 0; g < 4; g++) {
    const id = await joinGuest(w.base, `G${g}`);
    for (let i = 0; i < 6; i++) more.push((await call(w.base, 'POST', '/api/guest/post', { text: `x${g}${i}` }, as(id))).status);
  }
  assert.equal(more.filter((s) => s === 200).length, 14, 'the address allows 20 posts a minute');
  assert.ok(more.slice(14).every((s) => s === 429));
});

test('venue login with the PIN lets a guest post venue messages, shown at once', async (t) => {
  const w = await startTestWall({ peer: '192.168.1.81' });
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Manager');
  assert.equal((await call(w.base, 'POST', '/api/guest/post', { kind: 'venue', text: 'Last orders' }, as(gid))).status, 403);
  assert.equal((await call(w.base, 'POST', '/api/guest/venue-login', { pin: '000000' === w.wall.venuePin ? '111111' : '000000' }, as(gid))).status, 403);
  assert.equal((await call(w.base, 'POST', '/api/guest/venue-login', { pin: w.wall.venuePin }, as(gid))).status, 200);
  const r = await call(w.base, 'POST', '/api/guest/post', { kind: 'venue', text: 'Last orders' }, as(gid));
  assert.equal(r.json.status, 'on screen');
  assert.equal(w.wall.featuredPost().kind, 'venue');
  // PIN guessing is limited per address
  const other = await joinGuest(w.base, 'Guesser');
  const tries = [];
  for (let i = 0; i < 12; i++) tries.push((await call(w.base, 'POST', '/api/guest/venue-login', { pin: String(i).padStart(6, '9') }, as(other))).status);
  assert.ok(tries.slice(-3).every((s) => s === 429), tries.join(','));
});

test('venue PIN guessing from many addresses and ids is paused for everyone, longer each time, and the booth is told', async (t) => {
  let clock = Date.UTC(2026, 5, 1, 20);
  const w = await startTestWall({ now: () => clock, peerOf: (req) => req.headers['x-peer'] ?? '127.0.0.1' });
  t.after(() => w.stop());
  const from = (addr, gid) => ({ 'X-Peer': addr, ...(gid ? as(gid) : {}) });
  const wrong = w.wall.venuePin === '000000' ? '111111' : '000000';
  const login = async (addr, gid, pin = wrong) => (await call(w.base, 'POST', '/api/guest/venue-login', { pin }, from(addr, gid))).status;
  const state = async () => (await call(w.base, 'GET', '/api/state')).json;
  assert.equal((await state()).pinLock, null);

  // One id from fresh addresses: the id's own limit.
  const roamer = (await call(w.base, 'POST', '/api/guest/join', { name: 'Roamer' }, from('2001:db8::1'))).json.gid;
  const roaming = [];
  for (let i = 0; i < 7; i++) roaming.push(await login(`2001:db8::a${i}`, roamer));
  assert.deepEqual(roaming, [403, 403, 403, 403, 403, 429, 429]);

  // 100 addresses, a new id on each, 10 tries each: the limit over all callers stops the sweep early.
  const statuses = [];
  for (let a = 0; a < 100; a++) {
    const addr = `2001:db8::${(a + 16).toString(16)}`;
    const gid = (await call(w.base, 'POST', '/api/guest/join', { name: `G${a}` }, from(addr))).json.gid;
    for (let i = 0; i < 10; i++) statuses.push(await login(addr, gid));
  }
  const wrongTries = statuses.filter((s) => s === 403).length + 5;
  assert.equal(wrongTries, 30, 'no more than 30 wrong tries reach the PIN in ten minutes');
  assert.equal(statuses.filter((s) => s === 429).length, 1000 - 25);
  const lock = (await state()).pinLock;
  assert.equal(lock.until, clock + 10 * 60_000);
  assert.equal(lock.tries, 30);
  assert.match(lock.text, /paused until \d\d:\d\d after 30 wrong tries/);

  // While paused even the right PIN from a new phone waits; afterwards it works.
  const manager = (await call(w.base, 'POST', '/api/guest/join', { name: 'Manager' }, from('10.0.0.9'))).json.gid;
  assert.equal(await login('10.0.0.9', manager, w.wall.venuePin), 429);
  clock += 10 * 60_000;
  assert.equal((await state()).pinLock, null);
  assert.equal(await login('10.0.0.9', manager, w.wall.venuePin), 200);

  // Guessing again trips a longer pause.
  for (let a = 0; a < 30; a++) {
    const addr = `2001:db8::1:${a.toString(16)}`;
    const gid = (await call(w.base, 'POST', '/api/guest/join', { name: `H${a}` }, from(addr))).json.gid;
    assert.equal(await login(addr, gid), 403);
  }
  assert.equal((await state()).pinLock.until, clock + 20 * 60_000);
});

test('requests: kinds, lock, merging the same song, and the banned list', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const a = await joinGuest(w.base, 'A');
  const b = await joinGuest(w.base, 'B');
  const r1 = await call(w.base, 'POST', '/api/guest/request', { kind: 'music', title: 'Dancing Queen', artist: 'ABBA' }, as(a));
  const r2 = await call(w.base, 'POST', '/api/guest/request', { kind: 'music', title: 'dancing  queen', artist: 'Abba' }, as(b));
  assert.equal(r2.json.id, r1.json.id);
  let s = await state(w);
  assert.equal(s.requests.length, 1);
  assert.equal(s.requests[0].count, 2);
  await call(w.base, 'POST', '/api/couple/add', { list: 'ban', title: 'Macarena', artist: 'Los del Rio' });
  const banned = await call(w.base, 'POST', '/api/guest/request', { title: 'Macarena', artist: 'Los Del Rio' }, as(a));
  assert.equal(banned.json.status, 'not played');
  const k = await call(w.base, 'POST', '/api/guest/request', { kind: 'karaoke', title: 'Shallow', duet: 'Bo' }, as(b));
  s = await state(w);
  const karaoke = s.requests.find((r) => r.id === k.json.id);
  assert.equal(karaoke.type, 'request');  // the booth's request row, with its kind beside it
  assert.equal(karaoke.reqKind, 'karaoke');
  await call(w.base, 'POST', '/api/settings', { reqVideo: false });
  assert.equal((await call(w.base, 'POST', '/api/guest/request', { kind: 'video', title: 'Thriller' }, as(a))).status, 403);
  await call(w.base, 'POST', '/api/night', { action: 'req-lock', on: true });
  const locked = await call(w.base, 'POST', '/api/guest/request', { title: 'Anything' }, as(a));
  assert.equal(locked.status, 403);
  assert.equal((await call(w.base, 'GET', '/api/guest/state', undefined, as(a))).json.open.requests, false);
});

test('reactions and hot posts, votes once unless unlimited', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { hotNeed: 3 });
  const ids = [];
  for (const n of ['A', 'B', 'C', 'D']) ids.push(await joinGuest(w.base, n));
  const p = await call(w.base, 'POST', '/api/guest/post', { text: 'Party!' }, as(ids[0]));
  await call(w.base, 'POST', '/api/show', { id: p.json.id });
  assert.equal((await call(w.base, 'POST', '/api/guest/react', { emoji: '🔥' }, as(ids[1]))).status, 200);
  assert.equal((await call(w.base, 'POST', '/api/guest/react', { emoji: '🔥' }, as(ids[1]))).status, 409);
  assert.equal((await call(w.base, 'POST', '/api/guest/react', { emoji: '🦄' }, as(ids[2]))).status, 400, 'only the basic set');
  await call(w.base, 'POST', '/api/guest/react', { emoji: '❤️' }, as(ids[2]));
  await call(w.base, 'POST', '/api/settings', { allowAllEmojis: true });
  for (const bad of ['🔥:9', '🔥,x', 'abc', '🔥🔥']) {
    assert.equal((await call(w.base, 'POST', '/api/guest/react', { emoji: bad }, as(ids[3]))).status, 400, bad);
  }
  await call(w.base, 'POST', '/api/guest/react', { emoji: '🔥' }, as(ids[3]));
  const d = JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  assert.equal(d.hot, true);
  assert.equal(d.reactions, '🔥:2,❤️:1');
  assert.match(d.feedPacked, /\t🔥:2,❤️:1\t\t1$/);

  await call(w.base, 'POST', '/api/vote-start', { title: 'Next song?', options: ['Rock', 'Pop'], duration: 60 });
  const v = (await call(w.base, 'GET', '/api/guest/state', undefined, as(ids[1]))).json.vote;
  assert.deepEqual(v.options.map((o) => o.label), ['Rock', 'Pop']);
  assert.equal((await call(w.base, 'POST', '/api/guest/vote', { option: v.options[0].id }, as(ids[1]))).status, 200);
  assert.equal((await call(w.base, 'POST', '/api/guest/vote', { option: v.options[1].id }, as(ids[1]))).status, 409);
  assert.equal((await call(w.base, 'POST', '/api/guest/vote', { option: 'nope' }, as(ids[2]))).status, 404);
  await call(w.base, 'POST', '/api/settings', { allowUnlimitedVoting: true });
  assert.equal((await call(w.base, 'POST', '/api/guest/vote', { option: v.options[1].id }, as(ids[1]))).status, 200);
  const s = await state(w);
  assert.equal(s.voteSummary, 'Rock 1 · Pop 1');
});

test('the word filter rejects, or stars the word when stars are on', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/night', { action: 'add-word', word: 'Darn' });
  const gid = await joinGuest(w.base);
  const a = await call(w.base, 'POST', '/api/guest/post', { text: 'darn it' }, as(gid));
  assert.equal(a.json.status, 'not shown');
  assert.equal((await call(w.base, 'POST', '/api/guest/post', { text: 'darnation is fine' }, as(gid))).json.status, 'waiting');
  await call(w.base, 'POST', '/api/night', { action: 'stars', on: true });
  await call(w.base, 'POST', '/api/guest/post', { text: 'oh DARN!' }, as(gid));
  const s = await state(w);
  assert.ok(s.pending.some((p) => p.text === 'oh ****!'));
  await call(w.base, 'POST', '/api/night', { action: 'word-off', word: 'darn', off: true });
  await call(w.base, 'POST', '/api/night', { action: 'stars', on: false });
  assert.equal((await call(w.base, 'POST', '/api/guest/post', { text: 'darn again' }, as(gid))).json.status, 'waiting');
});
