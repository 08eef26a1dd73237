// The games through the real wall server: a raffle played with the booth endpoints on a settable clock, and
// a SIGKILL during a raffle draw and during a race's bets.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call, joinGuest, as } from '../helpers.js';
import { crashableWall } from './crash.js';
import { startBody, parsePacked, T0 } from './fixture.js';


test('server: a raffle through /api/game-start and /api/game-action', async (t) => {
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t });
  t.after(() => w.stop());
  const tickets = [{ name: 'Red', color: '#E11D48', from: 1, to: 2 }];
  const r = await call(w.base, 'POST', '/api/game-start', startBody('raffle', { tickets, raffleSec: 2 }));
  assert.deepEqual(r.json, { ok: true });
  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('wheel'))).json.error, 'A game is running. End it first.');

  let s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.gameActive, true);
  assert.equal(s.game.kind, 'raffle');
  assert.equal(s.game.phase, 'ready');
  assert.deepEqual((await call(w.base, 'POST', '/api/game-action', { action: 'next' })).json, { ok: true });
  let d = JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  assert.equal(d.gameKind, 'raffle');
  assert.equal(d.gamePhase, 'draw');
  assert.deepEqual(parsePacked(d.gamePacked).CLOCK, [[String(T0 + 2000), '2000']]);

  const gid = await joinGuest(w.base, 'Ann');
  const view = (await call(w.base, 'GET', '/api/guest/game', undefined, as(gid))).json;
  assert.equal(view.game.kind, 'raffle');
  assert.equal(view.game.drawing, true);

  clock.t += 2000;
  d = JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  assert.equal(d.gamePhase, 'show');
  assert.equal(parsePacked(d.gamePacked).TICKET.length, 1);
  await call(w.base, 'POST', '/api/game-action', { action: 'next' });
  clock.t += 2000;
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.finished, true);
  assert.equal((await call(w.base, 'POST', '/api/game-action', { action: 'next' })).json.error, 'No tickets left.');
  assert.deepEqual((await call(w.base, 'POST', '/api/game-action', { action: 'end' })).json, { ok: true });
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.gameActive, false);
  assert.equal(s.gameStatus, 'No game running.');
});

test('server: SIGKILL mid raffle draw and mid race bets loses nothing', { timeout: 300_000 }, async (t) => {
  const w = await crashableWall(t);
  const r = await call(w.base, 'POST', '/api/game-start', startBody('raffle', { raffleSec: 30 }));
  assert.equal(r.json.ok, true, r.json.error);
  await call(w.base, 'POST', '/api/game-action', { action: 'next' });
  const before = parsePacked(JSON.parse((await call(w.base, 'GET', '/api/display')).text).gamePacked);
  await w.crash();
  let s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.kind, 'raffle');
  assert.equal(s.game.phase, 'draw');
  const after = parsePacked(JSON.parse((await call(w.base, 'GET', '/api/display')).text).gamePacked);
  assert.deepEqual(after.CLOCK, before.CLOCK, 'the draw goes on with its deadline');
  await call(w.base, 'POST', '/api/game-action', { action: 'end' });

  await call(w.base, 'POST', '/api/game-start', startBody('horserace', { lobbyMin: 1, betSec: 90 }));
  const ann = await joinGuest(w.base, 'Ann');
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'join' }, as(ann))).json.ok, true);
  await call(w.base, 'POST', '/api/game-action', { action: 'begin' });
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'bet', horse: 3 }, as(ann))).json.ok, true);
  await w.crash();
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.phase, 'bets');
  assert.deepEqual(s.game.runners.map((x) => [x.name, x.horse]), [['Ann', 3]]);
  assert.equal((await call(w.base, 'GET', '/api/guest/game', undefined, as(ann))).json.game.horse, 3);
});

test('server: SIGKILL mid bingo keeps every saved change made after the saved text was reused', { timeout: 300_000 }, async (t) => {
  const w = await crashableWall(t);
  const guestGame = (gid, body) => call(w.base, 'POST', '/api/guest/game', body, as(gid)).then((r) => r.json);
  const cardsOf = (gid) => call(w.base, 'GET', '/api/guest/game', undefined, as(gid)).then((r) => r.json.game.cards);
  const r = await call(w.base, 'POST', '/api/game-start', startBody('bingo', { hostStart: true, autoSec: 0, freeSingles: 1, autoCall: false }));
  assert.equal(r.json.ok, true, r.json.error);
  const ann = await joinGuest(w.base, 'Ann');
  const bob = await joinGuest(w.base, 'Bob');
  assert.equal((await guestGame(ann, { action: 'join' })).ok, true);
  await call(w.base, 'POST', '/api/guest/post', { text: 'first' }, as(ann)); // a save that reuses the game's text
  const [card] = await cardsOf(ann);
  const n = card.rows.flat().find((x) => x > 0);
  assert.equal((await guestGame(ann, { action: 'dab', card: card.id, n })).ok, true);
  await call(w.base, 'POST', '/api/guest/post', { text: 'second' }, as(ann)); // the dab is not saved by itself
  assert.equal((await guestGame(bob, { action: 'join' })).ok, true); // a saved change after the reused text
  await call(w.base, 'POST', '/api/game-action', { action: 'begin' });
  await call(w.base, 'POST', '/api/game-action', { action: 'next' });
  const called = (await call(w.base, 'GET', '/api/state')).json.game.called;
  const bobCards = await cardsOf(bob);
  await w.crash();
  const s = (await call(w.base, 'GET', '/api/state')).json;
  assert.deepEqual([s.game.kind, s.game.phase, s.game.called], ['bingo', 'play', called]);
  assert.deepEqual(s.game.roster.map((p) => [p.name, p.tickets]), [['Ann', 1], ['Bob', 1]]);
  assert.deepEqual(await cardsOf(bob), bobCards);
  assert.deepEqual((await cardsOf(ann))[0].dabs, [n], 'the dab went to disk with the next saved change');
});
