// A game action is applied, saved and answered as one unit: actions sent at the same moment while the disk
// is full all fail and leave the game (and its kind's shelf) exactly as it was, for every shared field.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { savedWithList } from './musicbingo-fixture.js';
import { fillQuiz, boothPlan } from './quiz-fixture.js';

const GUESTS = ['ann', 'bob', 'cat', 'dan'];

/**
 * Saves as the wall's store makes them: every commit() asked while a write is under way waits for the next
 * write, and a write that fails fails every commit it holds. `full` makes the writes fail.
 */
function groupCommit(h) {
  let waiting = [];
  let writing = null;
  const write = () => {
    writing = setTimeout(() => {
      const batch = waiting;
      waiting = [];
      for (const w of batch) (h.full ? w.reject(new Error('no space left on device')) : w.resolve());
      writing = null;
      if (waiting.length) write();
    }, 5);
  };
  h.ctx.commit = () => new Promise((resolve, reject) => {
    waiting.push({ resolve, reject });
    if (!writing) write();
  });
}

const CASES = [
  {
    label: 'bingo joins (roster and cards)',
    body: startBody('bingo', { freeSingles: 2 }),
    send: (h, gid) => h.guest(gid, 'join'),
  },
  {
    label: 'bingo claims from phones beside paper tickets',
    body: startBody('bingo', { physicalTickets: true, mixedTickets: 1, lobbyMin: 1 }),
    setup: async (h) => { for (const gid of GUESTS) await h.guest(gid, 'join'); h.tick(60_000); },
    send: (h, gid) => h.guest(gid, 'claim'),
  },
  {
    label: 'bingo event passes redeemed with codes (the event on the shelf)',
    body: startBody('bingo', { payTickets: true, eventOn: true, eventIndex: 0, eventGames: [{ name: 'One' }, { name: 'Two' }] }),
    setup: async (h) => {
      h.codes = {};
      for (const gid of GUESTS) { await h.guest(gid, 'join'); h.codes[gid] = (await h.act('sell-ticket')).code; }
    },
    send: (h, gid) => h.guest(gid, 'code', { code: h.codes[gid] }),
  },
  {
    label: 'race bets',
    body: startBody('horserace', { horses: 4, lobbyMin: 1 }),
    setup: async (h) => { for (const gid of GUESTS) await h.guest(gid, 'join'); h.tick(60_000); },
    send: (h, gid, i) => h.guest(gid, 'bet', { horse: i + 1 }),
  },
  {
    label: 'music bingo teams made on phones',
    saved: savedWithList(20),
    body: startBody('musicbingo', { mode: 'teams' }),
    setup: async (h) => { for (const gid of GUESTS) await h.guest(gid, 'join'); },
    send: (h, gid) => h.guest(gid, 'team', { name: `Team ${gid}` }),
  },
  {
    label: 'quiz answers',
    setup: async (h) => {
      await fillQuiz((a, b) => h.act(a, b), { rounds: 1, amount: 2 });
      assert.equal((await h.start(startBody('quiz', { ...boothPlan([[0, '']], 2), lobbyMin: 1 }))).ok, true);
      for (const gid of GUESTS) await h.guest(gid, 'join');
      for (let i = 0; i < 120 && h.view('ann').step !== 'question'; i += 1) h.tick(1000);
    },
    send: (h, gid, i) => h.guest(gid, 'answer', { key: h.view(gid).options[i % 2].key }),
  },
  {
    label: 'wrong box codes (the counts kept by a refusal)',
    body: startBody('boxes'),
    send: (h, gid) => h.guest(gid, 'code', { code: '00000' }),
  },
  {
    label: 'booth team actions',
    saved: savedWithList(20),
    body: startBody('musicbingo', { mode: 'teams' }),
    setup: async (h) => { for (const gid of GUESTS) await h.guest(gid, 'join'); },
    send: (h, gid) => h.act('assign-team', { voter: gid, name: `Team ${gid}` }),
  },
];

test('actions sent together while saves fail all answer the failure and change nothing', async () => {
  for (const c of CASES) {
    const h = makeGames({ saved: c.saved ? structuredClone(c.saved) : null, names: Object.fromEntries(GUESTS.map((g) => [g, g.toUpperCase()])) });
    groupCommit(h);
    if (c.body) assert.equal((await h.start(c.body)).ok, true, c.label);
    await c.setup?.(h);
    h.state(); // the steps due by now have run
    const before = h.games.snapshotText();
    h.full = true;
    const replies = await Promise.allSettled(GUESTS.map((gid, i) => c.send(h, gid, i)));
    h.full = false;
    assert.deepEqual(replies.map((r) => r.status), GUESTS.map(() => 'rejected'), `${c.label}: every action failed`);
    assert.equal(h.games.snapshotText(), before, `${c.label}: the game is byte-identical`);
    // the disk works again: the same actions now take effect
    const again = await Promise.all(GUESTS.map((gid, i) => c.send(h, gid, i)));
    assert.ok(again.every((r) => r.ok !== undefined), c.label);
    assert.notEqual(h.games.snapshotText(), before, `${c.label}: the retries changed the game`);
  }
});

test('a deadline step that ran while a failing save was under way runs again after it', async () => {
  const h = makeGames();
  groupCommit(h);
  await h.start(startBody('horserace', { horses: 4, lobbyMin: 1 }));
  h.full = true;
  const join = h.guest('ann', 'join');
  h.tick(60_000);
  assert.equal(h.state().game.phase, 'bets', 'the TV and the booth see the step at once');
  await assert.rejects(join);
  h.full = false;
  const s = h.state();
  assert.deepEqual([s.game.phase, s.game.remain, s.game.runners], ['bets', 45, []], 'the step stands, the join is gone');
});
