// Open the Box played through the games seam on a settable clock.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { timing, CODE_TRIES } from '../../server/games/boxes.js';

const BODY = {
  boxCount: 5, offerEvery: 2, pickSec: 10, openSec: 2, popSec: 2, offerSec: 10, boxWait: 3,
  prizes: ['£5', 'Crisps', '  ', 'A car', '£1,000', 'not in play'],
};
const W = timing({ openSec: 2, popSec: 2 }).w;

async function toPlay(h) {
  await h.start(startBody('boxes', BODY));
  const code = h.state().game.box.code;
  assert.equal((await h.guest('ann', 'code', { code })).ok, true);
  assert.equal((await h.guest('ann', 'pick', { n: 3 })).ok, true);
  assert.deepEqual(await h.act('box-continue'), { ok: true });
  return code;
}

test('boxes: code, own box, opens, offer rejected, swap, final reveal', async () => {
  const h = makeGames({ names: { ann: 'Ann', bob: 'Bob' } });
  assert.deepEqual(await h.start(startBody('boxes', BODY)), { ok: true });
  let s = h.state();
  const code = s.game.box.code;
  assert.match(code, /^\d{5}$/);
  assert.equal(s.game.code, code);
  assert.equal(s.game.box.phase, 'join');
  assert.deepEqual(s.game.boxes.map((b) => b.n), [1, 2, 3, 4, 5]);
  assert.deepEqual(s.game.boxes.map((b) => b.prize).sort(), ['A car', 'Crisps', '£1,000', '£30', '£5']);
  let p = h.packed();
  assert.deepEqual(p.TIMING, [['2000', '2000']]);
  assert.deepEqual(p.BOXPHASE, [['join']]);
  assert.equal(p.CLOCK, undefined);
  assert.deepEqual(p.PRIZE.map((r) => [r[0], r[1], r[2]]), [['£5', '0', '0'], ['Crisps', '0', '0'], ['£30', '0', '0'], ['A car', '0', '1'], ['£1,000', '0', '1']]);
  assert.ok(p.BOX.every((b) => b.length === 7 && b[3] === ''), 'closed boxes keep their prize off the TV');
  assert.ok(!h.display().gamePacked.split(/[\t\n]/).includes(code), 'the code never reaches the TV');
  assert.equal(h.view('bob').boxes.every((b) => b.prize === ''), true);

  assert.equal((await h.guest('bob', 'code', { code: code === '12345' ? '54321' : '12345' })).error, 'That code is not right.');
  assert.equal((await h.guest('bob', 'pick', { n: 1 })).error, 'Only the player can pick a box.');
  assert.deepEqual(await h.guest('ann', 'code', { code: ` ${code} ` }), { ok: true });
  assert.equal((await h.guest('bob', 'code', { code })).error, 'The player is already chosen.');
  s = h.state();
  assert.equal(s.game.box.phase, 'choose');
  assert.equal(s.game.box.player, 'Ann');
  assert.equal(h.view('ann').isPlayer, true);
  assert.equal((await h.act('box-continue')).error, 'The player has not picked their box yet.');
  await h.guest('ann', 'pick', { n: 3 });
  assert.equal(h.state().game.box.phase, 'ready');
  assert.equal((await h.act('box-open', { n: 1 })).error, 'Boxes open only while the player picks.');
  await h.act('box-continue');

  p = h.packed();
  assert.deepEqual(p.CLOCK, [[String(h.clock.t + 10_000), '10000']]);
  assert.equal(p.BOX[2][2], '1', 'box 3 is the player\'s');
  assert.equal((await h.guest('ann', 'pick', { n: 3 })).error, 'Pick a closed box that is not yours.');
  assert.equal((await h.act('box-open', { n: 3 })).error, 'That box cannot be opened.');
  const t1 = h.clock.t;
  await h.guest('ann', 'pick', { n: 1 });
  p = h.packed();
  assert.deepEqual(p.BOXPHASE, [['opening']]);
  assert.equal(p.BOX[0][1], '1');
  assert.equal(p.BOX[0][4], String(t1));
  assert.notEqual(p.BOX[0][3], '');
  const struck = p.PRIZE.find((r) => r[0] === p.BOX[0][3]);
  assert.equal(struck[1], String(t1));
  h.tick(W);
  assert.equal(h.state().game.box.phase, 'play');

  h.tick(10_000); // time to pick ran out: a box opens by itself
  assert.equal(h.state().game.box.phase, 'opening');
  assert.equal(h.state().game.boxes.filter((b) => b.open).length, 2);
  h.tick(W);
  assert.equal(h.state().game.box.phase, 'dealwait');
  assert.equal((await h.act('box-offer', { offer: ' ' })).error, 'Type an offer.');
  assert.deepEqual(await h.act('box-offer', { offer: '£25' }), { ok: true });
  assert.deepEqual(h.packed().OFFER, [['£25']]);
  assert.equal(h.view('bob').offer, '£25');
  assert.equal((await h.guest('bob', 'accept')).error, 'Only the player can take the deal.');
  await h.guest('ann', 'reject');
  assert.equal(h.state().game.box.phase, 'play');

  const next = h.state().game.boxes.find((b) => !b.open && !b.mine);
  await h.guest('ann', 'pick', { n: next.n });
  h.tick(W);
  assert.equal(h.state().game.box.phase, 'swap');
  await h.guest('ann', 'swap');
  s = h.state();
  assert.equal(s.game.box.phase, 'swapwait');
  const mine = s.game.boxes.find((b) => b.mine);
  assert.notEqual(mine.n, 3, 'the swap gave the player the other box');
  h.tick(3000);
  p = h.packed();
  assert.deepEqual(p.BOXPHASE, [['final']]);
  const lastTwo = p.BOX.filter((b) => b[4] === String(h.clock.t));
  assert.equal(lastTwo.length, 2, 'both last boxes open at the same moment');
  assert.deepEqual(p.THEIR, [[mine.prize]]);
  assert.deepEqual(p.WON, [[mine.prize]]);
  h.tick(W);
  assert.equal(h.state().game.box.phase, 'results');
  assert.equal(h.state().gameStatus, 'Open the Box · finished');
});

test('boxes: a deal taken, then the player\'s own box is shown', async () => {
  const h = makeGames({ names: { ann: 'Ann' } });
  await toPlay(h);
  await h.guest('ann', 'pick', { n: 1 });
  h.tick(W);
  await h.guest('ann', 'pick', { n: 2 });
  h.tick(W);
  await h.act('box-offer', { offer: '£40' });
  h.tick(5000);
  await h.act('pause');
  assert.equal(h.packed().CLOCK, undefined, 'the decision clock is left out while paused');
  assert.deepEqual(h.packed().BOXPHASE, [['offer']]);
  h.tick(30_000);
  await h.act('resume');
  assert.deepEqual(h.packed().CLOCK, [[String(h.clock.t + 5000), '10000']], 'and re-anchored after');
  await h.guest('ann', 'accept');
  let p = h.packed();
  assert.deepEqual(p.BOXPHASE, [['taken']]);
  assert.deepEqual(p.WON, [['£40']]);
  h.tick(3000);
  p = h.packed();
  assert.deepEqual(p.BOXPHASE, [['theirbox']]);
  const own = p.BOX.find((b) => b[2] === '1');
  assert.equal(own[1], '1');
  assert.deepEqual(p.THEIR, [[own[3]]]);
  h.tick(W);
  assert.equal(h.state().game.box.phase, 'results');
});

test('boxes: code guesses are limited per guest and over all guests, with no hint', async () => {
  const h = makeGames();
  await h.start(startBody('boxes', BODY));
  const code = h.state().game.box.code;
  const wrong = code === '11111' ? '22222' : '11111';
  for (let i = 0; i < CODE_TRIES.perGuest; i += 1) assert.equal((await h.guest('g0', 'code', { code: wrong })).error, 'That code is not right.');
  assert.equal((await h.guest('g0', 'code', { code })).error, 'Too many wrong codes. Ask the host.', 'even the right code is refused now');
  const h2 = h.restart();
  assert.equal((await h2.guest('g0', 'code', { code })).error, 'Too many wrong codes. Ask the host.', 'the count survives a restart');
  for (let g = 1; g * CODE_TRIES.perGuest < CODE_TRIES.overall; g += 1) {
    for (let i = 0; i < CODE_TRIES.perGuest; i += 1) await h2.guest(`g${g}`, 'code', { code: wrong });
  }
  assert.equal((await h2.guest('fresh', 'code', { code })).error, 'Code entry is closed for this game. Ask the host.');
  assert.equal(h2.state().game.box.phase, 'join');
});
