// Bingo through the real wall server on a settable clock: the booth starts and calls, two phones join and
// claim, the TV reads the board; paper tickets as a PDF read back with pdftotext.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startTestWall, call, joinGuest, as } from '../helpers.js';
import { startBody, parsePacked, T0 } from './fixture.js';
import { cardWins } from '../../server/games/tickets/numbers.js';

const action = (w, body) => call(w.base, 'POST', '/api/game-action', body).then((r) => r.json);
const state = (w) => call(w.base, 'GET', '/api/state').then((r) => r.json);
const display = (w) => call(w.base, 'GET', '/api/display').then((r) => JSON.parse(r.text));
const view = (w, gid) => call(w.base, 'GET', '/api/guest/game', undefined, as(gid)).then((r) => r.json.game);
const guest = (w, gid, body) => call(w.base, 'POST', '/api/guest/game', body, as(gid)).then((r) => r.json);

test('bingo server: a 30-ball game from the booth, two phones, a line and a full house', async (t) => {
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t });
  t.after(() => w.stop());
  const body = startBody('bingo', { balls: 30, autoSec: 5, lobbyMin: 1, maxTwoline: 0, freeSingles: 1, autoCall: false, prizeLine: 'Crisps', prizeHouse: 'Pint' });
  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', body)).json, { ok: true });
  const ann = await joinGuest(w.base, 'Ann');
  const bob = await joinGuest(w.base, 'Bob');
  assert.equal((await guest(w, ann, { action: 'join' })).ok, true);
  assert.equal((await guest(w, bob, { action: 'join' })).ok, true);
  let d = await display(w);
  assert.deepEqual([d.gameKind, d.gamePhase, d.gameTitle, d.gameRemain], ['bingo', 'lobby', 'BINGO', 60]);
  clock.t += 60_000;
  const s0 = await state(w);
  assert.deepEqual(s0.game.roster.map((p) => [p.name, p.tickets]), [['Ann', 1], ['Bob', 1]]);
  assert.equal(s0.game.callReady, true);

  const card = (await view(w, ann)).cards[0];
  for (const stage of ['line', 'house']) {
    for (let i = 0; i < 40; i += 1) {
      const called = new Set((await state(w)).game.called);
      if (cardWins(card, stage, called)) break;
      clock.t += 5000; // the next automatic call
    }
    const other = (await view(w, bob)).cards[0];
    assert.equal((await guest(w, bob, { action: 'claim', card: card.id })).error, 'That card is not yours.');
    assert.deepEqual(await guest(w, ann, { action: 'claim' }), { ok: true });
    const s = await state(w);
    assert.match(s.gameStatus, /CLAIM/);
    assert.deepEqual(s.game.claimsWaiting.map((c) => [c.name, c.kind]), [['Ann', stage]]);
    d = await display(w);
    assert.equal(d.gamePhase, 'paused');
    assert.match(parsePacked(d.gamePacked).CLAIMDETAIL[0][0], /Ann/);
    assert.ok(other);
    await action(w, { action: 'confirm-claim', voter: ann, claimKind: stage });
    assert.equal((await view(w, ann)).outcome.result, 'won');
  }
  d = await display(w);
  assert.equal(d.gamePhase, 'housewait');
  clock.t += 8000;
  d = await display(w);
  assert.equal(d.gamePhase, 'results');
  assert.equal(d.gameDuration, 20);
  assert.deepEqual(parsePacked(d.gamePacked).WIN, [['Ann', 'Crisps'], ['Ann', 'Pint']]);
  clock.t += 20_000;
  assert.equal((await state(w)).gameActive, false);
  assert.equal((await display(w)).gameActive, false);
});

test('bingo server: paper tickets as a PDF, with no game running', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const r = await action(w, { action: 'bingo-tickets-pdf', count: 13, balls: 90 });
  assert.equal(r.ok, true, JSON.stringify(r));
  assert.equal(r.count, 13);
  assert.ok(path.isAbsolute(r.file) && r.file.startsWith(w.dataDir), r.file);
  assert.equal(execFileSync('pdfinfo', [r.file]).toString().match(/Pages:\s+(\d+)/)[1], '3');
  const text = execFileSync('pdftotext', ['-layout', '-f', '1', '-l', '1', r.file, '-']).toString();
  assert.match(text, /ticket 1 of 13/);
  // the first ticket's fifteen numbers, in the rows of the page
  const first = text.split(/\n[^\n]*ticket 2 of 13/)[0].split(/ticket 1 of 13[^\n]*\n/)[1];
  const nums = first.match(/\d+/g).map(Number);
  assert.equal(nums.length, 15);
  assert.ok(nums.every((n) => n >= 1 && n <= 90));
  assert.equal(new Set(nums).size, 15);

  // a strip of six on every full page holds 1..90 once
  const page = execFileSync('pdftotext', ['-f', '1', '-l', '1', r.file, '-']).toString()
    .split('\n').filter((l) => /^\d+$/.test(l.trim())).map(Number).sort((a, b) => a - b);
  assert.deepEqual(page, Array.from({ length: 90 }, (_, i) => i + 1));

  assert.match((await action(w, { action: 'bingo-tickets-pdf', count: 1001, balls: 90 })).error, /at most 1000/);
  // a data folder where the PDF cannot go: the reply says so
  fs.rmSync(path.join(w.dataDir, 'tickets'), { recursive: true });
  fs.writeFileSync(path.join(w.dataDir, 'tickets'), 'not a folder');
  const bad = await action(w, { action: 'bingo-tickets-pdf', count: 1, balls: 75 });
  assert.equal(bad.ok, false);
  assert.match(bad.error, /could not be written/);
});
