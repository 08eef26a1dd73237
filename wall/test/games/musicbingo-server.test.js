// Music bingo through the real wall server on a settable clock. A small stand-in of the plug-in and its
// decks reads /api/display as the plug-in does: it runs each gameVdj job (a load of a file that is not
// there fails), answers musicVerify from the deck it names and acknowledges the jobs; it can also fall
// silent, as decks do when the video effect is off.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, joinGuest, as } from '../helpers.js';
import { startBody, parsePacked, T0 } from './fixture.js';
import { makeLibrary } from './musicbingo-fixture.js';

const lib = makeLibrary();
test.after(() => lib.remove());

/** Split a deck script line at & outside quotes; unquote a path. */
const parts = (line) => {
  const out = [];
  let q = '';
  let cur = '';
  for (const ch of line) {
    if (q) { if (ch === q) q = ''; cur += ch; continue; }
    if (`'"\``.includes(ch)) { q = ch; cur += ch; continue; }
    if (ch === '&') { out.push(cur.trim()); cur = ''; continue; }
    cur += ch;
  }
  return [...out, cur.trim()].filter(Boolean);
};

function standinDecks(w) {
  const decks = { 3: { file: '', playing: false }, 4: { file: '', playing: false } };
  const jobs = [];
  let silent = false;
  let last = '';
  return {
    decks, jobs,
    silence(on) { silent = on; },
    /** Two polls of /api/display (a job queued while a body is built goes out in the next one). */
    async poll() {
      await this.once();
      return this.once();
    },
    /** One poll of /api/display and what the plug-in does with it. */
    async once() {
      const text = (await call(w.base, 'GET', '/api/display')).text;
      if (text === last || silent) { last = text; return JSON.parse(text); }
      last = text;
      const d = JSON.parse(text);
      const lines = (d.gameVdj ?? '').split('\n').filter(Boolean);
      for (const job of lines) {
        jobs.push(job);
        for (const p of parts(job)) {
          const m = /^deck ([34]) (.*)$/.exec(p);
          if (!m) continue;
          const deck = decks[m[1]];
          const load = /^load (['"`])(.*)\1$/.exec(m[2]);
          if (load) {
            const there = fs.existsSync(load[2]) && fs.statSync(load[2]).isFile();
            Object.assign(deck, { file: there ? load[2] : '', playing: false });
          } else if (m[2] === 'play') deck.playing = !!deck.file;
          else if (m[2] === 'stop') deck.playing = false;
        }
      }
      if (lines.length) await call(w.base, 'POST', '/api/vdj-ack', { n: lines.length });
      if (d.musicVerify) {
        const deck = decks[d.musicVerify.deck];
        await call(w.base, 'POST', '/api/music-verify', { id: d.musicVerify.id, ok: !!deck.file, filepath: deck.file, title: deck.file ? path.basename(deck.file) : '' });
      }
      return d;
    },
  };
}

const action = (w, body) => call(w.base, 'POST', '/api/game-action', body).then((r) => r.json);
const state = (w) => call(w.base, 'GET', '/api/state').then((r) => r.json);

test('music bingo server: a recent-plays list checked on the decks, clips played, a line and a full house', async (t) => {
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t });
  t.after(() => w.stop());
  const plug = standinDecks(w);

  // the night so far: 31 songs played (one of them is not in the library, one twice)
  const library = fs.readdirSync(lib.dir).filter((f) => f.endsWith('.flac')).sort();
  const played = library.slice(0, 30).map((f) => { const [artist, title] = f.replace(/\.flac$/, '').split(' - '); return { artist, title }; });
  played.splice(4, 0, { artist: 'Nobody', title: 'Not in the library' }, played[0]);
  for (const p of played) await call(w.base, 'POST', '/api/now-playing', p);
  await call(w.base, 'POST', '/api/now-playing', { title: '', artist: '' });

  assert.deepEqual(await action(w, { action: 'music-playlist-build', type: 'recent', songCount: 30 }), { ok: true, count: 30 });
  let s = await state(w);
  assert.equal(s.musicPlaylist.status, 'building');
  for (let i = 0; i < 80 && s.musicPlaylist.status === 'building'; i += 1) {
    await plug.poll();
    s = await state(w);
  }
  assert.equal(s.musicPlaylist.status, 'ready');
  assert.equal(s.musicPlaylist.progress.p4, 100);
  assert.deepEqual(s.musicPlaylist.songs.filter((x) => x.missing).map((x) => x.title), ['Not in the library']);
  assert.equal(s.musicPlaylist.error, undefined);

  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', startBody('musicbingo', { lobbyMin: 1, playSec: 8, gapSec: 2, freeSingles: 1, freeStrips: 0, maxLine: 1, maxHouse: 1, autoCall: true }))).json, { ok: true });
  const ann = await joinGuest(w.base, 'Ann');
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'join' }, as(ann))).json.ok, true);
  clock.t += 60_000;
  let d = await plug.poll();
  assert.equal(d.gamePhase, 'play');
  assert.ok(plug.decks[3].playing, 'the first clip plays on deck 3');
  assert.deepEqual(parsePacked(d.gamePacked).CLIPLEFT, [['8']]);

  // clips and gaps run until Ann's automatic claims: a line, then the full house
  for (const stage of ['line', 'house']) {
    for (let i = 0; i < 80; i += 1) {
      s = await state(w);
      if (s.game.claimsWaiting.length) break;
      clock.t += s.game.step === 'play' ? 4000 : 0;
      await plug.poll();
    }
    assert.deepEqual(s.game.claimsWaiting.map((c) => [c.name, c.kind, c.checked]), [['Ann', stage, true]]);
    d = await plug.poll();
    assert.equal(d.gamePhase, 'paused');
    assert.ok(!plug.decks[3].playing && !plug.decks[4].playing, 'the clip stopped for the claim');
    await action(w, { action: 'confirm-claim', voter: ann, claimKind: stage });
    if (stage === 'line') {
      assert.equal((await state(w)).game.musicContinue, true);
      assert.deepEqual(await action(w, { action: 'music-continue' }), { ok: true });
      await plug.poll();
      assert.ok(plug.decks[3].playing || plug.decks[4].playing, 'the claimed song plays again');
    }
  }
  s = await state(w);
  assert.equal(s.game.winHold, true);
  clock.t += 15_000;
  d = await plug.poll();
  assert.equal(d.gamePhase, 'results');
  assert.equal(d.gameHeadline, 'Line · Ann; Full house · Ann');
  await action(w, { action: 'end' });
  await plug.poll();
  assert.equal(plug.jobs.at(-1), 'tavro-video-restore');
  assert.equal((await state(w)).musicPlaylist.status, 'used');

  // decks that never answer: the music check times out and the list says so
  plug.silence(true);
  assert.equal((await action(w, { action: 'music-playlist-verify' })).ok, true);
  await plug.poll();
  clock.t += 9000;
  s = await state(w);
  assert.equal(s.musicPlaylist.error, 'The DJ software did not answer the music check. Turn on the video effect.');
});
