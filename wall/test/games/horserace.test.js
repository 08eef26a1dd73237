// The race played through the games seam on a settable clock.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';

const NAMES = { ann: 'Ann', bob: 'Bob\tthe\nBuilder', cat: 'Cat' };

async function raceToBets(h) {
  await h.start(startBody('horserace', { horses: 4, lobbyMin: 1, betSec: 20, raceSec: 10, prize: 'A pint', emojis: ['🦄', '', '🐢'] }));
  for (const gid of Object.keys(NAMES)) assert.equal((await h.guest(gid, 'join')).ok, true);
  h.tick(60_000);
  assert.equal(h.state().game.phase, 'bets');
}

test('race: lobby, bets, race, results with codes for the winners only', async () => {
  const h = makeGames({ names: NAMES });
  await h.start(startBody('horserace', { horses: 4, lobbyMin: 1, betSec: 20, raceSec: 10, prize: 'A pint', emojis: ['🦄', '', '🐢'] }));
  let d = h.display();
  assert.equal(d.gamePhase, 'lobby');
  assert.equal(d.gameRemain, 60);
  h.tick(250);
  assert.equal(h.display().gameRemain, 59.8, 'the countdown has 0.1 s steps, rounded up');
  assert.equal((await h.guest('ann', 'bet', { horse: 1 })).error, 'Betting opens after the lobby.');
  assert.equal((await h.guest('ann', 'join')).name, 'Ann');
  assert.equal((await h.guest('bob', 'join')).name, 'Bob the Builder', 'names lose TAB and LF');
  assert.equal(h.state().game.runners.length, 2);
  h.tick(59_750);

  d = h.display();
  assert.equal(d.gamePhase, 'bets');
  assert.equal(d.gameRemain, 20);
  let p = h.packed();
  assert.equal(p.HORSE.length, 4);
  assert.deepEqual(p.HORSE.map((r) => [r[0], r[2], r[6]]), [['1', '#E11D48', '🦄'], ['2', '#2563EB', '🐎'], ['3', '#EAB308', '🐢'], ['4', '#16A34A', '🐎']]);
  assert.equal((await h.guest('cat', 'join')).ok, true, 'late joins are allowed while betting is open');
  assert.equal((await h.guest('ann', 'bet', { horse: 9 })).error, 'Pick one of the runners.');
  assert.equal((await h.guest('zed', 'bet', { horse: 1 })).error, 'Join the race first.');
  for (const [gid, lane] of [['ann', 1], ['bob', 2], ['cat', 3], ['ann', 2]]) assert.equal((await h.guest(gid, 'bet', { horse: lane })).ok, true);
  p = h.packed();
  assert.deepEqual(p.HORSE.map((r) => r[7]), ['0', '2', '1', '0'], 'the bet bars count the current picks');
  assert.equal(h.view('ann').horse, 2);

  h.tick(20_000);
  const raceAt = h.clock.t;
  d = h.display();
  assert.equal(d.gamePhase, 'race');
  p = h.packed();
  assert.deepEqual(p.RACE, [[String(raceAt + 1000), '10000', 'race']]);
  const pos = p.HORSE.map((r) => Number(r[4]));
  assert.deepEqual(pos.slice().sort(), [0, 1, 2, 3], 'every runner has a place, none negative');
  assert.equal((await h.guest('cat', 'bet', { horse: 1 })).error, 'Betting is closed.');
  assert.equal(h.view('ann').order, null, 'phones learn the order only at the finish');
  const snap = JSON.stringify(h.games.snapshot());

  h.tick(11_000);
  assert.equal(h.state().game.phase, 'results');
  assert.deepEqual(h.packed().RACE, [[String(raceAt + 1000), '10000', 'results']]);
  const winLane = 1 + pos.indexOf(0);
  const s = h.state();
  assert.equal(s.game.winner, winLane);
  const codes = new Set();
  for (const r of s.game.runners) {
    assert.equal(r.win, r.horse === winLane);
    if (r.win) {
      assert.match(r.code, /^\d{5}$/);
      codes.add(r.code);
      assert.equal(h.view(r.voter).code, r.code, 'the winner sees their own code');
    } else {
      assert.equal(r.code, '');
      assert.equal(h.view(r.voter).code, '');
    }
  }
  assert.equal(codes.size, s.game.runners.filter((r) => r.win).length, 'codes are unique');
  const fields = h.display().gamePacked.split(/[\t\n]/);
  for (const c of codes) assert.ok(!fields.includes(c), 'codes never reach the TV');

  const loser = s.game.runners.find((r) => !r.win);
  if (loser) assert.equal((await h.act('confirm-winner', { voter: loser.voter })).error, 'That guest did not win.');
  const winner = s.game.runners.find((r) => r.win);
  if (winner) {
    assert.deepEqual(await h.act('confirm-winner', { voter: winner.voter }), { ok: true });
    assert.equal(h.state().game.runners.find((r) => r.voter === winner.voter).confirmed, true);
  }
  // the order was fixed when the race started: a restart at that moment gives the same result
  const h2 = makeGames({ names: NAMES, t: raceAt, saved: JSON.parse(snap) });
  h2.tick(11_000);
  assert.equal(h2.state().game.winner, winLane);
});

test('race: remove-runner takes a guest out for good; pause freezes the bets clock', async () => {
  const h = makeGames({ names: NAMES });
  await raceToBets(h);
  await h.guest('bob', 'bet', { horse: 2 });
  assert.deepEqual(await h.act('remove-runner', { voter: 'bob' }), { ok: true });
  assert.equal(h.state().game.runners.some((r) => r.voter === 'bob'), false);
  assert.equal((await h.guest('bob', 'join')).error, 'The host took you out of this game.');
  assert.equal(h.packed().HORSE[1][7], '0', 'their bet is gone from the bars');
  assert.equal((await h.act('remove-runner', { voter: 'bob' })).error, 'That guest is not in this race.');

  h.tick(5000);
  await h.act('pause');
  h.tick(60_000);
  assert.equal(h.state().game.phase, 'paused');
  assert.equal(h.state().game.step, 'bets');
  assert.equal(h.display().gameRemain, 15);
  assert.equal((await h.guest('ann', 'bet', { horse: 1 })).error, 'The game is paused.');
  await h.act('resume');
  h.tick(14_900);
  assert.equal(h.state().game.phase, 'bets');
  h.tick(100);
  assert.equal(h.state().game.phase, 'race');
});

test('race: a restart during the bets keeps every join and bet', async () => {
  const h = makeGames({ names: NAMES });
  await raceToBets(h);
  await h.guest('ann', 'bet', { horse: 3 });
  await h.guest('cat', 'bet', { horse: 4 });
  h.tick(7000);
  const h2 = h.restart();
  const s = h2.state();
  assert.equal(s.game.phase, 'bets');
  assert.deepEqual(s.game.runners.map((r) => [r.voter, r.horse]), [['ann', 3], ['bob', 0], ['cat', 4]]);
  assert.equal(h2.display().gameRemain, 13);
  assert.equal((await h2.guest('bob', 'bet', { horse: 1 })).ok, true);
});

test('race: begin or next ends the lobby at once', async () => {
  const h = makeGames({ names: NAMES });
  await h.start(startBody('horserace'));
  assert.deepEqual(await h.act('begin'), { ok: true });
  assert.equal(h.state().game.phase, 'bets');
  assert.equal(h.display().gameRemain, 45);
  assert.equal((await h.act('begin')).error, 'There is no lobby to begin.');
});

test('race: a bet names a runner by its whole lane number, nothing else', async () => {
  const h = makeGames({ names: NAMES });
  await raceToBets(h);
  for (const horse of [1.5, '1.5', 2.0000001, 0, -1, 5, 'x', '', null, true, [2], { n: 2 }]) {
    const r = await h.games.guestAction('ann', { action: 'bet', horse }, h.clock.t);
    assert.deepEqual([r.httpStatus, r.reply.error], [400, 'Pick one of the runners.'], JSON.stringify(horse));
  }
  assert.equal(h.state().game.runners.find((x) => x.voter === 'ann').bet, false, 'no bet was taken');
  assert.deepEqual(await h.guest('ann', 'bet', { horse: 2 }), { ok: true, horse: 2 });
  assert.deepEqual(await h.guest('bob', 'bet', { horse: '4' }), { ok: true, horse: 4 });
});
