// The touch games as a registered game: a scripted snake through the real wall server on a settable clock
// (intro, taps steering it, held taps, every step moving the revision, steps not saved), End showing the
// score first, and the step timer that moves the board while nobody asks.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { readNight } from '../../server/store/state-store.js';
import { Findings } from '../../server/store/shape.js';
import { startTestWall, call, joinGuest, as } from '../helpers.js';
import { makeGames, startBody, parsePacked, T0 } from './fixture.js';
import { crashableWall } from './crash.js';
import { INTRO_MS, RESULTS_MS, MAX_CATCHUP_STEPS } from '../../server/games/touch/session.js';
import { stepMs, create as snakeBoard } from '../../server/games/touch/snake.js';

const head = (packed) => parsePacked(packed).TBODY[0][0].split(';')[0].split(',').map(Number);

test('touch through the server: intro, the crowd steers the snake step by step, End shows the score', async (t) => {
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t });
  t.after(() => w.stop());
  const display = async () => JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  const view = async (gid) => (await call(w.base, 'GET', '/api/guest/game', undefined, as(gid))).json.game;
  const tap = async (gid, dir, extra = {}) => call(w.base, 'POST', '/api/guest/game', { action: 'tap', dir, ...extra }, as(gid));
  // the game as it stands on disk: the snapshot with its journal replayed
  const saved = () => readNight(w.dataDir, { log: () => {}, found: new Findings() }).state.games.game;

  const ann = await joinGuest(w.base, 'Ann');
  const bob = await joinGuest(w.base, 'Bob');
  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', startBody('touch', { touchGame: 'snake' }))).json, { ok: true });

  let d = await display();
  assert.equal(d.gameKind, 'touch');
  assert.equal(d.gamePhase, 'intro');
  assert.equal(d.gameTitle, 'Snake');
  assert.equal(d.gameRemain, INTRO_MS / 1000);
  assert.equal(parsePacked(d.gamePacked).TMODE[0][0], 'snake');
  const early = await tap(ann, 'up');
  assert.equal(early.status, 409);
  assert.equal(early.json.error, 'The game starts in a moment.');
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'join' }, as(ann))).status, 409, 'touch needs no join');
  let v = await view(ann);
  assert.equal(v.active, true);
  assert.equal(v.phase, 'intro');
  assert.deepEqual(v.dirs, ['up', 'left', 'down', 'right', 'centre']);

  clock.t += INTRO_MS;
  d = await display();
  assert.equal(d.gamePhase, 'play');
  assert.equal(d.gameRemain, 0, 'no countdown while playing an open game');
  const start = head(d.gamePacked);
  v = await view(ann);
  const step = v.step;
  const rev0 = v.rev;
  const fileCounter = saved().s.counter;

  // one vote per guest per step: Ann's second tap waits for the next step; a tap that saw an old step
  // counts in the open one
  assert.deepEqual((await tap(ann, 'down', { step })).json, { ok: true, step, held: false, dir: 'down' });
  assert.deepEqual((await tap(ann, 'left', { step })).json, { ok: true, step: step + 1, held: true, dir: 'left' });
  assert.equal((await tap(bob, 'down', { step: step - 5 })).json.step, step);
  assert.equal((await tap(bob, 'sideways')).status, 400);
  assert.deepEqual(parsePacked((await display()).gamePacked).TVOTES[0].map(Number), [0, 0, 2, 0, 0]);
  v = await view(bob);
  assert.deepEqual(v.mine, { step, dir: 'down' });
  assert.equal(v.votes.down, 2);

  clock.t += stepMs;
  d = await display();
  assert.deepEqual(head(d.gamePacked), [start[0], start[1] + 1], 'the crowd turned the snake down');
  assert.deepEqual(parsePacked(d.gamePacked).TVOTES[0].map(Number), [0, 1, 0, 0, 0], "Ann's held tap opens the next step");
  v = await view(ann);
  assert.equal(v.step, step + 1);
  assert.ok(v.rev > rev0, 'a step moves the revision, so phones hear it');
  const rev1 = v.rev;

  clock.t += stepMs; // Ann's held "left" is the opposite of nothing: the snake turns left from "down"
  clock.t += stepMs; // nobody voted: the snake keeps its course
  d = await display();
  assert.deepEqual(head(d.gamePacked), [start[0] - 2, start[1] + 1]);
  assert.equal(Number(parsePacked(d.gamePacked).TSTEP[0][0]), step + 2);
  assert.ok((await view(ann)).rev > rev1);
  await sleep(50);
  assert.equal(saved().s.counter, fileCounter, 'steps are not written to disk one by one');

  let s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.kind, 'touch');
  assert.equal(s.game.step, 'play');
  assert.equal(s.game.touchGame, 'snake');
  assert.match(s.gameStatus, /^Snake · round 1 · score \d+$/);

  assert.deepEqual((await call(w.base, 'POST', '/api/game-action', { action: 'pause' })).json, { ok: true });
  clock.t += 10 * stepMs;
  assert.equal((await display()).gamePhase, 'paused');
  assert.equal((await tap(ann, 'up')).json.error, 'The game is paused.');
  assert.deepEqual((await call(w.base, 'POST', '/api/game-action', { action: 'next' })).json.error, 'The game is paused. Resume it first.');

  // End stops the round and shows the score; the saved game has it
  assert.deepEqual((await call(w.base, 'POST', '/api/game-action', { action: 'end' })).json, { ok: true });
  d = await display();
  assert.equal(d.gamePhase, 'results');
  assert.equal(saved().s.phase, 'results');
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.paused, false);
  assert.equal(s.game.scores.length, 1);
  assert.equal((await view(bob)).phase, 'results');
  clock.t += RESULTS_MS;
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.gameActive, false, 'the score shows for a while, then the wall is back');
  assert.equal((await view(ann)), null);
});

test('touch: the step timer moves the board while nobody asks, only while the game plays', async () => {
  const h = makeGames({ t: Date.now() });
  h.ctx.now = () => Date.now();
  const counter = () => h.games.snapshot().game.s.counter;
  assert.deepEqual(await h.start(startBody('touch', { touchGame: 'pong' })), { ok: true });
  assert.deepEqual(await h.act('begin'), { ok: true });
  await sleep(1400); // pong steps every 400 ms; snapshot() itself runs nothing
  const moved = counter();
  assert.ok(moved >= 2, `the board moved by itself (${moved} steps)`);
  assert.equal(h.rec.saves, 2, 'start and Begin are saved, the steps only every 1.5 s');

  await h.act('pause');
  const held = counter();
  await sleep(900);
  assert.equal(counter(), held, 'paused: no step');
  await h.act('resume');
  await sleep(900);
  assert.ok(counter() > held, 'resumed: the steps run again');
  await h.act('end');
  await h.act('end');
  assert.equal(h.games.snapshot().game, null);
});

test('touch: Begin ends the intro; a second End in the results ends the game; a restart keeps the board', async () => {
  const h = makeGames();
  await h.start(startBody('touch', { touchGame: 'break', touchMin: 1, touchUnlimited: true }));
  assert.equal(h.display().gamePhase, 'intro');
  await h.act('begin');
  assert.equal(h.display().gamePhase, 'play');
  assert.equal((await h.act('next')).error, 'That action is not part of this game.');
  const play = (ms) => { for (let i = 0; i < ms; i += 400) { h.tick(400); h.display(); } };
  play(30_000);
  assert.match(h.display().gameSub, /^Breakout {2}· {2}Round \d+ .*· {2}0:30 left$/);
  assert.ok(h.games.displayKeys(h.clock.t).until <= h.clock.t + 1000, 'the TV body changes with the "left" seconds');
  const again = h.restart();
  assert.deepEqual(again.packed().TBREAK, h.packed().TBREAK);
  assert.equal(again.state().game.step, h.state().game.step);
  // touchMin: when the time is up the round in play is the last one (its loss, or a minute later, ends the game)
  play(30_400);
  const st = h.state().game;
  assert.ok(st.lastRound || st.step === 'results', JSON.stringify(st));
  if (st.step !== 'results') {
    assert.equal(parsePacked(h.display().gamePacked).TMODE[0][5], '1');
    assert.match(h.display().gameSub, /Last round/);
    for (let i = 0; i < 61_000 && h.state().game.step !== 'results'; i += 400) play(400);
    assert.equal(h.state().game.step, 'results');
  }
  play(RESULTS_MS);
  assert.equal(h.state().gameActive, false);

  // End during play shows the score; End in the score ends the game
  await h.start(startBody('touch', { touchGame: 'snake' }));
  await h.act('begin');
  await h.act('end');
  assert.equal(h.state().game.step, 'results');
  await h.act('end');
  assert.equal(h.state().gameActive, false);
});

test('touch: the results headline the best round, not the last one', async () => {
  const h = makeGames();
  await h.start(startBody('touch', { touchGame: 'snake' }));
  await h.act('begin');
  h.tick(stepMs);
  h.state();
  // a game in its last round after a first round of 10, nothing eaten yet in this one (a fresh board: the
  // step above may have put the food in the snake's mouth)
  const snap = h.games.snapshot();
  Object.assign(snap.game.s, { scores: [10], round: 2, lastRound: true, board: snakeBoard(1) });
  const r = makeGames({ saved: snap, t: h.clock.t });
  assert.deepEqual(await r.act('end'), { ok: true });
  const d = r.display();
  assert.equal(d.gamePhase, 'results');
  assert.equal(parsePacked(d.gamePacked).TMODE[0][2], '10', 'the TV\'s score is the best round\'s');
  assert.equal(d.gameSub, 'Snake  ·  Best round 10  ·  2 rounds');
  const s = r.state();
  assert.deepEqual([s.game.score, s.game.best, s.game.scores], [10, 10, [10, 0]]);
  assert.match(s.gameStatus, /best round 10 of 2/);
  assert.equal(r.view('ann').score, 10);
});

test('touch: a SIGKILL mid-round loses about two seconds of play at most', { timeout: 300_000 }, async (t) => {
  const w = await crashableWall(t);
  const step = async () => Number(parsePacked(JSON.parse((await call(w.base, 'GET', '/api/display')).text).gamePacked).TSTEP[0][0]);
  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', startBody('touch', { touchGame: 'snake' }))).json, { ok: true });
  await call(w.base, 'POST', '/api/game-action', { action: 'begin' });
  // longer than the catch-up a restart may play by itself (the steps missed while the wall was down)
  await sleep((MAX_CATCHUP_STEPS + 4) * stepMs);
  const before = await step();
  await w.crash();
  const after = await step();
  const lost = Math.max(0, before - after) * stepMs;
  assert.ok(lost <= 2000 + stepMs, `back at step ${after} of ${before}: ${lost} ms of play lost`);
});
