import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, joinGuest, as, makePng, dataUrl } from './helpers.js';

const state = async (w) => (await call(w.base, 'GET', '/api/state')).json;
const where = (s, id) => ['pending', 'feed', 'rejected', 'tips'].filter((l) => s[l].some((x) => x.id === id));

test('moderation moves posts between the booth lists', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Ann');
  const id = (await call(w.base, 'POST', '/api/guest/post', { text: 'hello' }, as(gid))).json.id;
  const steps = [
    ['/api/show', ['feed']], ['/api/remove', ['rejected']], ['/api/restore', ['pending']], ['/api/reject', ['rejected']],
    ['/api/restore', ['pending']], ['/api/show', ['feed']], ['/api/highlight', ['feed']],
  ];
  for (const [p, lists] of steps) {
    assert.equal((await call(w.base, 'POST', p, { id })).status, 200, p);
    assert.deepEqual(where(await state(w), id), lists, p);
  }
  await call(w.base, 'POST', '/api/settings', { tipLinks: ['https://tip.example', '', ''], showTipsOnWall: true });
  const tip = (await call(w.base, 'POST', '/api/guest/post', { kind: 'tip', amount: '£5' }, as(gid))).json.id;
  let s = await state(w);
  assert.deepEqual(where(s, tip), ['tips']);
  assert.equal(s.tips[0].text, 'tipped £5');
  await call(w.base, 'POST', '/api/block', { id: tip });
  s = await state(w);
  assert.deepEqual(s.blocked.map((b) => b.id), [gid]);
  assert.equal(s.clients[0].blocked, true);
  await call(w.base, 'POST', '/api/unblock', { id: tip });
  assert.equal((await state(w)).blocked.length, 0);
  await call(w.base, 'POST', '/api/client-block', { voter: gid });
  await call(w.base, 'POST', '/api/client-unblock', { voter: gid });
  await call(w.base, 'POST', '/api/client-block', { voter: gid });
  await call(w.base, 'POST', '/api/unblock', { all: true });
  assert.equal((await state(w)).blocked.length, 0);
});

test('a block takes the guest\'s waiting posts, tips and requests off the queues', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { tipLinks: ['https://tip.example', '', ''], showTipsOnWall: true });
  const rude = await joinGuest(w.base, 'Rude');
  const nice = await joinGuest(w.base, 'Nice');
  const post = (await call(w.base, 'POST', '/api/guest/post', { text: 'spam' }, as(rude))).json.id;
  const tip = (await call(w.base, 'POST', '/api/guest/post', { kind: 'tip', amount: '£1' }, as(rude))).json.id;
  const own = (await call(w.base, 'POST', '/api/guest/request', { title: 'Noise', artist: 'Band' }, as(rude))).json.id;
  const shared = (await call(w.base, 'POST', '/api/guest/request', { title: 'Africa', artist: 'Toto' }, as(nice))).json.id;
  assert.equal((await call(w.base, 'POST', '/api/guest/request', { title: 'Africa', artist: 'Toto' }, as(rude))).json.id, shared);
  const keep = (await call(w.base, 'POST', '/api/guest/post', { text: 'hello' }, as(nice))).json.id;
  assert.equal((await call(w.base, 'POST', '/api/block', { id: own })).status, 200);
  const s = await state(w);
  assert.deepEqual(s.pending.map((p) => p.id), [keep]);
  assert.deepEqual(s.tips, []);
  assert.deepEqual(where(s, post), ['rejected']);
  assert.deepEqual(where(s, tip), ['rejected']);
  const req = (id) => s.requests.find((r) => r.id === id);
  assert.equal(req(own).mark, 'refuse', 'a request only the blocked guest asked for is refused');
  assert.equal(req(shared).mark, '', 'a song others asked for stays');
  assert.equal(req(shared).count, 1);
  assert.equal(req(shared).voter, nice);
  const act = (await call(w.base, 'GET', '/api/clients')).json.clients.find((c) => c.voter === nice).activity;
  assert.equal(act, '1 post · 1 request', 'singular forms');
});

test('requests: marks, drop; now playing marks a waiting request', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base);
  const id = (await call(w.base, 'POST', '/api/guest/request', { title: 'Africa', artist: 'Toto' }, as(gid))).json.id;
  await call(w.base, 'POST', '/api/now-playing', { title: 'Africa', artist: 'Toto' });
  assert.equal((await state(w)).requests[0].mark, 'now');
  for (const mark of ['played', 'refuse', '']) {
    await call(w.base, 'POST', '/api/request-mark', { id, mark });
    assert.equal((await state(w)).requests[0].mark, mark);
  }
  assert.equal((await call(w.base, 'POST', '/api/request-mark', { id, mark: 'maybe' })).status, 400);
  await call(w.base, 'POST', '/api/drop', { id });
  assert.equal((await state(w)).requests.length, 0);
});

test('night actions, rules and words show in the state', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/night', { action: 'hold' });
  await call(w.base, 'POST', '/api/night', { action: 'rules-set', lines: [{ text: ' Be kind ', on: true }, { text: '', on: true }, { text: 'No flash', on: true }] });
  const look = await call(w.base, 'POST', '/api/night', { action: 'look', word: 'new year' });
  assert.equal(look.json.ok, true);
  const badLook = await call(w.base, 'POST', '/api/night', { action: 'look', word: 'disco inferno' });
  assert.equal(badLook.status, 400);
  assert.ok(badLook.json.error);
  await call(w.base, 'POST', '/api/night', { action: 'get-list' });
  const s = await state(w);
  assert.equal(s.night.hold, true);
  assert.deepEqual(s.night.rules, [{ text: 'Be kind' }, { text: 'No flash' }]);
  assert.ok(s.night.words.length > 5);
  assert.equal(JSON.parse((await call(w.base, 'GET', '/api/display')).text).lookWord, 'new year');
  await call(w.base, 'POST', '/api/night', { action: 'delete-word', word: s.night.words[0].w });
  assert.equal((await state(w)).night.words.length, s.night.words.length - 1);
});

test('next approves the oldest waiting post when nothing is queued', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base);
  const a = (await call(w.base, 'POST', '/api/guest/post', { text: 'one' }, as(gid))).json.id;
  await call(w.base, 'POST', '/api/guest/post', { text: 'two' }, as(gid));
  await call(w.base, 'POST', '/api/next', {});
  assert.equal(JSON.parse((await call(w.base, 'GET', '/api/display')).text).featuredId, a);
});

test('booth post with a photo, album copy, clear-media removes only our copies', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const r = await call(w.base, 'POST', '/api/booth-post', { name: '', text: '', photo: dataUrl(makePng(8, 8)) });
  assert.equal(r.status, 200);
  const s = await state(w);
  assert.equal(s.feed[0].name, 'DJ');
  assert.equal(s.feed[0].type, 'photo');
  await call(w.base, 'POST', '/api/settings', { allowPhotos: true });
  const gid = await joinGuest(w.base);
  const id = (await call(w.base, 'POST', '/api/guest/post', { photo: dataUrl(makePng(9, 9)) }, as(gid))).json.id;
  await call(w.base, 'POST', '/api/show', { id });
  const album = w.wall.settings.mediaDir;
  fs.writeFileSync(path.join(album, 'my-own.jpg'), 'keep me');
  assert.equal(fs.readdirSync(album).length, 2);
  await call(w.base, 'POST', '/api/clear-media', {});
  assert.deepEqual(fs.readdirSync(album), ['my-own.jpg']);
});

test('profiles, looks, logo, couple lists and the internet-only endpoints', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { theme: 'wedding' });
  assert.equal((await call(w.base, 'POST', '/api/tv-profiles', { name: '' })).status, 400);
  await call(w.base, 'POST', '/api/tv-profiles', { name: 'Wedding' });
  const { profiles } = (await call(w.base, 'GET', '/api/tv-profiles')).json;
  assert.deepEqual(profiles.map((p) => p.name), ['Wedding']);
  await call(w.base, 'POST', '/api/settings', { theme: 'club' });
  assert.equal((await call(w.base, 'POST', '/api/tv-profiles/load', { id: profiles[0].id })).json.ok, true);
  assert.equal((await state(w)).settings.theme, 'wedding');
  await call(w.base, 'POST', '/api/tv-profiles/delete', { id: profiles[0].id });
  assert.equal((await call(w.base, 'POST', '/api/tv-profiles/load', { id: profiles[0].id })).status, 404);

  await call(w.base, 'POST', '/api/guest-bg-looks', { apply: 'neon' });
  assert.equal((await state(w)).guestLookActive, 'neon');

  assert.equal((await call(w.base, 'POST', '/api/brand-logo', { png: Buffer.from('GIF89a').toString('base64') })).status, 415);
  assert.equal((await call(w.base, 'POST', '/api/brand-logo', { png: makePng(800, 200).toString('base64') })).status, 200);
  assert.equal((await state(w)).brand.customLogo, true);
  assert.ok(fs.existsSync(path.join(w.dataDir, 'brand-logo.png')));
  await call(w.base, 'POST', '/api/brand-logo', { clear: true });
  assert.equal((await state(w)).brand.customLogo, false);

  await call(w.base, 'POST', '/api/couple/add', { list: 'must', title: 'Perfect', artist: 'Ed Sheeran' });
  const c = (await state(w)).couple.must[0];
  await call(w.base, 'POST', '/api/couple/mark', { id: c.id, added: true });
  await call(w.base, 'POST', '/api/couple/mark', { id: c.id, mark: 'played' });
  const c2 = (await state(w)).couple.must[0];
  assert.deepEqual([c2.added, c2.mark], [true, 'played']);
  await call(w.base, 'POST', '/api/couple/drop', { id: c.id });
  assert.equal((await state(w)).couple.must.length, 0);

  for (const [p, body] of [['/api/couple/spotify', { mustUrl: 'https://open.example/playlist/1' }], ['/api/online-code', {}], ['/api/go-live', { on: true, twitch: 'x' }]]) {
    const r = await call(w.base, 'POST', p, body);
    assert.equal(r.status, 503, p);
    assert.match(r.json.error, /internet/, p);
    assert.notEqual(r.json.ok, true);
  }
  const net = await call(w.base, 'GET', `/api/net-check?mode=0&port=${w.port}`);
  for (const k of ['wifi', 'address', 'port', 'internet', 'firewall']) assert.equal(typeof net.json[k], 'string');
  assert.equal((await call(w.base, 'GET', '/api/net-check?mode=0&port=70000')).status, 400);
  const games = await call(w.base, 'POST', '/api/game-start', { kind: 'quiz' });
  assert.equal(games.status, 501);
  assert.equal(typeof games.json.error, 'string');
});

test('state carries what the booth reads', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const s = await state(w);
  assert.match(String(s.venuePin), /^\d{6}$/);
  assert.equal(s.net.port, w.port);
  assert.equal(s.net.mode, 2, 'a wall serving on a port other than 8787 serves a custom port, whatever the settings say');
  await call(w.base, 'POST', '/api/settings', { netMode: 1 });
  assert.deepEqual((await state(w)).net, { port: w.port, mode: 2 });
  for (const k of ['pending', 'requests', 'feed', 'rejected', 'tips', 'clients', 'blocked', 'guestLooks']) assert.ok(Array.isArray(s[k]), k);
  assert.deepEqual(Object.keys(s.couple), ['must', 'ban']);
  assert.equal(typeof s.night.tv, 'boolean');
  assert.equal(s.gameStatus, 'No game running.');
  assert.equal(s.gameActive, false);
  assert.equal(typeof s.settings.allowHotFx, 'boolean');
  assert.equal((await call(w.base, 'GET', '/api/clients')).json.clients.length, 0);
});

test('a booth shout-out sent again with its retry id posts once', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const first = await call(w.base, 'POST', '/api/booth-post', { text: 'Last orders', cid: 'b-1' });
  const again = await call(w.base, 'POST', '/api/booth-post', { text: 'Last orders', cid: 'b-1' });
  const other = await call(w.base, 'POST', '/api/booth-post', { text: 'Last orders', cid: 'b-2' });
  assert.equal(again.json.id, first.json.id);
  assert.notEqual(other.json.id, first.json.id);
  const s = await state(w);
  assert.equal(s.feed.filter((p) => p.text === 'Last orders').length, 2);
  assert.equal((await call(w.base, 'POST', '/api/booth-post', { text: 'x', cid: 7 })).status, 400);
});
