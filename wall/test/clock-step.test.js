// A step of the wall clock (back or forward an hour) in the middle of a timed thing changes nothing about it:
// every duration, deadline, rate-limit window and code wait runs on the steady clock. Each row of the table
// plays the same night three times, with the wall clock stepped -1 h, not at all and +1 h at the marked
// moment, and what the guests, the booth and the TV see must be the same every time (TV times follow the
// wall clock, so they are compared as distances from it).
import test from 'node:test';
import assert from 'node:assert/strict';
import { createClock } from '../server/clock.js';
import { startTestWall, call, joinGuest, as, tempDir } from './helpers.js';
import { startBody, parsePacked, T0 } from './games/fixture.js';

const HOUR = 3_600_000;

/** A clock whose wall time can step while its monotonic time runs on. */
function steppedClock() {
  const t = { mono: 5_000, wall: T0 };
  const clock = createClock({ wall: () => t.wall, mono: () => t.mono });
  return {
    clock,
    pass(ms) { t.mono += ms; t.wall += ms; },
    step(ms) { t.wall += ms; },
    wall: () => t.wall,
  };
}

async function night(t, clk, dataDir) {
  const w = await startTestWall({ clock: clk.clock, dataDir: dataDir ?? tempDir() });
  t.after(() => w.stop());
  const display = async () => JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  const state = async () => (await call(w.base, 'GET', '/api/state')).json;
  const act = async (action, body = {}) => (await call(w.base, 'POST', '/api/game-action', { action, ...body })).json;
  const guest = async (gid, action, body = {}) => call(w.base, 'POST', '/api/guest/game', { action, ...body }, as(gid));
  return { w, display, state, act, guest };
}

// [what, play(n, clk, step): what was seen]. `step()` is where the wall clock steps.
const TIMED = [
  ['a touch game goes on stepping', async (n, clk, step) => {
    assert.equal((await call(n.w.base, 'POST', '/api/game-start', startBody('touch', { touchGame: 'snake' }))).json.ok, true);
    await n.act('begin');
    const counter = async () => Number(parsePacked((await n.display()).gamePacked).TSTEP[0][0]);
    clk.pass(2000);
    const before = await counter();
    step();
    clk.pass(4500);
    const d = await n.display();
    return { phase: d.gamePhase, steps: (await counter()) - before };
  }],
  ['a guest who tapped is not held by the rate limit', async (n, clk, step) => {
    assert.equal((await call(n.w.base, 'POST', '/api/game-start', startBody('horserace', { lobbyMin: 1 }))).json.ok, true);
    const ann = await joinGuest(n.w.base, 'Ann');
    const seen = [];
    for (let i = 0; i < 9; i += 1) seen.push((await n.guest(ann, 'bet', { horse: 1 })).status);
    step();
    clk.pass(1001);
    seen.push((await n.guest(ann, 'join')).status);
    return seen;
  }],
  ['a wrong-code wait stays its length', async (n, clk, step) => {
    assert.equal((await call(n.w.base, 'POST', '/api/game-start', startBody('boxes'))).json.ok, true);
    const ann = await joinGuest(n.w.base, 'Ann');
    for (let i = 0; i < 4; i += 1) await n.guest(ann, 'code', { code: '00000' });
    step();
    const held = (await n.guest(ann, 'code', { code: '00000' })).json.error;
    clk.pass(2000);
    const after = (await n.guest(ann, 'code', { code: '00000' })).json.error;
    return { held, after };
  }],
  ['a race keeps its betting window and starts on the TV when it closes', async (n, clk, step) => {
    assert.equal((await call(n.w.base, 'POST', '/api/game-start', startBody('horserace', { lobbyMin: 1, betSec: 45 }))).json.ok, true);
    await n.act('begin');
    clk.pass(10_000);
    step();
    const bets = (await n.display()).gameRemain;
    clk.pass(35_000);
    const d = await n.display();
    const [startMs] = parsePacked(d.gamePacked).RACE[0];
    return { bets, phase: d.gamePhase, startsIn: Number(startMs) - clk.wall() };
  }],
  ['a raffle draw ends on time and its TV bar follows the wall clock', async (n, clk, step) => {
    assert.equal((await call(n.w.base, 'POST', '/api/game-start', startBody('raffle', { raffleSec: 10 }))).json.ok, true);
    await n.act('next');
    clk.pass(3000);
    step();
    const [endMs] = parsePacked((await n.display()).gamePacked).CLOCK[0];
    clk.pass(7000);
    return { endsIn: Number(endMs) - clk.wall(), phase: (await n.display()).gamePhase };
  }],
  ['a paused game keeps what was left', async (n, clk, step) => {
    assert.equal((await call(n.w.base, 'POST', '/api/game-start', startBody('horserace', { lobbyMin: 2 }))).json.ok, true);
    clk.pass(30_000);
    await n.act('pause');
    step();
    clk.pass(600_000);
    await n.act('resume');
    clk.pass(1000);
    return (await n.display()).gameRemain;
  }],
  ['a featured post keeps its hold and a vote its time', async (n, clk, step) => {
    const ann = await joinGuest(n.w.base, 'Ann');
    const id = (await call(n.w.base, 'POST', '/api/guest/post', { kind: 'shoutout', text: 'hi' }, as(ann))).json.id;
    await call(n.w.base, 'POST', '/api/show', { id });
    await call(n.w.base, 'POST', '/api/vote-start', { title: 'Best', options: ['a', 'b'], duration: 60 });
    clk.pass(2000);
    step();
    const mid = await n.display();
    clk.pass(6000);
    const later = await n.display();
    return { featured: [mid.featuredId === id, later.featuredId === id], vote: [mid.voteRemain, later.voteRemain], booth: (await n.state()).voteRemain };
  }],
];

test('a step of the wall clock changes no game timing, rate limit or wait', async (t) => {
  for (const [what, play] of TIMED) {
    const seen = [];
    for (const by of [0, -HOUR, HOUR]) {
      const clk = steppedClock();
      const n = await night(t, clk);
      seen.push(await play(n, clk, () => clk.step(by)));
    }
    if (process.env.SHOW_SEEN) console.log(what, JSON.stringify(seen));
    assert.deepEqual(seen[1], seen[0], `${what}: the wall clock stepped back an hour`);
    assert.deepEqual(seen[2], seen[0], `${what}: the wall clock stepped on an hour`);
  }
});

test('a saved deadline is kept across a restart whatever the wall clock did meanwhile', async (t) => {
  const seen = [];
  for (const by of [0, -HOUR, HOUR]) {
    const dataDir = tempDir();
    const first = steppedClock();
    const a = await night(t, first, dataDir);
    assert.equal((await call(a.w.base, 'POST', '/api/game-start', startBody('horserace', { lobbyMin: 1, betSec: 45 }))).json.ok, true);
    await a.act('begin');
    first.pass(5000);
    first.step(by); // stepped while the wall ran: saves after it carry the steady time on
    await call(a.w.base, 'POST', '/api/game-action', { action: 'pause' });
    await call(a.w.base, 'POST', '/api/game-action', { action: 'resume' });
    await a.w.close();
    // the next start reads the machine's clocks afresh: a monotonic clock from another origin
    const second = steppedClock();
    second.step(first.wall() - second.wall());
    const b = await night(t, second, dataDir);
    const d = await b.display();
    seen.push({ phase: d.gamePhase, remain: d.gameRemain });
  }
  assert.deepEqual(seen, [{ phase: 'bets', remain: 40 }, { phase: 'bets', remain: 40 }, { phase: 'bets', remain: 40 }]);
});
