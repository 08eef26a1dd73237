// The prize wheel played through the games seam on a settable clock.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { wedgeAt } from '../../server/games/wheel.js';

test('wheel: every spin lands inside the winner\'s wedge and starts where the last one ended', async () => {
  const h = makeGames();
  assert.deepEqual(await h.start(startBody('wheel', { wedges: ' Pint ,,Shot,Shoutout,Skip a song,Crisps', spinMs: 99_000 })), { ok: true });
  let s = h.state();
  assert.equal(s.game.phase, 'ready');
  assert.deepEqual(s.game.wedges, ['Pint', 'Shot', 'Shoutout', 'Skip a song', 'Crisps'], 'blank wedges are dropped');
  assert.equal(s.game.wheelPrize, '');
  assert.deepEqual(h.packed().WEDGE.map((w) => w[0]), s.game.wedges);
  assert.equal(h.packed().SPIN, undefined);

  let prevEnd = 0;
  const won = new Set();
  for (let i = 0; i < 60; i += 1) {
    assert.deepEqual(await h.act('spin', { spinMs: i === 0 ? 1 : 5000 }), { ok: true });
    const [start, end, startMs, len, winner] = h.packed().SPIN[0].map(Number);
    const n = 5;
    assert.equal(len, i === 0 ? 3000 : 5000, 'the action\'s spinMs, clamped to 3..20 s');
    assert.equal(startMs, h.clock.t);
    assert.equal(start, Math.round((prevEnd % 360) * 100) / 100);
    const turns = (end - start) / 360;
    assert.ok(turns >= 4 && turns < 9, `4..8 whole turns plus the rest (${turns})`);
    assert.equal(wedgeAt(end, n), winner);
    const inWedge = (((270 - end) % 360) + 360) % 360 / (360 / n) - winner;
    assert.ok(inWedge > 0.14 && inWedge < 0.86, 'never near a wedge edge');
    assert.equal(h.state().game.phase, 'spinning');
    assert.equal(h.state().game.wheelPrize, '', 'the prize shows once the wheel stops');
    assert.equal((await h.act('spin', { spinMs: 5000 })).error, 'The wheel is spinning.');
    h.tick(len - 100);
    assert.equal(h.display().gameRemain, 0.1);
    h.tick(100);
    s = h.state();
    assert.equal(s.game.phase, 'results');
    assert.equal(s.game.wheelPrize, s.game.wedges[winner]);
    won.add(winner);
    prevEnd = end;
  }
  assert.equal(won.size, 5, 'every wedge can win');
  assert.equal(h.state().game.results.length, 60);
});

test('wheel: a start without wedges is refused', async () => {
  const h = makeGames();
  assert.equal((await h.start(startBody('wheel', { wedges: ' , ,' }))).error, 'Type at least one prize on the wheel.');
  assert.equal(h.state().gameActive, false);
});

test('wheel: a comma the DJ typed inside a wedge keeps it one wedge', async () => {
  // the booth trims each wedge field and joins them with ","
  const cases = [
    ['Fish, chips,Pint', ['Fish, chips', 'Pint']],
    ['Pint,Fish, chips, peas,Shot', ['Pint', 'Fish, chips, peas', 'Shot']],
    ['£1, £2 or £3', ['£1, £2 or £3']],
    ['Pint,Shot', ['Pint', 'Shot']],
  ];
  for (const [wedges, want] of cases) {
    const h = makeGames();
    assert.deepEqual(await h.start(startBody('wheel', { wedges })), { ok: true });
    assert.deepEqual(h.state().game.wedges, want, wedges);
    assert.deepEqual(h.packed().WEDGE.map((w) => w[0]), want, `${wedges}: the TV's wedges`);
  }
  const h = makeGames();
  assert.deepEqual(await h.start(startBody('wheel', { wedges: ['Fish,chips', 'Pint'] })), { ok: true });
  assert.deepEqual(h.state().game.wedges, ['Fish,chips', 'Pint'], 'a list of wedges is taken as it stands');
});
