// A touch game from start to end on a settable clock: phases, steps steered by votes, pause, round length,
// saving, snapshot and restore, the booth's and phones' views, and the packed records read back the way the
// TV reads them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  createTouchSession, INTRO_MS, LAST_ROUND_GRACE_MS, RESULTS_MS, SCORE_MS,
} from '../../server/games/touch/session.js';
import * as pong from '../../server/games/touch/pong.js';
import * as snake from '../../server/games/touch/snake.js';
import * as breakout from '../../server/games/touch/breakout.js';

// ---- the TV's reading of the touch records (the overlay's packed state reader, restated) ----

// Lines at LF, one CR dropped, empty lines skipped, fields at every TAB.
const splitPacked = (text) => text.split('\n').map((l) => l.replace(/\r$/, '')).filter((l) => l !== '').map((l) => l.split('\t'));
const atoi = (f) => { const m = /^\s*[+-]?\d+/.exec(f); return m ? Number.parseInt(m[0], 10) : 0; };
const MIN_FIELDS = { TMODE: 2, TVOTES: 6, TGRID: 2, TFOOD: 3, TBODY: 2, TSTEP: 3, TBRICK: 2, TPONG: 7, TBREAK: 6 };
// "%d,%d[,%d]" pieces split on ";": a missing number reads 0, a missing hit count 1.
const pieces = (text, want) => (text === '' ? [] : text.replace(/;$/, '').split(';').map((p) => {
  const vals = want === 3 ? [0, 0, 1] : [0, 0];
  const parts = p.split(',');
  for (let k = 0; k < want && k < parts.length; k++) {
    if (!/^\s*[+-]?\d/.test(parts[k])) break;
    vals[k] = atoi(parts[k]);
  }
  return vals;
}));

function readTouch(packed) {
  const m = {
    mode: '', running: true, score: '', last: false, votes: [0, 0, 0, 0, 0], grid: 12, food: [0, 0], body: [],
    step: 0, stepMs: 500, bricks: [], leftTop: 4, leftLen: 3, rightTop: 4, ball: [6, 5], pad: 4, padLen: 3, wallDown: false,
  };
  for (const r of splitPacked(packed)) {
    const n = r.length;
    const tag = r[0];
    if (!(tag in MIN_FIELDS) || n < MIN_FIELDS[tag]) continue;
    if (tag === 'TMODE') {
      m.mode = r[1];
      if (n >= 3) m.running = r[2] !== '0';
      if (n >= 4) m.score = r[3];
      if (n >= 7) m.last = r[6] === '1';
    } else if (tag === 'TVOTES') m.votes = r.slice(1, 6).map(atoi);
    else if (tag === 'TGRID') m.grid = Math.max(6, atoi(r[1]) < 7 ? 6 : atoi(r[1]));
    else if (tag === 'TFOOD') m.food = [atoi(r[1]), atoi(r[2])];
    else if (tag === 'TBODY') m.body = pieces(r[1], 2);
    else if (tag === 'TSTEP') [m.step, m.stepMs] = [Number(r[1]), Number(r[2])];
    else if (tag === 'TBRICK') m.bricks = pieces(r[1], 3);
    else if (tag === 'TPONG') {
      m.grid = atoi(r[1]) < 9 ? 8 : atoi(r[1]);
      [m.leftTop, m.leftLen, m.rightTop] = [atoi(r[2]), Math.max(1, atoi(r[3])), atoi(r[4])];
      m.ball = [atoi(r[5]), atoi(r[6])];
    } else if (tag === 'TBREAK') {
      m.grid = atoi(r[1]) < 7 ? 6 : atoi(r[1]);
      [m.pad, m.padLen] = [atoi(r[2]), Math.max(1, atoi(r[3]))];
      m.ball = [atoi(r[4]), atoi(r[5])];
      m.wallDown = n >= 7 && r[6] === '1';
    }
  }
  return m;
}

// Every touch record at its full field count, nothing unknown, no blanks inside numbers.
const FULL_FIELDS = { TMODE: 7, TVOTES: 6, TGRID: 2, TFOOD: 3, TBODY: 2, TSTEP: 3, TBRICK: 2, TPONG: 7, TBREAK: 7 };
function assertWellFormed(packed) {
  assert.doesNotMatch(packed, /\r|\n\n|^\n|\n$/);
  for (const r of splitPacked(packed)) {
    assert.ok(r[0] in FULL_FIELDS, `known tag ${r[0]}`);
    assert.equal(r.length, FULL_FIELDS[r[0]], `${r[0]} sends every field`);
  }
}

// ---- a session on a settable clock ----

function session(body, seed = 424242) {
  const commits = [];
  let now = 1_000_000;
  const s = createTouchSession({ commit: () => commits.push(now), seed: () => seed });
  const started = s.start(body, now);
  return {
    s, commits, started,
    get now() { return now; },
    at(ms) { now = ms; return this; },
    go(ms) { now += ms; return this; },
    // Moves the clock on in poll-sized ticks, as a polling plug-in would see it.
    run(ms) { for (const end = now + ms; now < end;) { now = Math.min(end, now + 150); s.displayKeys(now); } return this; },
    display() { return s.displayKeys(now).keys; },
    state() { return s.stateKeys(now); },
    tap(gid, dir) { return s.guestAction(gid, { action: 'tap', dir }, now); },
    act(name) { return s.action(name, {}, 'booth', now); },
  };
}

test('snake from intro through steered steps: the TV, the booth and the phone see the same game', () => {
  const t = session({ touchGame: 'snake', touchMin: 0, touchUnlimited: false });
  assert.deepEqual(t.started, { ok: true });
  let d = t.display();
  assert.deepEqual([d.gameActive, d.gameKind, d.gamePhase, d.gameTitle, d.gameRemain], [true, 'touch', 'intro', 'Snake', 30]);
  assert.equal(t.go(12_345).display().gameRemain, 17.7, 'remaining time in tenths, from the deadline');
  assert.equal(t.tap('a', 'up').ok, false, 'no taps before the first round');
  assert.deepEqual(Object.values(d).filter((v) => typeof v === 'object'), [], 'display keys are flat');

  t.at(1_000_000 + INTRO_MS);
  d = t.display();
  assert.equal(d.gamePhase, 'play');
  const board0 = readTouch(d.gamePacked);
  assertWellFormed(d.gamePacked);
  assert.deepEqual([board0.mode, board0.running, board0.score, board0.last, board0.step, board0.stepMs], ['snake', true, '0', false, 0, snake.stepMs]);
  assert.deepEqual(board0.body, [[6, 6], [5, 6], [4, 6]]);

  // Step 1: two up, one down. The TV shows the standing live; the phone sees its tap marked for step 1.
  assert.deepEqual(t.tap('a', 'up'), { ok: true, step: 1, held: false, dir: 'up' });
  t.tap('b', 'up');
  t.tap('c', 'down');
  assert.deepEqual(readTouch(t.display().gamePacked).votes, [2, 0, 1, 0, 0]);
  const view = t.s.guestView('a', t.now);
  assert.deepEqual([view.step, view.mine, view.hint, view.votes.up], [1, { step: 1, dir: 'up' }, 'Arrows steer. Centre boosts.', 2]);

  t.go(snake.stepMs);
  let b = readTouch(t.display().gamePacked);
  assert.deepEqual([b.step, b.body[0], b.votes], [1, [6, 5], [0, 0, 0, 0, 0]], 'the winner moved the head; step 2 opens empty');
  t.go(snake.stepMs);   // nobody votes: straight on
  b = readTouch(t.display().gamePacked);
  assert.deepEqual([b.step, b.body[0]], [2, [6, 4]]);

  const st = t.state();
  assert.equal(st.gameActive, true);
  assert.deepEqual([st.game.kind, st.game.phase, st.game.paused, st.game.hostStart, st.game.round], ['touch', 'play', false, false, 1]);
  assert.doesNotMatch(st.gameStatus, /PAUSED|CLAIM/);
  assert.deepEqual(t.commits, [1_000_000], 'nothing saved per tap or per step');
});

test('a lost round shows the score, the next round starts, End shows the results, then the game is over', () => {
  const t = session({ touchGame: 'pong', touchMin: 0 }).go(INTRO_MS);
  const start = t.now;
  let steps = 0;
  while (t.display().gamePhase === 'play') { t.go(pong.stepMs); steps += 1; assert.ok(steps < 500); }
  let d = t.display();
  assert.equal(d.gamePhase, 'score');
  let b = readTouch(d.gamePacked);
  assert.deepEqual([b.running, b.last], [false, false], 'the overlay shows the score and "Next round"');
  assert.equal(t.tap('a', 'up').ok, false);
  assert.equal(t.commits.length, 2, 'the score was saved');

  const lossAt = start + steps * pong.stepMs;
  t.at(lossAt + SCORE_MS - 1);
  assert.equal(t.display().gamePhase, 'score');
  t.at(lossAt + SCORE_MS);
  d = t.display();
  assert.equal(d.gamePhase, 'play');
  assert.match(d.gameSub, /Round 2/);
  assert.equal(readTouch(d.gamePacked).step, steps, 'the step counter runs on across rounds');

  t.go(3 * pong.stepMs);
  assert.deepEqual(t.act('end'), { ok: true });
  d = t.display();
  assert.equal(d.gamePhase, 'results');
  b = readTouch(d.gamePacked);
  assert.equal(b.running, false);
  assert.deepEqual(t.state().game.scores.length, 2, 'both rounds are kept');
  assert.equal(t.commits.length, 3);
  t.go(RESULTS_MS);
  assert.deepEqual(t.display(), { gameActive: false });
  assert.deepEqual(t.state(), { gameActive: false, gameStatus: '', game: { kind: '', active: false } });
  assert.equal(t.commits.length, 4);
  assert.deepEqual(t.s.start({ touchGame: 'break' }, t.now), { ok: true }, 'a new game may start');
});

test('pause freezes the intro and the steps; pause and resume are idempotent', () => {
  const t = session({ touchGame: 'break' });
  t.go(10_000);
  assert.deepEqual(t.act('pause'), { ok: true });
  assert.deepEqual(t.act('pause'), { ok: true });
  t.go(600_000);
  let d = t.display();
  assert.deepEqual([d.gamePhase, d.gameRemain], ['paused', 20]);
  assert.match(t.state().gameStatus, /PAUSED/);
  assert.equal(t.state().game.paused, true);
  assert.equal(t.tap('a', 'left').ok, false);
  t.act('resume');
  t.act('resume');
  assert.deepEqual([t.display().gamePhase, t.display().gameRemain], ['intro', 20]);

  t.go(20_000 + 2 * breakout.stepMs);
  const before = readTouch(t.display().gamePacked);
  assert.equal(before.step, 2);
  t.act('pause');
  t.go(60_000);
  assert.deepEqual(readTouch(t.display().gamePacked), before, 'nothing moves while paused');
  assert.equal(t.act('next').ok, false);
  t.act('resume');
  t.go(breakout.stepMs);
  assert.equal(readTouch(t.display().gamePacked).step, 3);
  assert.doesNotMatch(t.state().gameStatus, /PAUSED/);
  assert.equal(t.commits.length, 1);
});

test('round length: the round in play becomes the last round and ends the game', () => {
  // Snake with nobody voting never loses, so the grace after the time is up ends it.
  const t = session({ touchGame: 'snake', touchMin: 1 }).go(INTRO_MS);
  assert.match(t.display().gameSub, /1:00 left/);
  t.run(60_000 - 1);
  assert.equal(readTouch(t.display().gamePacked).last, false);
  t.go(1);
  let d = t.display();
  assert.deepEqual([d.gamePhase, readTouch(d.gamePacked).last], ['play', true]);
  assert.match(d.gameSub, /Last round/);
  t.run(LAST_ROUND_GRACE_MS - 1);
  assert.equal(t.display().gamePhase, 'play');
  t.go(1);
  assert.equal(t.display().gamePhase, 'results');

  // Pong loses quickly: the loss of the last round goes straight to the results.
  const p = session({ touchGame: 'pong', touchMin: 1 }).go(INTRO_MS);
  let guard = 0;
  let lost = 0;
  while (p.display().gamePhase !== 'results' && guard++ < 5000) {
    if (p.display().gamePhase === 'score') lost += 1;
    p.go(100);
  }
  d = p.display();
  assert.equal(d.gamePhase, 'results');
  assert.equal(readTouch(d.gamePacked).last, true);
  assert.ok(lost > 0);
  assert.ok(p.now - 1_000_000 - INTRO_MS < 60_000 + LAST_ROUND_GRACE_MS, 'ended by the loss, not the grace');
});

test('start and action refusals change nothing', () => {
  const bad = createTouchSession({ seed: () => 1 });
  assert.equal(bad.start({ touchGame: 'tetris' }, 0).ok, false);
  assert.equal(bad.start({ touchGame: ['snake'] }, 0).ok, false);
  assert.deepEqual(bad.displayKeys(0).keys, { gameActive: false });
  assert.equal(bad.action('pause', {}, 'booth', 0).ok, false);

  const t = session({ touchGame: 'pong', touchMin: 99, touchUnlimited: '1' });
  const st = t.state().game;
  assert.deepEqual([st.touchGame, st.touchMin, st.touchUnlimited], ['pong', 30, true], 'clamped to the booth range');
  const snap = JSON.stringify(t.s.snapshot());
  assert.deepEqual(t.s.start({ touchGame: 'snake' }, t.now), { ok: false, error: 'A game is running. End it first.' });
  assert.equal(t.act('spin').ok, false);
  assert.equal(t.s.guestAction('a', { action: 'dance', dir: 'up' }, t.now).ok, false);
  assert.equal(t.s.guestAction('a', { action: 'tap', dir: 'sideways' }, t.now).ok, false);
  assert.equal(JSON.stringify(t.s.snapshot()), snap);
  for (const v of [undefined, null, 'x', -3, 12.7]) {
    const s = createTouchSession({ seed: () => 1 });
    s.start({ touchMin: v }, 0);
    assert.ok([0, 12].includes(s.stateKeys(0).game.touchMin), `touchMin ${v}`);
    assert.equal(s.stateKeys(0).game.touchGame, 'snake', 'no game named plays snake');
  }
});

test('a restart resumes the saved game where it stood; the same seed and votes replay the same game', () => {
  const script = (t) => {
    t.go(INTRO_MS);
    for (let i = 0; i < 30; i++) {
      t.tap('a', ['left', 'up', 'centre', 'right', 'down'][i % 5]);
      t.tap('b', ['up', 'right'][i % 2]);
      t.go(snake.stepMs);
    }
    return t.display().gamePacked;
  };
  const one = script(session({ touchGame: 'snake' }, 77));
  const two = script(session({ touchGame: 'snake' }, 77));
  assert.equal(one, two);
  assert.notEqual(script(session({ touchGame: 'snake' }, 78)), one, 'another seed, another game');

  const t = session({ touchGame: 'snake' });
  t.go(INTRO_MS + 5 * snake.stepMs + 100);
  const packed = t.display().gamePacked;
  const saved = JSON.parse(JSON.stringify(t.s.snapshot()));
  const later = createTouchSession({ seed: () => 5 });
  assert.equal(later.restore(saved, t.now + 3_600_000), true);
  assert.equal(later.displayKeys(t.now + 3_600_000).keys.gamePacked, packed, 'the hour the wall was down did not count');
  assert.equal(readTouch(later.displayKeys(t.now + 3_600_000 + snake.stepMs).keys.gamePacked).step, 6);
  assert.equal(createTouchSession().restore({ game: 'nope' }, 0), false);
});

test('a stalled clock freezes the game instead of playing the missed steps blind', () => {
  const t = session({ touchGame: 'snake' }).go(INTRO_MS + snake.stepMs);
  assert.equal(readTouch(t.display().gamePacked).step, 1);
  t.go(3_600_000);
  assert.equal(readTouch(t.display().gamePacked).step, 2);
});

test('the packed records of every game read back as the engine state', () => {
  for (const touchGame of ['snake', 'pong', 'break']) {
    const t = session({ touchGame }, 99).go(INTRO_MS);
    for (let i = 0; i < 25 && t.display().gamePhase === 'play'; i++) {
      t.tap('a', ['up', 'left', 'down', 'right', 'centre'][i % 5]);
      t.go(450);
      const d = t.display();
      assertWellFormed(d.gamePacked);
      const tv = readTouch(d.gamePacked);
      const g = t.s.snapshot().board;
      assert.equal(tv.mode, touchGame);
      assert.equal(tv.grid, g.n);
      assert.equal(tv.score, String(g.score));
      if (touchGame === 'snake') {
        assert.deepEqual(tv.body, g.body);
        assert.deepEqual(tv.food, g.food);
      } else if (touchGame === 'pong') {
        assert.deepEqual([tv.leftTop, tv.leftLen, tv.rightTop, tv.ball], [g.left, pong.CROWD_LEN, g.right, g.ball]);
      } else {
        assert.deepEqual(tv.bricks, g.bricks);
        assert.deepEqual([tv.pad, tv.padLen, tv.ball, tv.wallDown], [g.pad, 3, g.ball, g.end === 'cleared']);
      }
    }
  }
});

test('unlimited taps count one by one; the booth sees the open step and the limit', () => {
  const t = session({ touchGame: 'pong', touchUnlimited: true }).go(INTRO_MS);
  for (let i = 0; i < 5; i++) t.tap('a', 'down');
  t.tap('b', 'up');
  assert.deepEqual(readTouch(t.display().gamePacked).votes, [1, 0, 5, 0, 0]);
  const v = t.s.guestView('b', t.now);
  assert.deepEqual([v.unlimited, v.dirs, v.hint], [true, ['up', 'down'], 'Up and down move the paddle.']);
  assert.equal(t.tap('b', 'left').ok, false, 'pong takes only up and down');
});
