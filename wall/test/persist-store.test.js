// The night on disk: the journal beside the snapshot, a failed save, damaged files, and when a new night starts.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startWall, SAVE_FAILED } from '../server/server.js';
import { NIGHT_GAP_MS } from '../server/wall.js';
import { tempDir, call, as, makePng, dataUrl } from './helpers.js';

/** A wall in this process on a data folder that outlives it; restart() starts a new one on the same folder. */
async function openWall(t, opts = {}) {
  const dataDir = opts.dataDir ?? tempDir();
  const home = tempDir('tavro-home-');
  const lines = [];
  let w = null;
  const start = async () => {
    w = await startWall({ dataDir, port: 0, host: '127.0.0.1', log: (l) => lines.push(l), ...opts });
    return { ...w, base: `http://127.0.0.1:${w.port}` };
  };
  t.after(async () => {
    await w?.close();
    fs.rmSync(dataDir, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  });
  const first = await start();
  // the album goes to a folder of the test's own, saved like any setting
  await call(first.base, 'POST', '/api/settings', { mediaDir: path.join(home, 'album') });
  return {
    dataDir, lines, first,
    async restart() {
      await w.close();
      return start();
    },
  };
}

const night = (w) => JSON.parse(JSON.stringify({ ...w.wall.snapshot(), ...w.items.snapshot() }));
const files = (dir) => fs.readdirSync(dir).sort();
const journalBytes = (dir) => files(dir).filter((f) => f.startsWith('wall-journal-')).reduce((n, f) => n + fs.statSync(path.join(dir, f)).size, 0);

/** Every kind of saved change a night has, through the routes. */
async function busyNight(base) {
  const post = (p, body, gid) => call(base, 'POST', p, body, gid ? as(gid) : {});
  const ok = async (p, body, gid) => {
    const r = await post(p, body, gid);
    assert.equal(r.status, 200, `${p}: ${r.text}`);
    return r.json;
  };
  await ok('/api/settings', { allowPhotos: true, hotNeed: 3, tipLinks: ['https://tip.example', '', ''], showTipsOnWall: true });
  const ann = (await ok('/api/guest/join', { name: 'Ann' })).gid;
  const bob = (await ok('/api/guest/join', { name: 'Bob' })).gid;
  const cat = (await ok('/api/guest/join', { name: 'Cat' })).gid;
  await ok('/api/guest/join', { name: 'Ann B', color: '#112233' }, ann);
  const pin = (await call(base, 'GET', '/api/state')).json.venuePin;
  await ok('/api/guest/venue-login', { pin }, bob);
  const p1 = (await ok('/api/guest/post', { text: 'hello', cid: 'c1' }, ann)).id;
  const p2 = (await ok('/api/guest/post', { text: 'photo', photo: dataUrl(makePng(8, 8)) }, bob)).id;
  const p3 = (await ok('/api/guest/post', { kind: 'venue', text: 'bar open' }, bob)).id;
  await ok('/api/guest/post', { kind: 'tip', amount: 5 }, cat);
  const r1 = (await ok('/api/guest/request', { title: 'Song', artist: 'Band' }, ann)).id;
  await ok('/api/guest/request', { title: 'Song', artist: 'Band' }, bob);
  const r2 = (await ok('/api/guest/request', { kind: 'karaoke', title: 'Duet', duet: 'Bob' }, cat)).id;
  await ok('/api/show', { id: p1 });
  await ok('/api/show', { id: p2 });
  for (const g of [ann, bob, cat]) await ok('/api/guest/react', { emoji: '🔥', id: p1 }, g);
  await ok('/api/highlight', { id: p2 });
  await ok('/api/remove', { id: p3 });
  await ok('/api/restore', { id: p3 });
  await ok('/api/reject', { id: p3 });
  await ok('/api/vote-start', { title: 'Best', options: ['Red', 'Blue'], duration: 600 });
  await ok('/api/guest/vote', { option: 'o1' }, ann);
  await ok('/api/guest/vote', { option: 'o2' }, bob);
  await ok('/api/vote-start', { title: 'Again', options: ['A', 'B', 'C'], duration: 600 }); // the old ballots go
  await ok('/api/guest/vote', { option: 'o3' }, cat);
  await ok('/api/vote-stop', {});
  await ok('/api/request-mark', { id: r2, mark: 'played' });
  await ok('/api/now-playing', { title: 'Song', artist: 'Band' });
  await ok('/api/vdj-search', { id: r1 });
  await ok('/api/couple/add', { list: 'must', title: 'First dance', artist: 'Duo' });
  await ok('/api/couple/add', { list: 'ban', title: 'Never' });
  const must = (await call(base, 'GET', '/api/state')).json.couple.must[0].id;
  await ok('/api/couple/mark', { id: must, added: true });
  await ok('/api/booth-post', { name: 'DJ Max', text: 'Welcome' });
  for (const body of [{ action: 'add-word', word: 'darn' }, { action: 'word-off', word: 'darn', off: true }, { action: 'rules-set', lines: [{ text: 'Be kind' }] },
    { action: 'stars', on: true }, { action: 'look', word: 'fire' }, { action: 'req-lock', on: true }, { action: 'hold' }]) {
    await ok('/api/night', body);
  }
  await ok('/api/next', {});
  await ok('/api/skip', {});
  await ok('/api/tv-profiles', { name: 'Club' });
  await ok('/api/guest-bg-looks', { apply: 'neon' });
  await ok('/api/client-block', { voter: cat });
  await ok('/api/block', { id: p2 });
  await ok('/api/unblock', { id: bob });
  await ok('/api/drop', { id: r2 });
  await ok('/api/clear', {});
  return { ann, bob, cat };
}

test('a restart gives back the very night the routes made, from the journal and from rewritten snapshots', async (t) => {
  for (const [label, opts] of [['journal only', {}], ['snapshot rewritten whenever the journal outgrows it', { compactMinBytes: 1 }]]) {
    await t.test(label, async (t) => {
      const box = await openWall(t, opts);
      await busyNight(box.first.base);
      await box.first.store.flush();
      const before = night(box.first);
      const w = await box.restart();
      const after = night(w);
      for (const k of Object.keys(before)) assert.deepEqual(after[k], before[k], k);
      assert.deepEqual(after, before);
      assert.ok(files(box.dataDir).some((f) => /^wall-journal-\d+\.jsonl$/.test(f)));
      assert.ok(!files(box.dataDir).some((f) => f.endsWith('.tmp')));
      if (opts.compactMinBytes) assert.ok(box.first.store.stats.compactions > 2, `the snapshot was rewritten in the background (${box.first.store.stats.compactions})`);
    });
  }
});

test('a torn last journal record is ignored; everything before it is kept', async (t) => {
  const box = await openWall(t);
  const gid = (await call(box.first.base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
  const ids = [];
  for (const text of ['one', 'two']) ids.push((await call(box.first.base, 'POST', '/api/guest/post', { text }, as(gid))).json.id);
  await box.first.close();
  const journal = files(box.dataDir).find((f) => f.startsWith('wall-journal-'));
  fs.appendFileSync(path.join(box.dataDir, journal), '0123456789ab {"at":1,"r":[["posts\\tpzz",{"id":"pzz"');
  let w = await box.restart();
  assert.deepEqual((await call(w.base, 'GET', '/api/state')).json.pending.map((p) => p.id).sort(), ids.sort());
  const three = await call(w.base, 'POST', '/api/guest/post', { text: 'three' }, as(gid));
  assert.equal(three.status, 200);
  w = await box.restart();
  assert.equal((await call(w.base, 'GET', '/api/state')).json.pending.length, 3);
});

test('a state file from before the journal loads, ballots and all, and moves onto the journal', async (t) => {
  const dataDir = tempDir();
  const now = Date.now();
  const post = (id, status) => ({ id, gid: 'g1', kind: 'shoutout', name: 'Ann', text: `text ${id}`, photo: '', color: '', amount: '', status,
    createdAt: now, lastAt: now, shownAt: status === 'shown' ? now : 0, inFeed: status === 'shown', reactions: {}, reactors: {}, reactTimes: [], hot: false });
  fs.writeFileSync(path.join(dataDir, 'wall-state.json'), JSON.stringify({
    v: 1, nextId: 40, venuePin: '123456', settings: { hotNeed: 12 },
    guests: { g1: { gid: 'g1', name: 'Ann', color: '', venue: false, createdAt: now, lastAt: now, addr: '10.0.0.2', posts: 2, votes: 1 } },
    posts: [post('p1', 'pending'), post('p2', 'shown')], requests: [], blocked: {},
    vote: { id: 'v3', title: 'Best', photo: '', options: [{ id: 'o1', label: 'Red', votes: 1, color: '255,122,24' }, { id: 'o2', label: 'Blue', votes: 0, color: '168,85,247' }],
      startedAt: now, endsAt: now + 600_000, closedAt: 0, voters: { g1: 'o1' } },
  }));
  const box = await openWall(t, { dataDir });
  const s = (await call(box.first.base, 'GET', '/api/state')).json;
  assert.deepEqual([s.venuePin, s.settings.hotNeed, s.pending.map((p) => p.id), s.feed.map((p) => p.id), s.voteSummary], ['123456', 12, ['p1'], ['p2'], 'Red 1 · Blue 0']);
  assert.equal((await call(box.first.base, 'POST', '/api/guest/vote', { option: 'o2' }, as('g1'))).status, 409, 'the ballot came along');
  assert.equal(JSON.parse(fs.readFileSync(path.join(dataDir, 'wall-state.json'), 'utf8')).journalGen > 0, true);
  const w = await box.restart();
  assert.equal((await call(w.base, 'POST', '/api/guest/vote', { option: 'o2' }, as('g1'))).status, 409);
});

test('one more post writes a few KB however long the night is', async (t) => {
  const dataDir = tempDir();
  const now = Date.now();
  const posts = Array.from({ length: 5000 }, (_, i) => ({ id: `p${i.toString(36)}x`, gid: 'g1', kind: 'shoutout', name: 'Ann', text: 'x'.repeat(150),
    photo: '', color: '', amount: '', status: i % 2 ? 'shown' : 'pending', createdAt: now, lastAt: now, shownAt: now, inFeed: false,
    reactions: {}, reactors: {}, reactTimes: [], hot: false }));
  fs.writeFileSync(path.join(dataDir, 'wall-state.json'), JSON.stringify({ v: 1, nextId: 9000, posts }));
  const box = await openWall(t, { dataDir });
  const gid = (await call(box.first.base, 'POST', '/api/guest/join', { name: 'Bea' })).json.gid;
  const snapshotBefore = fs.statSync(path.join(dataDir, 'wall-state.json')).size;
  const before = journalBytes(dataDir);
  for (let i = 0; i < 5; i++) assert.equal((await call(box.first.base, 'POST', '/api/guest/post', { text: 'y'.repeat(150), cid: `cid-${i}` }, as(gid))).status, 200);
  const perPost = (journalBytes(dataDir) - before) / 5;
  assert.ok(perPost < 4096, `${perPost} bytes per post`);
  assert.ok(snapshotBefore > 1_000_000);
  assert.equal(fs.statSync(path.join(dataDir, 'wall-state.json')).size, snapshotBefore, 'the snapshot was not rewritten for a post');
  // The snapshot written at start (in pieces, a night this size takes several) reads back whole.
  const snap = JSON.parse(fs.readFileSync(path.join(dataDir, 'wall-state.json'), 'utf8'));
  assert.deepEqual(snap.posts.map((p) => p.id), posts.map((p) => p.id));
  assert.deepEqual(snap.posts[4999], posts[4999]);
  const w = await box.restart();
  assert.equal(w.wall.posts.size, 5005);
});

test('posts sent together share journal lines, and each is in the journal when its reply comes', async (t) => {
  const box = await openWall(t);
  const { base } = box.first;
  const gids = [];
  for (let i = 0; i < 6; i++) gids.push((await call(base, 'POST', '/api/guest/join', { name: `G${i}` })).json.gid);
  const journal = () => files(box.dataDir).filter((f) => f.startsWith('wall-journal-')).map((f) => fs.readFileSync(path.join(box.dataDir, f), 'utf8')).join('');
  const linesBefore = journal().split('\n').length;
  const late = [];
  await Promise.all(Array.from({ length: 30 }, async (_, i) => {
    const r = await call(base, 'POST', '/api/guest/post', { text: `burst ${i}`, cid: `b${i}` }, as(gids[i % gids.length]));
    assert.equal(r.status, 200, r.text);
    if (!journal().includes(`"posts\\t${r.json.id}"`)) late.push(r.json.id);
  }));
  assert.deepEqual(late, [], 'answered before its line was written');
  const lines = journal().split('\n').length - linesBefore;
  assert.ok(lines < 30, `${lines} lines for 30 posts`);
});

test('a save that fails changes nothing, says so, and leaves no files behind', async (t) => {
  let failing = false;
  // a disk that fills up halfway through a line
  const storeIo = {
    async write(fh, buf) {
      if (!failing) return fh.write(buf);
      await fh.write(buf.subarray(0, buf.length >> 1));
      throw Object.assign(new Error('no space left on device'), { code: 'ENOSPC' });
    },
  };
  const box = await openWall(t, { storeIo });
  const base = box.first.base;
  const gid = (await call(base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
  const shown = (await call(base, 'POST', '/api/guest/post', { text: 'kept' }, as(gid))).json.id;
  await call(base, 'POST', '/api/show', { id: shown });
  const cases = [
    ['booth shout-out', '/api/booth-post', { text: 'DJ says hi' }],
    ['join', '/api/guest/join', { name: 'Bob' }],
    ['settings', '/api/settings', { hotNeed: 20 }],
    ['guest post', '/api/guest/post', { text: 'lost', cid: 'again' }, as(gid)],
    ['word list', '/api/night', { action: 'add-word', word: 'darn' }],
    ['vote', '/api/vote-start', { title: 'Best', options: ['A', 'B'], duration: 60 }],
    ['profile', '/api/tv-profiles', { name: 'Club' }],
  ];
  for (const [label, p, body, headers] of cases) {
    const before = night(box.first);
    const display = (await call(base, 'GET', '/api/display')).text;
    failing = true;
    const r = await call(base, 'POST', p, body, headers);
    failing = false;
    assert.deepEqual([r.status, r.json.error], [503, SAVE_FAILED], label);
    assert.deepEqual(night(box.first), before, `${label}: nothing changed`);
    assert.equal((await call(base, 'GET', '/api/display')).text, display, `${label}: the TV shows nothing new`);
  }
  // the disk works again: the retry of the post is a new post, not the failed one answered again
  const retry = await call(base, 'POST', '/api/guest/post', { text: 'lost', cid: 'again' }, as(gid));
  assert.equal(retry.status, 200);
  const w = await box.restart();
  const s = (await call(w.base, 'GET', '/api/state')).json;
  assert.deepEqual(s.feed.map((p) => p.text), ['kept']);
  assert.deepEqual(s.pending.map((p) => p.text), ['lost']);
  assert.deepEqual([s.clients.length, s.settings.hotNeed, s.night.words, s.voteActive, s.feed.length], [1, 8, [], false, 1]);
  assert.deepEqual((await call(w.base, 'GET', '/api/tv-profiles')).json.profiles, []);
  assert.ok(!files(box.dataDir).some((f) => f.endsWith('.tmp')));
});

test('a catalog save that fails puts the catalog back and leaves no temporary file', async (t) => {
  const box = await openWall(t);
  const base = box.first.base;
  assert.equal((await call(base, 'POST', '/api/twitch-catalog-mark', { title: 'Song', artist: 'Band', status: 'allowed' })).status, 200);
  fs.rmSync(path.join(box.dataDir, 'wall-catalog.json'));
  fs.mkdirSync(path.join(box.dataDir, 'wall-catalog.json')); // the rename over it fails
  const r = await call(base, 'POST', '/api/twitch-catalog-mark', { title: 'Other', artist: 'Band', status: 'restricted' });
  assert.deepEqual([r.status, r.json.error], [503, SAVE_FAILED]);
  const songs = (await call(base, 'GET', '/api/twitch-search?q=band')).json.songs;
  assert.deepEqual(songs.map((x) => `${x.title} ${x.status}`), ['Song Allowed']);
  assert.ok(!files(box.dataDir).some((f) => f.endsWith('.tmp')));
});

test('temporary files of saves cut short by a kill are removed at start', async (t) => {
  const dataDir = tempDir();
  fs.mkdirSync(path.join(dataDir, 'uploads'));
  fs.writeFileSync(path.join(dataDir, '.wall-state.json.4242.0badcafe.tmp'), 'half a file');
  fs.writeFileSync(path.join(dataDir, 'uploads', '.pAbc.jpg.4242.12345678.tmp'), 'half a photo');
  fs.writeFileSync(path.join(dataDir, 'notes.tmp'), 'not ours');
  const box = await openWall(t, { dataDir });
  assert.deepEqual(files(dataDir).filter((f) => f.endsWith('.tmp')), ['notes.tmp']);
  assert.deepEqual(files(path.join(dataDir, 'uploads')), []);
  assert.equal((await call(box.first.base, 'GET', '/api/state')).status, 200);
});

test('a saved night with records of the wrong shape starts with what is sound, keeps the file aside and logs it', async (t) => {
  const now = Date.now();
  const good = { id: 'p1', gid: 'g1', kind: 'shoutout', name: 'Ann', text: 'sound', photo: '', color: '', amount: '', status: 'shown',
    createdAt: now, lastAt: now, shownAt: now, inFeed: true, reactions: {}, reactors: {}, reactTimes: [], hot: false };
  const cases = [
    ['a null post', { posts: [null, good] }, ['sound']],
    ['posts not a list', { posts: 5 }, []],
    ['odd post fields', { posts: [{ ...good, reactions: 5, reactTimes: null, text: 7, inFeed: 'x' }] }, ['']],
    ['a vote with odd options', { posts: [good], vote: { id: 'v1', title: 3, options: 5, startedAt: now, endsAt: now + 60_000, voters: 7 } }, ['sound']],
    ['odd vote bars', { posts: [good], vote: { id: 'v1', options: [{ id: 'o1', label: 4, votes: 'x' }, 9], startedAt: now, endsAt: now + 60_000, voters: { g1: 3 } } }, ['sound']],
    ['an odd featured queue', { posts: [good], featured: { queue: [5, null, 'p1'], current: 7, since: 'x' } }, ['sound']],
    ['odd words and rules', { posts: [good], night: { words: [5, { w: 3 }, { w: 'darn', off: false }], rules: 'x', tv: 'yes' } }, ['sound']],
    ['odd guests', { posts: [good], guests: { g1: null, g2: { name: 5, cids: 'x' }, g3: 4 }, blocked: { g2: 'x' } }, ['sound']],
    ['odd lists of the booth', { posts: [good], couple: { must: [1, null], ban: 3 }, profiles: [{ id: 5 }], album: 'x', decks: 3, nowPlaying: 2, requests: [{ id: 'r1', askers: 3, count: 'x' }] }, ['sound']],
  ];
  for (const [label, state, feed] of cases) {
    await t.test(label, async (t) => {
      const dataDir = tempDir();
      const text = JSON.stringify({ v: 1, savedAt: now, ...state });
      fs.writeFileSync(path.join(dataDir, 'wall-state.json'), text);
      const box = await openWall(t, { dataDir });
      const base = box.first.base;
      assert.equal((await call(base, 'GET', '/api/display')).status, 200);
      const s = await call(base, 'GET', '/api/state');
      assert.equal(s.status, 200);
      assert.deepEqual(s.json.feed.map((p) => p.text), feed);
      assert.equal((await call(base, 'GET', '/api/guest/state')).status, 200);
      assert.ok(box.lines.some((l) => l.includes('had faults')), box.lines.join('\n'));
      const aside = files(dataDir).filter((f) => f.startsWith('wall-state.json.broken-'));
      assert.equal(aside.length, 1);
      assert.equal(fs.readFileSync(path.join(dataDir, aside[0]), 'utf8'), text);
    });
  }
  await t.test('a catalog that is not a list', async (t) => {
    const dataDir = tempDir();
    fs.writeFileSync(path.join(dataDir, 'wall-catalog.json'), '{"catalog":3,"marks":[null,{"title":"Song","artist":"Band","status":"allowed"}],"restricted":7}');
    const box = await openWall(t, { dataDir });
    const songs = (await call(box.first.base, 'GET', '/api/twitch-search?q=band')).json.songs;
    assert.deepEqual(songs.map((x) => x.status), ['Allowed']);
    assert.ok(files(dataDir).some((f) => f.startsWith('wall-catalog.json.broken-')));
  });
});

test('a new night starts after six quiet hours; a restart within the night keeps everything', async (t) => {
  let clock = Date.parse('2026-06-05T21:00:00Z');
  const box = await openWall(t, { now: () => clock });
  let base = box.first.base;
  const ok = async (p, body, gid) => assert.equal((await call(base, 'POST', p, body, gid ? as(gid) : {})).status, 200, p);
  await ok('/api/settings', { autoApprove: false, hotNeed: 11, allowPhotos: true });
  const ann = (await call(base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
  const bob = (await call(base, 'POST', '/api/guest/join', { name: 'Bob' })).json.gid;
  const shown = (await call(base, 'POST', '/api/guest/post', { text: 'shown', photo: dataUrl(makePng(8, 8)) }, as(ann))).json.id;
  await ok('/api/show', { id: shown });
  await ok('/api/guest/post', { text: 'waiting' }, ann);
  await ok('/api/guest/request', { title: 'Song' }, ann);
  await ok('/api/vote-start', { title: 'Best', options: ['A', 'B'], duration: 86400 });
  await ok('/api/tv-profiles', { name: 'Club' });
  await ok('/api/client-block', { voter: bob });

  const counts = (s) => [s.feed.length, s.pending.length, s.requests.length, s.voteActive, s.clients.length];
  clock += NIGHT_GAP_MS - 60_000; // a restart within the night
  let w = await box.restart();
  base = w.base;
  assert.deepEqual(counts((await call(base, 'GET', '/api/state')).json), [1, 1, 1, true, 2]);
  clock += 60 * 60_000;
  await ok('/api/guest/react', { emoji: '🔥', id: shown }, ann); // the last change of the night

  clock += NIGHT_GAP_MS + 60_000;
  w = await box.restart();
  base = w.base;
  const s = (await call(base, 'GET', '/api/state')).json;
  assert.deepEqual(counts(s), [0, 0, 0, false, 1], 'only the blocked guest stays');
  assert.deepEqual([s.settings.hotNeed, s.settings.allowPhotos], [11, true]);
  assert.deepEqual(s.blocked.map((b) => b.id), [bob]);
  assert.deepEqual(s.rejected, []);
  assert.deepEqual((await call(base, 'GET', '/api/tv-profiles')).json.profiles.map((p) => p.name), ['Club']);
  assert.equal(w.wall.album.length, 1, 'the album copy is still known, so clear-media can remove it');
  assert.equal(w.wall.featuredPost(), undefined);
  const d = JSON.parse((await call(base, 'GET', '/api/display')).text);
  assert.deepEqual([d.featuredId, d.feedPacked, d.voteActive], ['', '', false]);
  assert.equal((await call(base, 'POST', '/api/guest/post', { text: 'hi' }, as(bob))).status, 403, 'still blocked');
  assert.equal((await call(base, 'POST', '/api/guest/post', { text: 'hi' }, as(ann))).status, 401, 'joins again');
  assert.deepEqual(fs.readdirSync(path.join(box.dataDir, 'uploads')), [], 'last night\'s photos are gone');
  // nothing replays from before on a quiet wall
  clock += 60_000;
  assert.equal(JSON.parse((await call(base, 'GET', '/api/display')).text).featuredId, '');
});

test('a kill while the snapshot is rewritten in the background loses no answered post', { timeout: 300_000 }, async (t) => {
  const dataDir = tempDir();
  t.after(() => fs.rmSync(dataDir, { recursive: true, force: true }));
  const serverUrl = new URL('../server/server.js', import.meta.url).href;
  // a wall that rewrites its snapshot whenever the journal outgrows it, so kills land inside rewrites
  const script = `import { startWall } from ${JSON.stringify(serverUrl)};
    const w = await startWall({ dataDir: process.argv[1], port: 0, host: '127.0.0.1', log: () => {}, compactMinBytes: 1 });
    console.log(w.port);`;
  const { spawn } = await import('node:child_process');
  const answered = new Set();
  let gid = null;
  for (let round = 0; round < 3; round++) {
    const child = spawn(process.execPath, ['--input-type=module', '-e', script, dataDir], { stdio: ['ignore', 'pipe', 'inherit'] });
    const exited = new Promise((r) => child.once('exit', r));
    const port = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(Number(String(d).trim()))));
    const base = `http://127.0.0.1:${port}`;
    if (!gid) gid = (await call(base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
    await call(base, 'POST', '/api/settings', { autoApprove: round % 2 === 0 });
    let stop = false;
    const writers = Array.from({ length: 8 }, async (_, k) => {
      for (let i = 0; !stop; i++) {
        const r = await call(base, 'POST', '/api/booth-post', { text: `r${round} w${k} n${i}` }).catch(() => null);
        if (r?.status === 200) answered.add(r.json.id);
      }
    });
    await new Promise((r) => setTimeout(r, 300 + round * 150));
    child.kill('SIGKILL');
    stop = true;
    await Promise.all(writers);
    await exited;
  }
  const w = await startWall({ dataDir, port: 0, host: '127.0.0.1', log: () => {} });
  t.after(() => w.close());
  const missing = [...answered].filter((id) => !w.wall.posts.has(id));
  assert.ok(answered.size > 20, `${answered.size} answered`);
  assert.deepEqual(missing, []);
  assert.ok(!files(dataDir).some((f) => f.endsWith('.tmp')));
});

test('a games record given as text is saved as it is and comes back after a restart', async (t) => {
  // A games module that keeps its saved record as text: the store takes the text and never asks for a copy.
  const textGames = (ctx) => {
    let record = ctx.saved ?? { v: 1, count: 0, game: null };
    let text = JSON.stringify(record);
    return {
      stateKeys: () => ({ gameActive: false, gameStatus: '', game: {} }),
      displayKeys: () => ({ keys: {}, until: Infinity }),
      rev: () => record.count,
      onMusicVerify() {}, onMeter() {}, onVdjAck() {},
      snapshot: () => { throw new Error('the store asked for a copy'); },
      snapshotText: () => text,
      async start() {
        record = { ...record, count: record.count + 1, game: { kind: 'tap', title: 'Täp "1"' } };
        text = JSON.stringify(record);
        await ctx.commit();
        return { ok: true };
      },
      saved: () => record,
    };
  };
  const box = await openWall(t, { createGames: textGames });
  assert.equal((await call(box.first.base, 'POST', '/api/game-start', { kind: 'tap' })).status, 200);
  const w = await box.restart();
  assert.deepEqual(w.games.saved(), { v: 1, count: 1, game: { kind: 'tap', title: 'Täp "1"' } });
});
