// Open the Box played through the games seam on a settable clock.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { timing } from '../../server/games/boxes.js';
import { startTestWall, call, joinGuest, as } from '../helpers.js';
import { FREE_MISSES, waitAfter } from '../../server/games/code-gate.js';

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

test('boxes: wrong codes hold back their guest and address with a growing wait, never the whole game', async () => {
  const h = makeGames();
  await h.start(startBody('boxes', BODY));
  const code = h.state().game.box.code;
  const wrong = code === '11111' ? '22222' : '11111';
  const BAD = '10.0.0.66';
  // one phone, twelve guest ids, sixty wrong codes in three seconds
  let refused = 0;
  for (let i = 0; i < 60; i += 1) {
    const r = await h.guestFrom(BAD, `g${i % 12}`, 'code', { code: wrong });
    if (/^Too many wrong codes\. Try again in \d+:\d\d\.$/.test(r.error)) refused += 1;
    else assert.equal(r.error, 'That code is not right.');
    h.tick(50);
  }
  assert.equal(60 - refused, FREE_MISSES + 2, 'past the free tries, each wrong code waits 2 s, then 4 s');
  assert.match((await h.guestFrom(BAD, 'fresh', 'code', { code })).error, /Too many wrong codes/, 'a new guest id from that address waits too, even with the right code');
  const s = h.state();
  assert.match(s.gameStatus, /codes held: 10\.0\.0\.66 \(0:0[1-4]\)$/, 'the booth sees the address held back');
  assert.deepEqual(s.game.codeHolds.map((x) => [x.addr, x.misses]), [[BAD, FREE_MISSES + 2]]);
  // the holder of the right code, on a phone of its own, gets in at once
  assert.deepEqual(await h.guestFrom('10.0.0.7', 'holder', 'code', { code }), { ok: true });
  assert.equal(h.state().game.box.phase, 'choose');
});

test('boxes: the wait grows per wrong code, survives a restart, and lets the holder in after it', async () => {
  assert.deepEqual([1, 3, 4, 5, 6, 12, 13, 40].map(waitAfter), [0, 0, 2000, 4000, 8000, 512_000, 900_000, 900_000]);
  const h = makeGames();
  await h.start(startBody('boxes', BODY));
  const code = h.state().game.box.code;
  const wrong = code === '11111' ? '22222' : '11111';
  for (let i = 0; i <= FREE_MISSES; i += 1) assert.equal((await h.guestFrom('10.0.0.5', 'g0', 'code', { code: wrong })).error, 'That code is not right.');
  const h2 = h.restart();
  assert.equal((await h2.guestFrom('10.0.0.5', 'g0', 'code', { code })).error, 'Too many wrong codes. Try again in 0:02.', 'the count survives a restart');
  assert.equal((await h2.guestFrom('10.0.0.9', 'g0', 'code', { code })).error, 'Too many wrong codes. Try again in 0:02.', 'the guest id is held on another address too');
  h2.tick(2000);
  assert.deepEqual(await h2.guestFrom('10.0.0.5', 'g0', 'code', { code }), { ok: true }, 'after the wait the right code gets in');
});

test('boxes: guessing from one address through a night gets under 50 tries', async () => {
  const h = makeGames();
  await h.start(startBody('boxes', BODY));
  const code = h.state().game.box.code;
  const wrong = code === '11111' ? '22222' : '11111';
  let tries = 0;
  for (const end = h.clock.t + 8 * 3600_000; h.clock.t < end; h.tick(1000)) {
    if ((await h.guestFrom('10.0.0.66', `g${tries % 12}`, 'code', { code: wrong })).error === 'That code is not right.') tries += 1;
  }
  assert.ok(tries < 50, `${tries} guesses in 8 hours`);
});

test('boxes server: guesses from one address are held back by address, whatever the guest id', async (t) => {
  const w = await startTestWall({ peerOf: (req) => req.headers['x-test-peer'] ?? '127.0.0.1' }); // the booth on loopback, phones on the LAN
  t.after(() => w.stop());
  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('boxes', BODY))).json.ok, true);
  const code = (await call(w.base, 'GET', '/api/state')).json.game.box.code;
  const wrong = code === '11111' ? '22222' : '11111';
  const from = (peer) => ({ 'x-test-peer': peer });
  const ids = [];
  for (let i = 0; i < 6; i += 1) ids.push(await joinGuest(w.base, `Guess ${i}`, from('10.0.0.66')));
  const answers = [];
  for (const gid of ids) answers.push((await call(w.base, 'POST', '/api/guest/game', { action: 'code', code: wrong }, { ...as(gid), ...from('10.0.0.66') })).json.error);
  assert.deepEqual(answers.slice(0, FREE_MISSES + 1), Array(FREE_MISSES + 1).fill('That code is not right.'));
  assert.match(answers.at(-1), /^Too many wrong codes\. Try again in 0:0\d\.$/);
  assert.match((await call(w.base, 'GET', '/api/state')).json.gameStatus, /codes held: 10\.0\.0\.66/);
  const holder = await joinGuest(w.base, 'Holder', from('10.0.0.7'));
  assert.deepEqual((await call(w.base, 'POST', '/api/guest/game', { action: 'code', code }, { ...as(holder), ...from('10.0.0.7') })).json, { ok: true });
});

test('boxes: every choice of the player on a clock carries it to the TV and the phone', async () => {
  const h = makeGames({ names: { ann: 'Ann' } });
  await h.start(startBody('boxes', BODY));
  const clockOf = () => {
    const v = h.view('ann');
    return { step: v.step, tv: h.packed().CLOCK?.[0] ?? null, remain: h.display().gameRemain, timed: v.timed, phone: v.remainMs };
  };
  await h.guest('ann', 'code', { code: h.state().game.box.code });
  await h.guest('ann', 'pick', { n: 1 });
  await h.act('box-continue');
  const seen = [];
  seen.push(clockOf()); // pick
  for (const n of [2, 3]) { await h.guest('ann', 'pick', { n }); h.tick(W); }
  await h.act('box-offer', { offer: '£25' });
  seen.push(clockOf()); // offer
  await h.guest('ann', 'reject');
  await h.guest('ann', 'pick', { n: 4 });
  h.tick(W);
  h.tick(1000);
  seen.push(clockOf()); // swap or keep
  assert.deepEqual(seen.map((c) => c.step), ['play', 'offer', 'swap']);
  for (const [c, sec] of [[seen[0], 10], [seen[1], 10], [seen[2], 9]]) {
    assert.deepEqual([c.tv?.[1], c.remain, c.timed, c.phone], [String(sec === 9 ? 10_000 : sec * 1000), sec, true, sec * 1000], c.step);
  }
  h.tick(9000);
  assert.equal(h.view('ann').step, 'swapwait', 'the swap step times out to keep');
  assert.equal(h.view('ann').timed, false, 'the wait for the reveal is not the player\'s clock');
});
