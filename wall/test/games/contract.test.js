// Rules every registered game module keeps, checked over all of them: junk bodies change nothing, every
// reply is ok:true or a non-empty error, the display keys are flat scalars, a snapshot restores the same
// game, and the framework's state keys are always there.
import test from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { MODULES, RUNNING } from '../../server/games/index.js';
import { makeGames, startBody, parsePacked } from './fixture.js';
import { fillQuiz } from './quiz-fixture.js';
import { placeDataDir } from './place-fixture.js';
import { savedWithList } from './musicbingo-fixture.js';

// Kinds whose start needs content made first: the quiz its own list, music bingo a built song list.
const PREPARE = { quiz: (h) => fillQuiz((action, body) => h.act(action, body)) };
const READY = { musicbingo: () => savedWithList() };

const JUNK = [
  {}, { n: 'x' }, { n: -1 }, { n: 1e9 }, { voter: 42 }, { voter: 'nobody' }, { horse: -3 }, { horse: '2' }, { offer: 5 },
  { offer: '\t\n' }, { code: 12345 }, { code: '1234' }, { teamId: {} }, { name: ['x'] }, { spinMs: 'fast' }, { showCalled: 'maybe' },
];
const GENERIC = ['', 'nope', 'begin', 'next', 'kick-player', 'assign-team', 'unassign-team', 'rename-team', 'delete-team'];

function replyShape(r, what) {
  assert.ok(r && typeof r === 'object', `${what}: a reply object`);
  assert.ok(r.ok === true || (typeof r.error === 'string' && r.error.length > 0), `${what}: ok or an error (${JSON.stringify(r)})`);
}

function checkDisplay(h, what) {
  const { keys, until } = h.games.displayKeys(h.clock.t);
  assert.equal(Object.keys(keys)[0], 'gameActive', `${what}: gameActive comes first`);
  for (const [k, v] of Object.entries(keys)) assert.ok(['string', 'number', 'boolean'].includes(typeof v), `${what}: ${k} is a scalar`);
  assert.equal(typeof until, 'number');
  const lines = (keys.gamePacked ?? '').split('\n');
  assert.ok(lines.every((l) => l && !l.includes('\r') && /^[A-Z]+(\t|$)/.test(l)), `${what}: packed lines are tagged`);
  assert.ok(lines.some((l) => l.startsWith('UI\t')), `${what}: UI words are sent`);
}

function checkState(h, what) {
  const s = h.state();
  assert.equal(typeof s.gameStatus, 'string');
  assert.ok(s.game && typeof s.game === 'object' && typeof s.game.kind === 'string');
  assert.equal(/PAUSED|CLAIM/.test(s.gameStatus), s.game.paused === true, `${what}: the booth's signal words only when they apply`);
}

for (const m of MODULES) {
  test(`contract: ${m.kind}`, async () => {
    // the place game's photos are built before a game; every other kind gets a folder of its own
    const dataDir = m.kind === 'place' ? placeDataDir().dir : fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-contract-'));
    const h = makeGames({ names: { a: 'Ann', b: 'Bob' }, dataDir, saved: READY[m.kind]?.() ?? null });
    checkDisplay(h, 'no game');
    checkState(h, 'no game');
    assert.deepEqual(h.games.guestView('a', h.clock.t), { ok: true, game: null });
    replyShape(await h.guest('a', 'join'), 'guest action with no game');

    for (const bad of [null, [], 'x', 7]) replyShape((await h.games.start(bad)).reply ?? await h.games.start(bad), 'bad start');
    assert.equal(h.state().gameActive, false);
    await PREPARE[m.kind]?.(h);
    assert.deepEqual(await h.start(startBody(m.kind, m.kind === 'quiz' ? { amount: 5 } : {})), { ok: true });
    const started = JSON.stringify(h.games.snapshot());
    assert.equal((await h.start(startBody(m.kind))).error, RUNNING);
    assert.equal(JSON.stringify(h.games.snapshot()), started, 'a second start changes nothing');

    const actions = [...GENERIC, ...Object.keys(m.actions ?? {})];
    const guestActions = ['', 'join', ...Object.keys(m.guestActions ?? {})];
    // walk the game through time, hitting it with junk at every step
    for (let step = 0; step < 8; step += 1) {
      for (const action of actions) {
        for (const body of JUNK) {
          h.state(); // deadlines due now run first
          const before = JSON.stringify(h.games.snapshot());
          const r = await h.act(action, body);
          replyShape(r, `${m.kind} ${action} ${JSON.stringify(body)}`);
          if (!r.ok) assert.equal(JSON.stringify(h.games.snapshot()), before, `${m.kind} ${action}: a refusal changes nothing`);
        }
      }
      for (const action of guestActions) {
        for (const body of JUNK) {
          h.state();
          const before = JSON.stringify(h.games.snapshot());
          const r = await h.guest('b', action, body);
          replyShape(r, `${m.kind} guest ${action}`);
          if (!r.ok && action !== 'code') assert.equal(JSON.stringify(h.games.snapshot()), before, `${m.kind} guest ${action}: a refusal changes nothing`);
          replyShape(await h.games.guestAction('', { action, ...body }, h.clock.t).then((x) => x.reply ?? x), 'not joined');
        }
      }
      checkDisplay(h, `${m.kind} step ${step}`);
      checkState(h, `${m.kind} step ${step}`);
      if (!h.state().gameActive) break; // a kind that ends by itself (bingo after its results) reached its end
      const v = h.view('a');
      assert.equal(v.kind, m.kind);
      assert.equal(typeof v.rev, 'number');

      // a restart here gives the same game
      const again = h.restart();
      assert.deepEqual(again.state(), h.state(), 'state after a restart');
      assert.deepEqual(again.display(), h.display(), 'display after a restart');
      h.tick(step === 3 ? 3_600_000 : 20_000);
    }
    if (!h.state().gameActive) await h.start(startBody(m.kind));
    const step = h.state().game.step;
    assert.equal(parsePacked(h.display().gamePacked).STEP, undefined, 'a running game names no paused step');
    await h.act('pause');
    checkState(h, 'paused');
    assert.equal(h.display().gamePhase, 'paused');
    // the TV keeps the screen of the step the game paused in
    assert.deepEqual(parsePacked(h.display().gamePacked).STEP, [[step]], `${m.kind}: the paused step`);
    assert.deepEqual(await h.act('end'), { ok: true });
    if (m.finish && h.state().gameActive) {
      // a kind that shows its score first: End stops the game into "results", a second End ends it
      assert.equal(h.state().game.step, 'results');
      assert.equal(h.state().game.paused, false);
      assert.deepEqual(await h.act('end'), { ok: true });
    }
    assert.equal(h.state().gameActive, false);
    assert.equal((await h.act('end')).error, 'No game is running.');
  });
}

test('contract: UI words follow the wall language, also with no game', () => {
  const h = makeGames({ lang: 'fr' });
  assert.match(h.display().gamePacked, /^UI\tcalled\tAppelés$/m);
  assert.match(makeGames({ lang: 'xx' }).display().gamePacked, /^UI\tpause\tPaused$/m);
});

test('contract: every kind the booth offers has a module; an unknown kind is refused clearly', async () => {
  const booth = ['quiz', 'bingo', 'musicbingo', 'raffle', 'horserace', 'wheel', 'place', 'touch', 'boxes'];
  assert.deepEqual(MODULES.map((m) => m.kind).sort(), [...booth].sort());
  const h = makeGames();
  assert.equal((await h.start(startBody('chess'))).error, 'Unknown game kind.');
  assert.equal(h.state().gameActive, false);
});
