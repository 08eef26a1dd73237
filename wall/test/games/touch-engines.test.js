// The touch engines from a seed and a scripted vote sequence: positions, collisions, score, end of a round.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as snake from '../../server/games/touch/snake.js';
import * as pong from '../../server/games/touch/pong.js';
import * as breakout from '../../server/games/touch/breakout.js';

const run = (engine, s, votes) => votes.reduce((st, v) => engine.step(st, v), s);

function deepFreeze(o) {
  if (o && typeof o === 'object') {
    Object.values(o).forEach(deepFreeze);
    Object.freeze(o);
  }
  return o;
}

test('every engine is deterministic from its seed and never changes the state it is given', () => {
  for (const engine of [snake, pong, breakout]) {
    const script = Array.from({ length: 60 }, (_, i) => engine.dirs[(i * 7) % engine.dirs.length]);
    const a = run(engine, engine.create(987654), script);
    const b = run(engine, engine.create(987654), script);
    assert.deepEqual(a, b, engine.mode);
    const frozen = deepFreeze(engine.create(5));
    assert.doesNotThrow(() => run(engine, frozen, script), engine.mode);
    assert.equal(frozen.steps, 0);
    const seeds = new Set(Array.from({ length: 8 }, (_, k) => JSON.stringify(engine.create(k * 7919 + 1))));
    assert.ok(seeds.size > 1, `${engine.mode}: different seeds give different games`);
  }
});

test('snake: steering, no reversal, wrap, boost, growth and the loss', () => {
  let s = snake.create(1);
  assert.deepEqual(s.body, [[6, 6], [5, 6], [4, 6]]);
  assert.ok(!s.body.some(([c, r]) => c === s.food[0] && r === s.food[1]), 'food is off the body');
  s = { ...s, food: [0, 0] };   // out of the way

  s = run(snake, s, ['', 'up', 'down']);   // straight on, turn up, a reversal goes straight on
  assert.deepEqual(s.body, [[7, 4], [7, 5], [7, 6]]);
  s = run(snake, s, ['right', 'centre']);   // one cell, then a boost of two
  assert.deepEqual(s.body[0], [10, 4]);
  assert.equal(s.steps, 5);
  s = run(snake, s, ['', '']);   // wraps from column 11 to 0
  assert.deepEqual(s.body.slice(0, 2), [[0, 4], [11, 4]]);

  s = { ...s, food: [2, 4] };
  s = run(snake, s, ['', '']);
  assert.equal(s.score, 1);
  assert.equal(s.body.length, 4);
  assert.ok(!s.body.some(([c, r]) => c === s.food[0] && r === s.food[1]), 'new food lands on a free cell');

  // Head into its own body: lost. Into the tail's cell as the tail moves on: fine.
  const coil = { ...snake.create(1), heading: 'up', food: [0, 0], body: [[5, 5], [5, 6], [6, 6], [6, 5], [6, 4]] };
  const lost = snake.step(coil, 'right');
  assert.equal(lost.over, true);
  assert.equal(lost.end, 'loss');
  assert.equal(snake.step(lost, 'left'), lost, 'a lost round does not move');
  const chase = { ...coil, body: [[5, 5], [5, 6], [6, 6], [6, 5]] };
  assert.equal(snake.step(chase, 'right').over, false);
});

test('pong: paddle moves, wall bounce, a return, a point against the house and the loss', () => {
  const base = { ...pong.create(3), left: 4, right: 4 };
  assert.equal(run(pong, { ...base, left: 0 }, ['up']).left, 0, 'paddle stops at the top');
  assert.equal(run(pong, { ...base, left: 8 }, ['down']).left, 8, 'and at the bottom');
  assert.equal(run(pong, base, ['down', 'left', 'centre']).left, 5, 'only up and down move it');

  let s = { ...base, ball: [5, 0], dx: -1, dy: -1 };
  s = pong.step(s, '');
  assert.deepEqual([s.ball, s.dy], [[4, 1], 1], 'bounces off the top row');

  s = { ...base, ball: [3, 5], dx: -1, dy: 1 };
  s = run(pong, s, ['', '']);
  assert.equal(s.dx, 1);
  assert.equal(s.score, 1);
  assert.equal(s.ball[0], 3, 'the return leaves the paddle');

  s = { ...base, left: 0, ball: [2, 8], dx: -1, dy: 1 };
  s = pong.step(s, '');
  assert.deepEqual(s.ball, [1, 9]);
  assert.equal(s.over, false);
  s = pong.step(s, 'down');   // too late
  assert.equal(s.over, true);
  assert.equal(s.end, 'loss');

  s = { ...base, right: 8, ball: [9, 1], dx: 1, dy: -1 };
  s = run(pong, s, ['', '']);
  assert.equal(s.points, 1);
  assert.equal(s.score, 3);
  assert.deepEqual([s.ball[0], s.dx], [6, -1], 'a new serve goes to the crowd');
});

test('breakout: bricks break, two-hit bricks, paddle angles, the loss and the wall down', () => {
  let s = breakout.create(9);
  assert.equal(s.bricks.length, 36);
  assert.deepEqual(s.bricks.filter(([, r]) => r === 1).map(([, , h]) => h), new Array(12).fill(2));
  assert.deepEqual([s.pad, s.ball], [4, [5, 10]]);

  s = { ...breakout.create(9), ball: [3, 4], dx: 1, dy: -1 };
  s = breakout.step(s, '');
  assert.equal(s.score, 1);
  assert.equal(s.bricks.length, 35);
  assert.deepEqual([s.ball, s.dy], [[4, 5], 1], 'the ball turns back from the brick');

  s = { ...breakout.create(9), bricks: [[5, 1, 2]], ball: [5, 2], dx: 1, dy: -1 };
  s = breakout.step(s, '');
  assert.deepEqual(s.bricks, [[5, 1, 1]], 'a strong brick takes two hits');

  const low = { ...breakout.create(9), pad: 4, ball: [5, 10], dx: 1, dy: 1 };
  let b = breakout.step(low, '');
  assert.deepEqual([b.ball, b.dx, b.dy, b.over], [[6, 10], 1, -1, false], 'right cell sends it right');
  b = breakout.step({ ...low, pad: 3, ball: [4, 10], dx: -1 }, '');
  assert.deepEqual([b.ball, b.dx, b.dy], [[3, 10], -1, -1], 'left cell sends it left');
  b = breakout.step({ ...low, pad: 0, ball: [8, 10] }, 'left');
  assert.deepEqual([b.over, b.end], [true, 'loss']);
  assert.equal(breakout.step({ ...low, pad: 8, ball: [8, 10] }, 'right').pad, 9, 'left and right move the paddle');

  b = breakout.step({ ...breakout.create(9), bricks: [[5, 3, 1]], ball: [5, 4], dx: 1, dy: -1 }, '');
  assert.deepEqual([b.over, b.end, b.bricks.length], [true, 'cleared', 0]);
  assert.match(breakout.pack(b)[2], /\t1$/, 'the wall is down');
});

test('breakout: over long seeded runs the ball never enters a brick or leaves the board', () => {
  for (let seed = 1; seed <= 20; seed++) {
    let s = breakout.create(seed * 104729);
    for (let i = 0; i < 3000 && !s.over; i++) {
      // A crowd that follows the ball most of the time.
      const centre = s.pad + 1;
      const v = (i + seed) % 5 === 0 ? '' : s.ball[0] < centre ? 'left' : s.ball[0] > centre ? 'right' : '';
      s = breakout.step(s, v);
      const [c, r] = s.ball;
      assert.ok(c >= 0 && c < s.n && r >= 0 && r < s.n, `seed ${seed} step ${i}: ball at ${c},${r}`);
      assert.ok(!s.bricks.some(([bc, br]) => bc === c && br === r), `seed ${seed} step ${i}: ball in a brick`);
    }
    assert.equal(s.score + s.bricks.reduce((n, [, , h]) => n + h, 0), 48, 'every point is one hit off the wall');
  }
});

test('pong: the ball stays on the board and off the paddle columns unless it got past', () => {
  for (let seed = 1; seed <= 20; seed++) {
    let s = pong.create(seed * 7919);
    for (let i = 0; i < 2000 && !s.over; i++) {
      const mid = s.left + 1.5;
      s = pong.step(s, s.ball[1] < mid ? 'up' : 'down');
      const [c, r] = s.ball;
      assert.ok(r >= 0 && r < s.n && c >= 0 && c < s.n, `seed ${seed} step ${i}`);
      if (c <= 1) assert.ok(s.dx < 0, 'only a ball that got past the crowd reaches its paddle column');
      if (c === 0) assert.ok(s.over, 'and that loses the round');
      if (c === s.n - 2) assert.ok(s.dx > 0, 'the same on the house side');
    }
  }
});
