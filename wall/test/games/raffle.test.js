// The raffle played through the games seam on a settable clock.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';

const TICKETS = [{ name: 'Red', color: '#E11D48', from: 1, to: 3 }, { name: 'Blue', color: '#2563eb', from: 10, to: 11 }];

test('raffle: draw with the bar, pause freezes it, every ticket once, then finished', async () => {
  const h = makeGames();
  assert.deepEqual(await h.start(startBody('raffle', { tickets: TICKETS, raffleSec: 3, prize: 'A\tbottle\nof fizz' })), { ok: true });
  let s = h.state();
  assert.equal(s.gameActive, true);
  assert.equal(s.game.kind, 'raffle');
  assert.equal(s.game.phase, 'ready');
  assert.equal(s.game.finished, false);
  let p = h.packed();
  assert.deepEqual(p.RAFFLE, [['ready', '0']]);
  assert.deepEqual(p.COUNTS, [['1', '1', '0', '5']]);
  assert.deepEqual(p.HOST, [[]]);
  assert.equal(p.CLOCK, undefined);
  assert.equal(h.display().gameHeadline, 'A bottle of fizz', 'TAB and LF never reach the TV');

  assert.deepEqual(await h.act('next'), { ok: true });
  const first = h.display().gamePacked;
  p = h.packed();
  assert.deepEqual(p.RAFFLE, [['draw', '0']]);
  assert.deepEqual(p.CLOCK, [[String(h.clock.t + 3000), '3000']]);
  assert.equal(p.CALLED, undefined, 'the ticket being drawn stays hidden until the bar ends');
  assert.deepEqual(p.COUNTS, [['1', '1', '0', '5']]);
  assert.equal((await h.act('next')).error, 'A draw is running.');
  h.tick(1000);
  assert.equal(h.display().gamePacked, first, 'packed records are byte-stable while the bar runs');

  assert.deepEqual(await h.act('pause'), { ok: true });
  assert.deepEqual(await h.act('pause'), { ok: true }, 'pause is idempotent');
  h.tick(10_000);
  s = h.state();
  assert.equal(s.game.paused, true);
  assert.match(s.gameStatus, /PAUSED/);
  assert.equal(h.display().gamePhase, 'paused');
  p = h.packed();
  assert.deepEqual(p.RAFFLE, [['draw', '0']], 'the raffle view is kept while paused');
  assert.deepEqual(p.CLOCK, [['hold', '2000', '3000']]);
  assert.equal((await h.act('next')).error, 'The game is paused. Resume it first.');
  await h.act('resume');
  assert.deepEqual(await h.act('resume'), { ok: true }, 'resume when not paused does nothing');
  assert.doesNotMatch(h.state().gameStatus, /PAUSED|CLAIM/);
  assert.deepEqual(h.packed().CLOCK, [[String(h.clock.t + 2000), '3000']]);

  h.tick(2000);
  p = h.packed();
  assert.deepEqual(p.RAFFLE, [['show', '0']]);
  assert.equal(p.CALLED.length, 1);
  const [num, color, printed] = p.TICKET[0];
  assert.ok(['#E11D48', '#2563EB'].includes(color));
  assert.equal(printed, `${color === '#E11D48' ? 'Red' : 'Blue'} ${num}`);
  assert.deepEqual(p.COUNTS, [['1', '1', '1', '4']]);
  assert.deepEqual(h.rec.chat, [`Raffle: ${printed}`]);

  for (let i = 0; i < 4; i += 1) {
    assert.deepEqual(await h.act('next'), { ok: true });
    h.tick(3000);
  }
  p = h.packed();
  const drawn = p.CALLED.map(([n, c]) => `${c} ${n}`).sort();
  assert.deepEqual(drawn, ['#2563EB 10', '#2563EB 11', '#E11D48 1', '#E11D48 2', '#E11D48 3']);
  s = h.state();
  assert.equal(s.game.finished, true);
  assert.equal(s.game.left, 0);
  const before = JSON.stringify(h.games.snapshot());
  assert.equal((await h.act('next')).error, 'No tickets left.');
  assert.equal(JSON.stringify(h.games.snapshot()), before);

  await h.act('raffle-tally', { showCalled: false, showLeft: true });
  assert.deepEqual(h.packed().COUNTS, [['0', '1', '5', '0']]);

  assert.deepEqual(await h.act('end'), { ok: true });
  s = h.state();
  assert.equal(s.gameActive, false);
  assert.equal(s.game.kind, '');
  assert.equal(s.gameStatus, '');
});

test('raffle: slips cut each range into groups and print the range', async () => {
  const h = makeGames();
  await h.start(startBody('raffle', { tickets: [{ name: 'Green', color: '#16A34A', from: 1, to: 12 }], raffleSlips: true, raffleSlip: 5 }));
  assert.deepEqual(h.packed().COUNTS, [['1', '1', '0', '3']]);
  const seen = [];
  for (let i = 0; i < 3; i += 1) {
    await h.act('next');
    h.tick(1000);
    seen.push(h.packed().TICKET[0][0]);
  }
  assert.deepEqual(seen.sort(), ['1-5', '11-12', '6-10']);
  assert.deepEqual(h.packed().RAFFLE, [['show', '1']]);
  assert.equal((await h.act('next')).error, 'No slips left.');
});

test('raffle: a restart mid-draw keeps the draw and finishes it', async () => {
  const h = makeGames();
  await h.start(startBody('raffle', { tickets: TICKETS, raffleSec: 5 }));
  await h.act('next');
  h.tick(2000);
  const drawn = h.games.snapshot().game.s.drawn;
  const h2 = h.restart();
  assert.equal(h2.state().game.phase, 'draw');
  assert.deepEqual(h2.games.snapshot().game.s.drawn, drawn);
  assert.deepEqual(h2.packed().CLOCK, h.packed().CLOCK);
  h2.tick(3000);
  assert.equal(h2.state().game.phase, 'show');
  assert.equal(h2.state().game.called, 1);
});

test('raffle: guests see the revealed draws only', async () => {
  const h = makeGames();
  await h.start(startBody('raffle', { tickets: TICKETS, raffleSec: 2 }));
  assert.deepEqual(h.games.guestView('', h.clock.t).ok, true);
  await h.act('next');
  let v = h.view('g1');
  assert.equal(v.drawing, true);
  assert.equal(v.winner, null);
  assert.deepEqual(v.drawn, []);
  h.tick(2000);
  v = h.view('g1');
  assert.equal(v.drawn.length, 1);
  assert.deepEqual(v.winner, v.drawn[0]);
  assert.equal((await h.guest('g1', 'join')).error, 'Joining is closed for this game.');
});
