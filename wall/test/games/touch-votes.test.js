// The crowd's step vote: one vote per guest per step, every tap counts, ties, no votes, a flooding guest,
// a late tap.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DIRS, RATE_PER_SEC, close, createVotes, lastTap, standing, tap } from '../../server/games/touch/votes.js';

const ALL = DIRS;
const range = (n) => Array.from({ length: n }, (_, i) => i);

// Each case: taps [gid, dir, ms] into step 1, then the step closes at 1000 ms.
const cases = [
  { name: 'no votes: no winner, the game keeps its course', taps: [], dir: '', counts: [0, 0, 0, 0, 0] },
  { name: 'the most votes win', taps: [['a', 'up', 0], ['b', 'left', 1], ['c', 'left', 2]], dir: 'left', counts: [1, 2, 0, 0, 0] },
  {
    name: 'a tie goes to the direction that reached the top count first',
    taps: [['a', 'up', 0], ['b', 'down', 1], ['c', 'down', 2], ['d', 'up', 3]], dir: 'down', counts: [2, 0, 2, 0, 0],
  },
  {
    name: 'a tie at one vote each: the first tap wins',
    taps: [['a', 'right', 0], ['b', 'centre', 1]], dir: 'right', counts: [0, 0, 0, 1, 1],
  },
  {
    name: 'one vote per guest: a second tap in the step does not count in it',
    taps: [['a', 'up', 0], ['a', 'up', 10], ['a', 'up', 20], ['b', 'down', 30], ['c', 'down', 40]], dir: 'down', counts: [1, 0, 2, 0, 0],
  },
  {
    name: 'every tap counts',
    unlimited: true,
    taps: [['a', 'up', 0], ['a', 'up', 10], ['a', 'up', 20], ['b', 'down', 30], ['c', 'down', 40]], dir: 'up', counts: [3, 0, 2, 0, 0],
  },
  {
    name: 'every tap counts, but a flooding phone is capped per second',
    unlimited: true,
    taps: [...range(200).map((i) => ['flood', 'left', i * 2]), ...range(12).map((i) => [`g${i}`, 'right', 500 + i])],
    // a full bucket at once, then the refill over the 400 ms the flood lasts
    dir: 'right', counts: [0, RATE_PER_SEC + Math.floor(0.4 * RATE_PER_SEC), 0, 12, 0],
  },
  {
    name: 'one vote per guest: a flooding phone is still one vote',
    taps: [...range(200).map((i) => ['flood', 'left', i * 2]), ['b', 'right', 500], ['c', 'right', 501]],
    dir: 'right', counts: [0, 1, 0, 2, 0],
  },
  {
    name: 'pong takes only up and down',
    dirs: ['up', 'down'],
    taps: [['a', 'left', 0], ['b', 'centre', 1], ['c', 'down', 2]], dir: 'down', counts: [0, 0, 1, 0, 0],
  },
];

test('the vote counting table', async (t) => {
  for (const c of cases) {
    await t.test(c.name, () => {
      const v = createVotes({ dirs: c.dirs ?? ALL, unlimited: c.unlimited });
      for (const [gid, dir, ms] of c.taps) tap(v, gid, dir, ms, 1);
      assert.deepEqual(standing(v), c.counts);
      const r = close(v, 1000);
      assert.equal(r.step, 1);
      assert.equal(r.dir, c.dir);
      assert.deepEqual(ALL.map((d) => r.counts[d]), c.counts);
      assert.equal(v.step, 2);
    });
  }
});

test('a second tap is held for the next step, a late tap never reaches back', () => {
  const v = createVotes({ dirs: ALL });
  assert.deepEqual(tap(v, 'a', 'up', 0, 1), { ok: true, step: 1, held: false });
  assert.deepEqual(tap(v, 'a', 'left', 100, 1), { ok: true, step: 2, held: true });
  assert.deepEqual(tap(v, 'a', 'down', 200, 1), { ok: true, step: 2, held: true }, 'a newer held tap replaces the older');
  assert.deepEqual(lastTap(v, 'a'), { step: 2, dir: 'down' });
  assert.equal(close(v, 450).dir, 'up');

  // Step 2 opens with a's held tap in it; a cannot vote again in step 2.
  assert.deepEqual(standing(v), [0, 0, 1, 0, 0]);
  assert.equal(tap(v, 'a', 'right', 460, 2).step, 3);
  // b's phone still shows step 1, which has closed: the tap counts for step 2.
  assert.deepEqual(tap(v, 'b', 'down', 470, 1), { ok: true, step: 2, held: false });
  const r2 = close(v, 900);
  assert.deepEqual([r2.step, r2.dir, r2.counts.down, r2.counts.right], [2, 'down', 2, 0]);
  assert.deepEqual(standing(v), [0, 0, 0, 1, 0], 'step 3 holds the tap a made during step 2');
});

test('refusals: an unused button, no guest id, and the rate cap refilling with time', () => {
  const v = createVotes({ dirs: ['left', 'right'], unlimited: true });
  assert.equal(tap(v, 'a', 'up', 0).ok, false);
  assert.equal(tap(v, '', 'left', 0).ok, false);
  assert.equal(tap(v, undefined, 'left', 0).ok, false);
  for (let i = 0; i < RATE_PER_SEC; i++) assert.equal(tap(v, 'a', 'left', 0).ok, true);
  const over = tap(v, 'a', 'left', 1);
  assert.equal(over.ok, false);
  assert.ok(over.error);
  assert.equal(tap(v, 'a', 'left', 1000).ok, true, 'a second later the phone may tap again');
  assert.equal(standing(v)[1], RATE_PER_SEC + 1);
});
