// A damaged saved game never blanks the TV or the booth: each kind's record is checked when the wall starts
// (sound entries kept, an unsound game dropped with a log line), and a game view that throws leaves
// /api/display, /api/state and /api/guest/game answering.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call, joinGuest, as } from '../helpers.js';
import { createGames } from '../../server/games/index.js';
import { makeGames, startBody } from './fixture.js';
import { savedWithList } from './musicbingo-fixture.js';

/** A saved record of a game of `kind` with two players, as a wall would have written it. */
async function savedGame(kind, extra = {}, saved = null) {
  const h = makeGames({ saved: saved ? structuredClone(saved) : null, names: { ann: 'Ann', bob: 'Bob' } });
  assert.equal((await h.start(startBody(kind, extra))).ok, true, kind);
  await h.guest('ann', 'join');
  await h.guest('bob', 'join');
  return h.games.snapshot();
}

async function wallWith(t, saved, opts = {}) {
  const lines = [];
  const w = await startTestWall({ createGames: (ctx) => createGames({ ...ctx, saved, log: (l) => lines.push(l) }, opts) });
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Cat');
  const answers = async () => ({
    display: await call(w.base, 'GET', '/api/display'),
    state: await call(w.base, 'GET', '/api/state'),
    guest: await call(w.base, 'GET', '/api/guest/game', undefined, as(gid)),
  });
  return { w, lines, answers };
}

const CASES = [
  // [label, kind, start keys, damage, the game stays]
  ['a null guest in the roster', 'bingo', { freeSingles: 1 }, (s) => { s.game.roster.push(null); }, true],
  ['a guest without an id', 'horserace', {}, (s) => { s.game.roster.unshift({ name: 'Zed' }); }, true],
  ['a null team', 'bingo', {}, (s) => { s.game.teams = [null, { id: 't1', name: 'Reds' }]; }, true],
  ['boxes that are not boxes', 'boxes', {}, (s) => { s.game.s.boxes = [null, 5]; }, false],
  ['no struck prizes', 'boxes', {}, (s) => { s.game.s.struck = null; }, false],
  ['one guest\'s cards that are not a list', 'bingo', { freeSingles: 1 }, (s) => { s.game.s.cards.ann = 5; }, true],
  ['a card without rows', 'bingo', { freeSingles: 1 }, (s) => { s.game.s.cards.ann[0].rows = null; }, true],
  ['a null claim', 'bingo', { freeSingles: 1 }, (s) => { s.game.s.claims.push(null); }, true],
  ['a bet on half a runner', 'horserace', {}, (s) => { s.game.s.bets.ann = 1.5; }, true],
  ['cards that are not a map', 'bingo', {}, (s) => { s.game.s.cards = [5]; }, false],
  ['called numbers that are not numbers', 'bingo', {}, (s) => { s.game.s.called = [null]; }, false],
  ['race runners with a null', 'horserace', {}, (s) => { s.game.s.runners[1] = null; }, false],
  ['wheel results that are text', 'wheel', {}, (s) => { s.game.s.results = 'x'; }, false],
  ['a raffle without draws', 'raffle', {}, (s) => { s.game.s.drawn = null; }, false],
  ['music bingo without a song order', 'musicbingo', {}, (s) => { s.game.s.order = [null]; }, false, savedWithList(20)],
];

test('a damaged saved game keeps what is sound or is dropped, and every reader still answers', async (t) => {
  for (const [label, kind, extra, damage, stays, shelf] of CASES) {
    const saved = await savedGame(kind, extra, shelf);
    damage(saved);
    const { lines, answers } = await wallWith(t, saved);
    const r = await answers();
    assert.deepEqual([r.display.status, r.state.status, r.guest.status], [200, 200, 200], label);
    assert.equal(JSON.parse(r.display.text).gameActive, stays, `${label}: the game ${stays ? 'stays' : 'is dropped'}`);
    assert.equal(r.state.json.gameActive, stays, label);
    if (stays) assert.ok(r.state.json.game.roster.every((p) => typeof p.voter === 'string' && p.voter), `${label}: sound roster`);
    if (stays && kind === 'bingo' && extra.freeSingles) {
      const tickets = Object.fromEntries(r.state.json.game.roster.map((p) => [p.voter, p.tickets]));
      assert.equal(tickets.bob, 1, `${label}: the other guest's card is kept`);
    }
    assert.ok(lines.some((l) => /damaged|could not/.test(l)), `${label}: a log line says so`);
  }
});

test('a game view that throws leaves the display, the state and the phone view answering', async (t) => {
  const broken = {
    kind: 'wheel', title: 'Broken wheel',
    readStart: () => ({ cfg: {} }),
    begin(g) { g.s = {}; g.phase = 'spin'; },
    onDeadline() {},
    stateKeys() { throw new Error('state'); },
    display() { throw new Error('display'); },
    guestView() { throw new Error('phone'); },
  };
  const { w, lines, answers } = await wallWith(t, null, { modules: [broken] });
  assert.equal((await call(w.base, 'POST', '/api/game-start', { kind: 'wheel' })).json.ok, true);
  for (let i = 0; i < 3; i += 1) {
    const r = await answers();
    assert.deepEqual([r.display.status, r.state.status, r.guest.status], [200, 200, 200]);
    assert.equal(JSON.parse(r.display.text).gameActive, false, 'the TV shows no game card');
    assert.deepEqual([r.state.json.gameActive, r.state.json.game.kind, r.state.json.gameStatus], [true, 'wheel', 'This game cannot be shown. End it.']);
    assert.equal(r.guest.json.game, null);
  }
  assert.equal(lines.filter((l) => /TV view failed/.test(l)).length, 1, 'one log line, not one per poll');
  assert.equal((await call(w.base, 'POST', '/api/game-action', { action: 'end' })).json.ok, true, 'the booth can end it');
  assert.equal((await call(w.base, 'GET', '/api/state')).json.gameActive, false);
});
