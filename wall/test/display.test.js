import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call, rawCall, joinGuest, as } from './helpers.js';

const display = async (w) => (await call(w.base, 'GET', '/api/display')).text;

test('display is one flat compact object with the allow keys, stable while nothing changes', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Tab\tName');
  const p = await call(w.base, 'POST', '/api/guest/post', { text: 'line\none\ttwo\rthree' }, as(gid));
  await call(w.base, 'POST', '/api/show', { id: p.json.id });
  const a = await display(w);
  const b = await display(w);
  assert.equal(a, b, 'byte-identical between polls');
  assert.doesNotMatch(a, /[\n\r]/, 'compact');
  const d = JSON.parse(a);
  for (const k of ['allowWordFx', 'allowTipFx', 'allowVenueFx', 'allowHotFx', 'allowReactions', 'allowPhotos']) {
    assert.equal(typeof d[k], 'boolean', k);
  }
  for (const [k, v] of Object.entries(d)) assert.notEqual(typeof v, 'object', `${k} is flat`);
  const keys = Object.keys(d);
  assert.deepEqual(keys.slice(0, 8), ['featuredId', 'type', 'name', 'text', 'photo', 'color', 'reactions', 'hot']);
  assert.equal(keys.at(-1), 'feedPacked');
  const fields = d.feedPacked.split('\n')[0].split('\t');
  assert.equal(fields.length, 8);
  assert.deepEqual(fields.slice(0, 4), [p.json.id, 'shoutout', 'Tab Name', 'line one two three']);
  assert.equal(d.featuredId, p.json.id);
  assert.equal(d.showQr, true);
  assert.equal(d.quiet, false);
});

test('the feed holds the last 12 shown posts, oldest first; clear and screen off empty it', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const ids = [];
  for (let i = 0; i < 14; i++) {
    const r = await call(w.base, 'POST', '/api/booth-post', { name: 'DJ', text: `post ${i}` });
    ids.push(r.json.id);
  }
  let d = JSON.parse(await display(w));
  const lines = d.feedPacked.split('\n');
  assert.equal(lines.length, 12);
  assert.equal(lines[0].split('\t')[0], ids[2]);
  assert.equal(lines[11].split('\t')[0], ids[13]);
  await call(w.base, 'POST', '/api/night', { action: 'screen', on: false });
  d = JSON.parse(await display(w));
  assert.deepEqual([d.quiet, d.showQr, d.feedPacked, d.featuredId], [true, false, '', '']);
  await call(w.base, 'POST', '/api/night', { action: 'screen', on: true });
  await call(w.base, 'POST', '/api/clear', {});
  d = JSON.parse(await display(w));
  assert.equal(d.feedPacked, '');
});

test('vote bars and remaining seconds', async (t) => {
  let now = Date.now();
  const w = await startTestWall({ now: () => now });
  t.after(() => w.stop());
  const bad = await call(w.base, 'POST', '/api/vote-start', { title: 'One?', options: ['Only'], duration: 30 });
  assert.equal(bad.status, 400);
  assert.match(bad.json.error, /two answers/);
  await call(w.base, 'POST', '/api/vote-start', { title: 'Best?', options: [' Red ', '', 'Blue'], duration: 30 });
  let d = JSON.parse(await display(w));
  assert.equal(d.voteActive, true);
  assert.equal(d.voteRemain, 30);
  assert.equal(d.voteDuration, 30);
  assert.equal(d.voteBars, 'o1\tRed\t0\t255,122,24\no2\tBlue\t0\t168,85,247');
  now += 10_400;
  d = JSON.parse(await display(w));
  assert.equal(d.voteRemain, 20);
  await call(w.base, 'POST', '/api/vote-stop', {});
  now += 5000;
  d = JSON.parse(await display(w));
  assert.deepEqual([d.voteClosed, d.voteRemain, d.voteClosedFor], [true, 0, 5]);
  now += 31_000;
  d = JSON.parse(await display(w));
  assert.equal(d.voteActive, false);
});

test('the featured post rotates after its hold time, and hold keeps it', async (t) => {
  let now = Date.now();
  const w = await startTestWall({ now: () => now });
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { duration: 5 });
  const a = (await call(w.base, 'POST', '/api/booth-post', { text: 'first' })).json.id;
  const b = (await call(w.base, 'POST', '/api/booth-post', { text: 'second' })).json.id;
  assert.equal(JSON.parse(await display(w)).featuredId, a);
  now += 5000;
  assert.equal(JSON.parse(await display(w)).featuredId, b);
  await call(w.base, 'POST', '/api/night', { action: 'hold' });
  now += 60_000;
  assert.equal(JSON.parse(await display(w)).featuredId, b);
  await call(w.base, 'POST', '/api/night', { action: 'hold' });
  now += 5000;
  assert.equal(JSON.parse(await display(w)).featuredId, '');
  await call(w.base, 'POST', '/api/highlight', { id: a });
  assert.equal(JSON.parse(await display(w)).featuredId, a);
  await call(w.base, 'POST', '/api/skip', {});
  assert.equal(JSON.parse(await display(w)).featuredId, '');
});

test('a quiet wall replays older posts when replay is on, and not when it is off', async (t) => {
  let now = Date.now();
  const w = await startTestWall({ now: () => now });
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { duration: 5 });
  const a = (await call(w.base, 'POST', '/api/booth-post', { text: 'first' })).json.id;
  const b = (await call(w.base, 'POST', '/api/booth-post', { text: 'second' })).json.id;
  const seen = [];
  for (let i = 0; i < 12; i++) {
    seen.push(JSON.parse(await display(w)).featuredId);
    now += 5000;
  }
  // a, b (5 s each), 15 s quiet, replay a, 15 s quiet, replay b, ...
  assert.deepEqual(seen, [a, b, '', '', '', a, '', '', '', b, '', '']);
  await call(w.base, 'POST', '/api/settings', { repeatMessages: false });
  for (let i = 0; i < 8; i++) {
    now += 5000;
    assert.equal(JSON.parse(await display(w)).featuredId, '');
  }
});

test('with approve-by-itself on, a song request also shows as a request line on the TV', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Kay');
  await call(w.base, 'POST', '/api/guest/request', { kind: 'karaoke', title: 'Before', artist: 'Off' }, as(gid));
  assert.equal(JSON.parse(await display(w)).feedPacked, '');
  await call(w.base, 'POST', '/api/settings', { autoApprove: true });
  await call(w.base, 'POST', '/api/guest/request', { kind: 'karaoke', title: 'Shallow', artist: 'Lady Gaga' }, as(gid));
  const f = JSON.parse(await display(w)).feedPacked.split('\t');
  assert.deepEqual(f.slice(1, 4), ['karaoke', 'Kay', 'Shallow – Lady Gaga']);
  const s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.requests.length, 2);
  // The booth badges rows by type: the TV's karaoke line and the karaoke requests are request rows there.
  assert.equal(s.feed.find((p) => p.id === f[0]).type, 'request');
  assert.deepEqual(s.requests.map((r) => [r.type, r.reqKind]), [['request', 'karaoke'], ['request', 'karaoke']]);
});

test('vdjSearch comes from a request, cleaned, and clears on the plug-in report', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base);
  const r = await call(w.base, 'POST', '/api/guest/request', { title: 'It\'s "My" `Life`\\', artist: 'Bon Jovi' }, as(gid));
  await call(w.base, 'POST', '/api/vdj-search', { id: r.json.id });
  let d = JSON.parse(await display(w));
  assert.doesNotMatch(d.vdjSearch, /["'`\\]/);
  assert.match(d.vdjSearch, /My/);
  assert.match(d.vdjSearch, / - Bon Jovi$/);
  await call(w.base, 'POST', '/api/vdj-search', { clear: true });
  d = JSON.parse(await display(w));
  assert.equal(d.vdjSearch, '');
  assert.equal((await call(w.base, 'POST', '/api/vdj-search', { id: 'nope' })).status, 404);
});

test('a script job goes out in exactly one display body; musicVerify is last and clears on the report', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  w.queueVdj('deck 3 play');
  const one = JSON.parse(await display(w));
  assert.equal(one.gameVdj, 'deck 3 play');
  const two = await display(w);
  assert.equal(JSON.parse(two).gameVdj, undefined);
  assert.equal(await display(w), two);
  w.askMusicVerify('m1', 3);
  const body = await display(w);
  assert.match(body, /,"musicVerify":\{"id":"m1","deck":3\}\}$/);
  await call(w.base, 'POST', '/api/music-verify', { id: 'm1', ok: true, filepath: '/x.mp3', title: 'X' });
  assert.doesNotMatch(await display(w), /musicVerify/);
});

test('settings: the plug-in body is taken, wrong types change nothing, display echoes the values', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const body = {
    autoApprove: true, repeatMessages: false, allowMessages: true, gameChat: true, allowRequests: true, allowPhotos: false,
    typedRequests: true, reqMusic: true, reqVideo: true, reqKaraoke: true, reqStyles: true, reqDecades: true, reqArt: true,
    allowAllEmojis: false, allowMultipleEmojis: false, allowUnlimitedVoting: false, allowGuestColors: true, allowReactions: true,
    allowWordFx: true, allowTipFx: false, allowVenueFx: true, allowBackgroundFx: true, allowHotFx: true, hotNeed: 99,
    hotWindowSec: 30, showTipsOnWall: true, tipLinks: ['https://tip.example/dj', '', ''], duration: 12.5, theme: 'NEON',
    mediaDir: '/tmp/album', brandUrl: 'https://venue.example', textScale: 150, hideQrCaption: true, lang: 'fr',
  };
  assert.equal((await call(w.base, 'POST', '/api/settings', body)).status, 200);
  const d = JSON.parse(await display(w));
  assert.deepEqual([d.allowPhotos, d.allowWordFx, d.allowTipFx, d.hotNeed, d.theme, d.lang, d.tvTextScale, d.qrCaptionHidden, d.tipEnabled],
    [false, true, false, 30, 'neon', 'fr', 150, true, true]);
  const s = (await call(w.base, 'GET', '/api/state')).json.settings;
  assert.equal(s.duration, 12.5);
  for (const bad of [{ hotNeed: 'lots', autoApprove: false }, { autoApprove: 'yes' }, { tipLinks: 'x' }, { colors: { shoutout: [1, 2] } }, { lang: 7 }]) {
    const r = await call(w.base, 'POST', '/api/settings', bad);
    assert.equal(r.status, 400, JSON.stringify(bad));
  }
  assert.equal((await call(w.base, 'GET', '/api/state')).json.settings.autoApprove, true, 'a rejected body stores nothing');
  await call(w.base, 'POST', '/api/settings', { lang: '', autoApprove: false });
  const kept = (await call(w.base, 'GET', '/api/state')).json.settings;
  assert.deepEqual([kept.lang, kept.autoApprove], ['fr', false], 'an empty or unknown language keeps the language, the rest is taken');
  await call(w.base, 'POST', '/api/settings', { colors: { photo: [1, 2, 300] }, opacity: 55 });
  const s2 = (await call(w.base, 'GET', '/api/state')).json.settings;
  assert.deepEqual(s2.colors.photo, [1, 2, 255]);
  assert.deepEqual(s2.colors.shoutout, [255, 122, 24]);
  assert.equal(s2.opacity, 0.55);
});

test('settingsRev moves with every settings change and only then; GET /api/settings reads them back', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const rev = async () => JSON.parse(await display(w)).settingsRev;
  const keys = Object.keys(JSON.parse(await display(w)));
  assert.equal(keys[keys.indexOf('lang') + 1], 'settingsRev', 'a scalar key right after lang');
  const r0 = await rev();
  assert.ok(Number.isSafeInteger(r0) && r0 > 1e12, 'starts at the clock, so a restarted wall differs');
  const read = await call(w.base, 'GET', '/api/settings');
  assert.equal(read.status, 200);
  assert.deepEqual(read.json, { ok: true, settings: (await call(w.base, 'GET', '/api/state')).json.settings, settingsRev: r0 });
  const steps = [
    ['the same values again', () => call(w.base, 'POST', '/api/settings', { hotNeed: read.json.settings.hotNeed }), 0],
    ['a refused body', () => call(w.base, 'POST', '/api/settings', { hotNeed: 'x' }), 0],
    ['a guest post', async () => call(w.base, 'POST', '/api/guest/post', { text: 'hi' }, as(await joinGuest(w.base))), 0],
    ['a new value', () => call(w.base, 'POST', '/api/settings', { hotNeed: 12 }), 1],
    ['a saved profile loaded', async () => {
      await call(w.base, 'POST', '/api/tv-profiles', { name: 'Late' });
      return call(w.base, 'POST', '/api/tv-profiles/load', { id: w.wall.profiles[0].id });
    }, 1],
  ];
  let last = r0;
  for (const [label, step, up] of steps) {
    await step();
    const now = await rev();
    assert.equal(now - last, up, label);
    last = now;
  }
  assert.equal((await call(w.base, 'GET', '/api/settings')).json.settings.hotNeed, 12);
  const guest = await rawCall(w.port, 'GET', '/api/settings', { headers: { Host: 'evil.example' } });
  assert.equal(guest.status, 403, 'loopback callers only');
});

/** A wall with its plug-in items and games on a clock the test moves, and the display builder over them. */
async function displayParts() {
  const { Wall } = await import('../server/wall.js');
  const { PluginItems } = await import('../server/plugin-items.js');
  const { buildDisplay } = await import('../server/display.js');
  const { createGames } = await import('../server/games/index.js');
  const clock = { now: 1_000_000 };
  const wall = new Wall({ now: () => clock.now });
  const items = new PluginItems({ wall });
  const games = createGames({ now: () => clock.now });
  const build = () => buildDisplay(wall, games, items, { now: clock.now, joinUrl: '', port: 8787, vdjJob: '' });
  return { clock, wall, build };
}

test('building the display body only reads: the featured post moves on in the wall, not in the builder', async () => {
  const { clock, wall, build } = await displayParts();
  wall.applySettingsBody({ duration: 5 });
  const a = wall.boothPost({ text: 'first' }, '');
  const b = wall.boothPost({ text: 'second' }, '');
  clock.now += 6000; // the first post's hold time is over
  const before = [JSON.stringify(wall.snapshot()), wall.version];
  const one = build();
  const two = build();
  assert.deepEqual([JSON.stringify(wall.snapshot()), wall.version], before, 'building changed nothing');
  assert.equal(one.body, two.body);
  assert.equal(JSON.parse(one.body).featuredId, a, 'the builder shows the wall as it stands');
  assert.equal(wall.advance(), true);
  assert.equal(JSON.parse(build().body).featuredId, b);
});

test('a quiet wall with nothing to replay keeps its display body cached', async () => {
  const { clock, wall, build } = await displayParts();
  wall.applySettingsBody({ repeatMessages: true });
  const poll = () => {
    wall.advance();
    return build();
  };
  clock.now += 60_000; // long past any replay gap, and no post on screen to bring back
  assert.ok(poll().until > clock.now, 'the body stays valid until something changes');
  const id = wall.boothPost({ text: 'hello' }, '');
  clock.now += 60_000; // its hold is over and the replay gap has passed: the quiet wall brings it back
  assert.equal(JSON.parse(poll().body).featuredId, id);
});

test('the kept display body follows every change in the very next poll', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Ann');
  const id = (await call(w.base, 'POST', '/api/guest/post', { text: 'first' }, as(gid))).json.id;
  const steps = [
    ['an approval', () => call(w.base, 'POST', '/api/show', { id }), (d) => d.featuredId === id],
    ['a reaction', () => call(w.base, 'POST', '/api/guest/react', { emoji: '🔥', id }, as(gid)), (d) => d.reactions === '🔥:1'],
    ['a setting', () => call(w.base, 'POST', '/api/settings', { theme: 'neon' }), (d) => d.theme === 'neon'],
    ['a vote', () => call(w.base, 'POST', '/api/vote-start', { title: 'Pick', options: ['A', 'B'], duration: 60 }), (d) => d.voteTitle === 'Pick'],
    ['the screen off', () => call(w.base, 'POST', '/api/night', { action: 'screen', on: false }), (d) => d.quiet === true],
  ];
  for (const [what, change, shows] of steps) {
    const before = await display(w);
    assert.equal(await display(w), before, `kept before ${what}`);
    assert.equal((await change()).status, 200, what);
    assert.ok(shows(JSON.parse(await display(w))), `${what} shows in the next poll`);
  }
});
