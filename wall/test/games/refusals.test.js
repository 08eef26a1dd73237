// Refusals: bad start bodies, actions in the wrong phase, and guests acting for someone else. Each one
// answers a non-empty error and leaves the saved game exactly as it was.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';

const START = [
  ['raffle', { tickets: [] }, 'Add at least one ticket.'],
  ['raffle', { tickets: 'Red 1-10' }, 'Add at least one ticket.'],
  ['raffle', { tickets: new Array(7).fill({ color: '#E11D48', from: 1, to: 2 }) }, 'Use at most six tickets.'],
  ['raffle', { tickets: [{ color: '#E11D48', from: 'one', to: 9 }] }, 'Each ticket needs numbers from 1 to 999.'],
  ['raffle', { tickets: [null] }, 'Each ticket needs a colour and numbers from 1 to 999.'],
  ['raffle', { tickets: [{ color: '#E11D48', from: 1, to: 10 }, { color: '#e11d48', from: 10, to: 20 }] }, 'Two tickets of one colour share numbers.'],
  ['wheel', { wedges: '' }, 'Type at least one prize on the wheel.'],
  ['wheel', { wedges: 42 }, 'Type at least one prize on the wheel.'],
  ['boxes', { boxCount: 10, prizes: ['a', 'b'] }, 'Type a prize for every box.'],
  ['boxes', { prizes: 'all of them' }, 'Type a prize for every box.'],
  ['nothing', {}, 'Unknown game kind.'],
];

test('refusals: bad start bodies start nothing', async () => {
  for (const [kind, extra, error] of START) {
    const h = makeGames();
    const before = JSON.stringify(h.games.snapshot());
    assert.equal((await h.start(startBody(kind, extra))).error, error, `${kind} ${JSON.stringify(extra)}`);
    assert.equal(JSON.stringify(h.games.snapshot()), before);
    assert.equal(h.rec.saves, 0, 'nothing was saved');
  }
});

test('refusals: starts are clamped to the booth ranges', async () => {
  const cases = [
    ['horserace', { horses: 99, betSec: 1, raceSec: 1e6, lobbyMin: -4 }, (c) => [c.horses, c.betSec, c.raceSec, c.lobbyMin], [8, 15, 120, 1]],
    ['boxes', { boxCount: 0, offerEvery: 0, pickSec: 100, openSec: 0, popSec: 9, offerSec: 1, boxWait: 1e3 }, (c) => [c.prizes.length, c.offerEvery, c.pickSec, c.openSec, c.popSec, c.offerSec, c.boxWait], [8, 1, 45, 1, 6, 5, 30]],
    ['raffle', { raffleSec: 0, raffleSlip: 50, tickets: [{ color: 'red', from: 2000, to: -5 }] }, (c) => [c.sec, c.slip, c.tickets[0].from, c.tickets[0].to, c.tickets[0].color, c.tickets[0].name], [1, 20, 1, 999, '#EAB308', 'Gold']],
    ['wheel', { spinMs: 1 }, (c) => [c.spinMs], [3000]],
  ];
  for (const [kind, extra, pick, want] of cases) {
    const h = makeGames();
    assert.deepEqual(await h.start(startBody(kind, extra)), { ok: true });
    assert.deepEqual(pick(h.games.snapshot().game.cfg), want, kind);
  }
});

// [kind, how far to play, who acts ('booth' or a guest id), action, body, error]
const ACTIONS = [
  ['raffle', 'start', 'booth', 'spin', {}, 'That action is not part of this game.'],
  ['raffle', 'start', 'booth', 'begin', {}, 'There is no lobby to begin.'],
  ['raffle', 'start', 'ann', 'join', {}, 'Joining is closed for this game.'],
  ['wheel', 'start', 'booth', 'next', {}, 'That action is not part of this game.'],
  ['wheel', 'paused', 'booth', 'spin', { spinMs: 5000 }, 'The game is paused. Resume it first.'],
  ['horserace', 'start', 'booth', 'confirm-winner', { voter: 'ann' }, 'That guest did not win.'],
  ['horserace', 'start', 'booth', 'kick-player', { voter: 'zed' }, 'That guest is not in this game.'],
  ['horserace', 'start', 'booth', 'rename-team', { teamId: 't1', name: 'x' }, 'No such team.'],
  ['horserace', 'start', '', 'join', {}, 'Join the wall first.'],
  ['horserace', 'bets', 'ann', 'bet', { horse: 0 }, 'Pick one of the runners.'],
  ['horserace', 'bets', 'bob', 'bet', { voter: 'ann', horse: 2 }, 'Join the race first.'],
  ['horserace', 'paused', 'booth', 'next', {}, 'The game is paused. Resume it first.'],
  ['boxes', 'start', 'booth', 'box-continue', {}, 'The player has not picked their box yet.'],
  ['boxes', 'start', 'booth', 'box-offer', { offer: '£5' }, 'No offer is due now.'],
  ['boxes', 'start', 'ann', 'pick', { n: 1 }, 'Only the player can pick a box.'],
  ['boxes', 'play', 'bob', 'pick', { n: 1 }, 'Only the player can pick a box.'],
  ['boxes', 'play', 'bob', 'accept', {}, 'Only the player can take the deal.'],
  ['boxes', 'play', 'ann', 'accept', {}, 'There is no offer now.'],
  ['boxes', 'play', 'ann', 'swap', {}, 'There is nothing to swap now.'],
  ['boxes', 'play', 'booth', 'box-open', { n: 99 }, 'That box cannot be opened.'],
  ['boxes', 'play', 'ann', 'code', { code: '00000' }, 'The player is already chosen.'],
  ['boxes', 'kicked', 'ann', 'pick', { n: 2 }, 'Only the player can pick a box.'],
];

async function playTo(h, kind, where) {
  await h.start(startBody(kind, { lobbyMin: 1 }));
  if (kind === 'horserace' && where !== 'start') {
    await h.guest('ann', 'join');
    h.tick(60_000);
  }
  if (kind === 'boxes' && (where === 'play' || where === 'kicked')) {
    await h.guest('ann', 'code', { code: h.state().game.box.code });
    await h.guest('ann', 'pick', { n: 1 });
    await h.act('box-continue');
  }
  if (where === 'paused') await h.act('pause');
  if (where === 'kicked') await h.act('kick-player', { voter: 'ann' });
}

test('refusals: wrong phase, wrong guest, wrong action change nothing', async () => {
  for (const [kind, where, who, action, body, error] of ACTIONS) {
    const h = makeGames({ names: { ann: 'Ann', bob: 'Bob' } });
    await playTo(h, kind, where);
    h.state(); // deadlines due now run (and save) first
    await new Promise((r) => setImmediate(r));
    const before = JSON.stringify(h.games.snapshot());
    const saves = h.rec.saves;
    const r = who === 'booth' ? await h.act(action, body) : await h.guest(who, action, body);
    assert.equal(r.error, error, `${kind} ${where} ${who} ${action}`);
    assert.equal(JSON.stringify(h.games.snapshot()), before, `${kind} ${action}: nothing changed`);
    assert.equal(h.rec.saves, saves, `${kind} ${action}: nothing saved`);
  }
});
