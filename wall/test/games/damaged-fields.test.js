// A saved game whose fields are damaged (a prize list that is null, a race length that is text, a claim of a
// prize the game does not have, a step no game has) is mended when the wall starts, field by field (the
// start key's default, with a log line), or dropped with a log line. What is loaded never answers 500 later
// and never shows NaN or "undefined" on the TV, the booth or a phone.
import test from 'node:test';
import assert from 'node:assert/strict';
import { MODULES } from '../../server/games/index.js';
import { makeGames, startBody } from './fixture.js';
import { fillQuiz, boothPlan } from './quiz-fixture.js';
import { placeDataDir } from './place-fixture.js';
import { savedWithList } from './musicbingo-fixture.js';
import { tempDir } from '../helpers.js';

const NAMES = { ann: 'Ann', bob: 'Bob' };
const SHOWN_FAULT = /NaN|undefined|\[object /;
let placeDir = '';

/** A game of `kind` with Ann and Bob joined, played to `stage`: 'lobby', 'play' (begun) or 'late' (a claim waits, the race is run, a box is picked). */
async function played(kind, stage) {
  let h;
  if (kind === 'quiz') {
    h = makeGames({ names: NAMES, dataDir: tempDir('tavro-quiz-') });
    await fillQuiz(h.act, { rounds: 1, amount: 2 });
    await h.start(startBody('quiz', { amount: 2, rounds: 1, roundPlan: boothPlan([[0, '']], 2).roundPlan, lobbyMin: 1 }));
  } else if (kind === 'place') {
    placeDir ||= placeDataDir().dir;
    h = makeGames({ names: NAMES, dataDir: placeDir });
    await h.start(startBody('place', { rounds: 3, lobbyMin: 1 }));
  } else {
    h = makeGames({ names: NAMES, saved: kind === 'musicbingo' ? savedWithList(20) : null });
    await h.start(startBody(kind, { lobbyMin: 1, freeSingles: 1 }));
  }
  assert.equal(h.state().game.kind, kind);
  await h.guest('ann', 'join');
  await h.guest('bob', 'join');
  if (stage !== 'lobby') {
    await h.act('begin');
    h.tick(3000);
    h.state();
    if (kind === 'boxes') await h.guest('ann', 'code', { code: h.state().game.box.code });
  }
  if (stage === 'late') {
    if (kind === 'bingo') assert.equal((await h.act('manual-claim')).ok, true);
    else if (kind === 'boxes') { await h.guest('ann', 'pick', { n: 1 }); await h.act('box-continue'); } else { h.tick(100_000); h.state(); }
  }
  const snap = h.games.snapshot();
  if (stage === 'late' && kind === 'musicbingo') {
    // a paper claim waits (as manual-claim files it while a song plays)
    snap.game.phase = 'paused';
    snap.game.s.claims = [{ voter: 'paper', kind: snap.game.cfg.stages[0], name: 'Paper ticket', card: '', checked: false, at: h.clock.t }];
  }
  return { snap, t: h.clock.t };
}

/** A wall restarted on a damaged record; `use` plays it: every booth and guest action, then time passing. */
function restarted(kind, saved, t) {
  return makeGames({ saved, t, names: NAMES, dataDir: kind === 'place' ? placeDir : '/nonexistent' });
}

/** Faults seen while playing a restarted game: 500s, and NaN or "undefined" on the TV, the booth or a phone. */
async function faultsOf(m, h) {
  const faults = [];
  const look = (when) => {
    const seen = JSON.stringify([h.display(), h.state().gameStatus, h.state().game, h.view('ann'), h.view('bob')]);
    const bad = SHOWN_FAULT.exec(seen);
    if (bad) faults.push(`${when}: ${seen.slice(Math.max(0, bad.index - 50), bad.index + 20)}`);
  };
  look('loaded');
  const actions = new Set(['confirm-claim', 'false-claim', ...Object.keys(m.actions ?? {}).filter((a) => !/pdf|list|quiz-own|place-build/.test(a)), 'begin', 'next', 'pause', 'resume']);
  for (const action of actions) {
    for (const voter of ['ann', 'paper', '']) {
      const r = await h.games.action({ action, voter, claimKind: 'line', n: 1, code: '12345', offer: '£1', horse: 1 }, { booth: true });
      if (r.httpStatus >= 500) faults.push(`booth ${action}: ${r.httpStatus}`);
    }
  }
  for (const action of Object.keys(m.guestActions ?? {})) {
    for (const gid of ['ann', 'bob']) {
      const r = await h.games.guestAction(gid, { action, horse: 1, n: 1, key: 'A', dir: 'up', code: '12345', lat: 1, lon: 1, card: 'x' }, h.clock.t);
      if (r.httpStatus >= 500) faults.push(`guest ${action}: ${r.httpStatus}`);
    }
  }
  look('after the actions');
  for (let i = 0; i < 5; i += 1) { h.tick(40_000); look(`${(i + 1) * 40} s on`); }
  const ended = h.rec.log.find((l) => /could not go on|failed:/.test(l));
  if (ended) faults.push(`log: ${ended.split('\n')[0]}`);
  const end = await h.games.action({ action: 'end' }, { booth: true });
  if (end.httpStatus >= 500) faults.push(`end: ${end.httpStatus}`);
  return faults;
}

// [label, kind, stage, damage(game record), what must hold after the restart (h, log lines)]
const FOUND = [
  ['bingo prizes that are null', 'bingo', 'late', (g) => { g.cfg.prizes = null; }, async (h) => {
    assert.deepEqual(await h.act('confirm-claim', { voter: 'paper', claimKind: 'line' }), { ok: true });
    assert.equal(h.state().game.phase, 'play', 'the next prize opens');
  }],
  ['a race length that is text', 'horserace', 'play', (g) => { g.cfg.raceSec = 'x'; }, async (h) => {
    h.tick(45_000);
    assert.equal(h.display().gamePhase, 'race');
    assert.doesNotMatch(h.display().gamePacked, /NaN/);
    h.tick(18_000);
    assert.equal(h.display().gamePhase, 'results', 'the race ends after the default 16 s');
  }],
  ['a claim of a prize the game does not have', 'bingo', 'late', (g) => { g.s.claims[0].kind = 'zzz'; }, async (h) => {
    assert.doesNotMatch(h.state().gameStatus, /undefined/);
    assert.deepEqual(h.state().game.claimsWaiting, []);
  }],
  ['a finish order naming a lane no runner has', 'horserace', 'late', (g) => { g.s.order = [99]; }, null],
  ['a box game in a step no game has', 'boxes', 'play', (g) => { g.phase = 'zzz'; }, null],
  ['a quiz question past the round', 'quiz', 'play', (g) => { g.s.q = 99; }, null],
  ['a place round past the last', 'place', 'play', (g) => { g.s.round = 99; }, null],
  ['a wheel spin length that is an object', 'wheel', 'play', (g) => { g.cfg.spinMs = {}; }, async (h) => {
    assert.deepEqual(await h.act('spin'), { ok: true });
    assert.doesNotMatch(h.display().gamePacked, /object/);
  }],
];

test('the damaged saved games found in play are mended or dropped, with a log line', async () => {
  for (const [label, kind, stage, damage, after] of FOUND) {
    const { snap, t } = await played(kind, stage);
    damage(snap.game);
    const h = restarted(kind, snap, t);
    assert.ok(h.rec.log.some((l) => /damaged|could not be read|unknown/.test(l)), `${label}: a log line says so (${h.rec.log})`);
    assert.equal(h.state().gameActive, !!after, `${label}: the game ${after ? 'is mended' : 'is dropped'}`);
    if (after) await after(h);
    assert.deepEqual(await faultsOf(MODULES.find((m) => m.kind === kind), h), [], label);
  }
});

test('no damaged field of any game answers 500 or shows NaN afterwards', async () => {
  const DAMAGES = [null, 'zzz', -1, 1e12, {}, []];
  for (const m of MODULES) {
    for (const stage of ['lobby', 'play', 'late']) {
      const { snap, t } = await played(m.kind, stage);
      const g = snap.game;
      // every field a game reads: its step, its start keys, its state, and one level into each
      const paths = [['phase'], ...Object.keys(g.cfg).map((k) => ['cfg', k]), ...Object.keys(g.s).map((k) => ['s', k])];
      for (const [top, obj] of [['cfg', g.cfg], ['s', g.s]]) {
        for (const [k, v] of Object.entries(obj)) {
          if (Array.isArray(v) && v.length) {
            paths.push([top, k, 0]);
            if (v[0] && typeof v[0] === 'object' && !Array.isArray(v[0])) for (const kk of Object.keys(v[0])) paths.push([top, k, 0, kk]);
          } else if (v && typeof v === 'object' && !Array.isArray(v)) {
            for (const kk of Object.keys(v).slice(0, 3)) paths.push([top, k, kk]);
          }
        }
      }
      for (const path of paths) {
        for (const damage of DAMAGES) {
          const saved = structuredClone(snap);
          let at = saved.game;
          for (const k of path.slice(0, -1)) at = at[k];
          at[path.at(-1)] = structuredClone(damage);
          const h = restarted(m.kind, saved, t);
          const label = `${m.kind} (${stage}) ${path.join('.')} = ${JSON.stringify(damage)}`;
          if (!h.state().gameActive) assert.ok(h.rec.log.length > 0, `${label}: a dropped game is logged`);
          if (path[0] === 'phase' && m.phases && !m.phases.includes(damage)) assert.equal(h.state().gameActive, false, `${label}: no game goes on in a step it does not have`);
          const faults = await faultsOf(m, h);
          assert.deepEqual(faults, [], `${label}: ${faults.join(' | ')}`);
        }
      }
    }
  }
});
