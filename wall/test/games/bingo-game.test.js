// Bingo on the seam with a settable clock: claim checking, the prize stages, paper and pay tickets, the
// caller's words, kicking by name, and an event of two games.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { cardWins, cardNumbers } from '../../server/games/tickets/numbers.js';
import { setSpeechSink } from '../../server/games/speech.js';
import bingo, { CLOSED, WIN_HOLD_MS, RESULTS_SEC } from '../../server/games/bingo.js';

const NAMES = { a: 'Ann', b: 'Bob', c: 'Cy' };

/** A 30-ball game called by hand, Ann and Bob each with one free card, calls running. */
async function handGame(extra = {}) {
  const h = makeGames({ names: NAMES });
  assert.deepEqual(await h.start(startBody('bingo', { balls: 30, autoSec: 0, hostStart: true, freeSingles: 1, autoCall: false, ...extra })), { ok: true });
  await h.guest('a', 'join');
  await h.guest('b', 'join');
  await h.act('begin');
  return h;
}

/** The same game restarted with exactly these numbers called. */
function withCalled(h, called) {
  const snap = h.games.snapshot();
  snap.game.s.called = called;
  return makeGames({ names: NAMES, t: h.clock.t, saved: JSON.parse(JSON.stringify(snap)) });
}

const cardOf = (h, gid) => h.view(gid).cards[0];

test('bingo: claims are checked against the called numbers before they reach the host', async () => {
  const base = await handGame();
  const ann = cardOf(base, 'a');
  const bob = cardOf(base, 'b');
  const rows = ann.rows;
  // [what, called numbers, claim body, guest, open stage index, expected error (null: queued)]
  const cases = [
    ['a valid line', rows[0], {}, 'a', 0, null],
    ['a line on the named card', rows[1], { card: ann.id }, 'a', 0, null],
    ['one number short', rows[0].slice(1), {}, 'a', 0, /Not yet/],
    ['nothing called', [], {}, 'a', 0, /Not yet/],
    ['a card of another guest', rows[0], { card: bob.id }, 'a', 0, /not yours/],
    ['a made-up card', rows[0], { card: 'c999' }, 'a', 0, /not yours/],
    ['a stage that is not open', rows[0], { kind: 'house' }, 'a', 0, /not open/],
    ['two lines while two lines are open', [...rows[0], ...rows[2]], {}, 'a', 1, null],
    ['one line while two lines are open', rows[0], {}, 'a', 1, /Not yet/],
    ['a full house', rows.flat(), {}, 'a', 2, null],
    ['two lines while the house is open', [...rows[0], ...rows[1]], {}, 'a', 2, /Not yet/],
    ['a guest who has not joined', rows[0], {}, 'c', 0, /Join the game first/],
  ];
  for (const [what, called, body, gid, stage, err] of cases) {
    const snap = base.games.snapshot();
    snap.game.s.called = called;
    snap.game.s.stage = stage;
    const h = makeGames({ names: NAMES, t: base.clock.t, saved: JSON.parse(JSON.stringify(snap)) });
    const r = await h.guest(gid, 'claim', body);
    if (err) {
      assert.match(r.error ?? '', err, what);
      assert.equal(h.state().game.claimsWaiting.length, 0, `${what}: nothing reaches the host`);
      assert.equal(h.state().game.step, 'play', `${what}: the calls go on`);
    } else {
      assert.deepEqual(r, { ok: true }, what);
      const s = h.state();
      assert.equal(s.game.claimsWaiting[0].voter, gid, what);
      assert.equal(s.game.claimsWaiting[0].checked, true, what);
      assert.match(s.gameStatus, /CLAIM/, `${what}: the booth's claim signal`);
      assert.equal(s.game.step, 'paused', `${what}: the first claim pauses`);
    }
  }
});

test('bingo: line, two lines and full house in turn, then the winner hold, results and the end', async () => {
  const h = await handGame({ prizeLine: 'Pint', prizeHouse: '£50' });
  const card = cardOf(h, 'a');
  const stages = [];
  for (const stage of ['line', 'twoline', 'house']) {
    assert.equal(h.state().game.openStage, stage);
    while (!cardWins(card, stage, new Set(h.state().game.called))) assert.deepEqual(await h.act('next'), { ok: true });
    assert.deepEqual(await h.guest('a', 'claim'), { ok: true }, stage);
    assert.equal(h.display().gamePhase, 'paused');
    assert.match(h.packed().CLAIMDETAIL[0][0], /^Ann · /);
    assert.match((await h.act('next')).error, /claim is waiting/, 'no calls while a claim waits');
    assert.deepEqual(await h.act('confirm-claim', { voter: 'a', claimKind: stage }), { ok: true });
    stages.push(h.view('a').outcome);
  }
  assert.deepEqual(stages.map((o) => o.result), ['won', 'won', 'won']);
  let s = h.state();
  assert.equal(s.game.step, 'housewait');
  assert.equal(s.game.winHold, true);
  assert.equal(s.game.openStage, '');
  h.tick(WIN_HOLD_MS);
  assert.equal(h.display().gamePhase, 'results');
  assert.equal(h.display().gameDuration, RESULTS_SEC);
  assert.equal(h.display().gameRemain, RESULTS_SEC);
  assert.deepEqual(h.packed().WIN, [['Ann', 'Pint'], ['Ann', ''], ['Ann', '£50']]);
  h.tick(RESULTS_SEC * 1000);
  s = h.state();
  assert.equal(s.gameActive, false);
  assert.equal(s.game.eventWait, undefined);
  assert.ok(h.rec.chat.includes('Ann won full house'));
});

test('bingo: a false claim resumes the calls; the same-stage claims queue; autoCall claims for the guest', async () => {
  const h = await handGame({ mixedTickets: 1, physicalTickets: true, autoSec: 4 });
  assert.deepEqual(await h.act('manual-claim'), { ok: true });
  let s = h.state();
  assert.deepEqual(s.game.claimsWaiting.map((c) => [c.voter, c.kind, c.checked]), [['paper', 'line', false]]);
  assert.equal(s.game.step, 'paused');
  const called = s.game.called.length;
  h.tick(60_000);
  assert.equal(h.state().game.called.length, called, 'no automatic calls while a claim waits');
  assert.deepEqual(await h.act('manual-claim'), { ok: true });
  assert.deepEqual(await h.act('false-claim', { voter: 'paper' }), { ok: true });
  assert.equal(h.state().game.step, 'paused', 'the second claim still waits');
  assert.deepEqual(await h.act('false-claim', { voter: '', claimKind: 'line' }), { ok: true });
  assert.equal(h.state().game.step, 'play');
  assert.equal(h.state().game.openStage, 'line', 'a false claim leaves the stage open');
  assert.deepEqual(await h.act('false-claim', { voter: '', claimKind: 'line' }), { ok: true }, 'nothing waits: ignored');

  const auto = await handGame({ autoCall: true, autoSec: 3 });
  const card = cardOf(auto, 'a');
  for (let i = 0; i < 40 && !auto.state().game.claimsWaiting.length; i += 1) auto.tick(3000);
  const w = auto.state().game.claimsWaiting;
  assert.ok(w.length >= 1, 'a claim was filed');
  const mine = auto.view(w[0].voter).cards.find((c) => c.id === w[0].card);
  assert.ok(cardWins(mine, 'line', new Set(auto.state().game.called)), 'only a real line is claimed');
  assert.ok(card);
});

test('bingo: pay codes are single use and unguessable; paper only has no phone cards', async () => {
  const h = await handGame({ payTickets: true, freeSingles: 3 });
  assert.equal(h.view('a').cards.length, 0, 'pay: cards come only from codes');
  const r = await h.act('sell-strip');
  assert.match(r.code, /^[A-Z2-9]{8}$/);
  assert.equal(h.state().game.ticketSale.latest, r.code);
  assert.deepEqual(await h.guest('a', 'code', { code: r.code.toLowerCase() }), { ok: true });
  assert.equal(h.view('a').cards.length, 2, 'a 30-ball strip is two cards');
  assert.deepEqual(h.view('a').cards.flatMap(cardNumbers).sort((x, y) => x - y), Array.from({ length: 30 }, (_, i) => i + 1));
  assert.equal((await h.guest('b', 'code', { code: r.code })).error, 'That code is not right.', 'single use');
  const t = (await h.act('sell-ticket')).code;
  assert.notEqual(t, r.code);
  await h.guest('c', 'join');
  for (let i = 0; i < 5; i += 1) await h.guestFrom('10.0.0.66', i % 2 ? 'b' : 'c', 'code', { code: 'AAAAAAAA' });
  assert.match((await h.guestFrom('10.0.0.66', 'b', 'code', { code: t })).error, /Too many wrong codes/, 'guessing is held back');
  assert.match((await h.guestFrom('10.0.0.66', 'c', 'code', { code: t })).error, /Too many wrong codes/, 'for every guest id of that address');
  assert.match(h.state().gameStatus, /codes held: 10\.0\.0\.66/);
  assert.deepEqual(await h.guestFrom('10.0.0.7', 'a', 'code', { code: t }), { ok: true }, 'the holder on another phone gets in');

  const paper = await handGame({ physicalTickets: true, freeSingles: 2, payTickets: true, autoDab: true });
  const v = paper.view('a');
  assert.equal(v.cards.length, 0);
  assert.equal(v.paperOnly, true);
  assert.equal(v.autoDab, false, 'the auto flags are off for paper');
  assert.equal(v.canClaim, true, 'phoneCall: a claim button without a card');
  assert.deepEqual(await paper.guest('a', 'claim'), { ok: true });
  assert.equal(paper.state().game.claimsWaiting[0].checked, false);
  assert.equal(paper.state().game.physicalTickets, true);
  const quiet = await handGame({ physicalTickets: true, phoneCall: false });
  assert.match((await quiet.guest('a', 'claim')).error, /no card/);
});

test('bingo: the caller says the numbers and the wins; kick by name or voter id', async (t) => {
  const said = [];
  const old = setSpeechSink((text) => said.push(text));
  t.after(() => setSpeechSink(old));
  const h = await handGame({ balls: 75, callMode: 'slang', speakWins: true });
  await h.act('next');
  const n = h.state().game.called[0];
  assert.equal(h.display().gameHeadline, `${'BINGO'[Math.floor((n - 1) / 15)]}${n}`);
  assert.match(said[0], new RegExp(`${'BINGO'[Math.floor((n - 1) / 15)]} ${n}$`));
  await h.act('manual-claim');
  await h.act('confirm-claim', { voter: 'paper' });
  assert.equal(said.at(-1), 'A paper ticket wins 1 line');
  const quiet = await handGame({ callMode: 'off', speakWins: false });
  const before = said.length;
  await quiet.act('next');
  assert.equal(said.length, before, 'voice off says nothing');

  assert.equal((await h.act('bingo-kick', { voter: 'nobody', name: 'nobody' })).error, 'Nobody in this game has that name.');
  assert.deepEqual(await h.act('bingo-kick', { voter: 'bob', name: 'bob' }), { ok: true }, 'the typed name, any case');
  assert.deepEqual(await h.act('bingo-kick', { voter: 'a' }), { ok: true }, 'a voter id');
  assert.equal(h.state().game.roster.length, 0);
  assert.match((await h.guest('b', 'join')).error, /took you out/);
});

test('bingo: an event of two games keeps its players and closes registration', async () => {
  const h = makeGames({ names: NAMES });
  const eventGames = [
    { name: 'Warm-up', balls: 30, singles: 1, strips: 0 },
    { name: 'Big one', balls: 90, singles: 0, strips: 1 },
  ];
  const ev = { eventOn: true, eventContinue: false, eventIndex: 0, eventTitle: 'Friday', eventGames };
  assert.deepEqual(await h.start(startBody('bingo', { ...ev, balls: 30, freeSingles: 1, autoSec: 0, hostStart: true })), { ok: true });
  assert.deepEqual(h.packed().EVENTPACK, [['Friday']]);
  assert.equal(h.packed().EVENTCLOSED, undefined, 'the first game is open to all');
  await h.guest('a', 'join');
  await h.act('begin');
  assert.equal(h.state().game.eventNext, 'Big one');
  for (let i = 0; i < 3; i += 1) { await h.act('manual-claim'); await h.act('confirm-claim', { voter: 'paper' }); }
  h.tick(WIN_HOLD_MS + RESULTS_SEC * 1000);
  let s = h.state();
  assert.equal(s.gameActive, false);
  assert.deepEqual([s.game.kind, s.game.eventWait, s.game.eventIndex, s.game.eventNext], ['bingo', true, 0, 'Big one']);
  const again = h.restart();
  assert.equal(again.state().game.eventWait, true, 'the wait survives a restart');

  assert.match((await h.start(startBody('bingo', { ...ev, eventContinue: true, eventIndex: 5 }))).error, /not in this event/);
  assert.match((await h.start(startBody('bingo', { ...ev, eventContinue: true, eventIndex: 0 }))).error, /not the next one/);
  assert.deepEqual(await h.start(startBody('bingo', { ...ev, eventContinue: true, eventIndex: 1, balls: 90, freeSingles: 0, freeStrips: 1 })), { ok: true });
  s = h.state();
  assert.deepEqual(s.game.roster.map((p) => [p.voter, p.tickets]), [['a', 6]], 'Ann is back with a strip of six');
  assert.equal(h.packed().EVENTCLOSED[0][2], CLOSED);
  assert.equal((await h.guest('b', 'join')).error, CLOSED);
  assert.deepEqual(await h.guest('a', 'join'), { ok: true, name: 'Ann' });
  assert.deepEqual(await h.act('end'), { ok: true });
  s = h.state();
  assert.equal(s.game.eventWait, undefined, 'end ends the event');
  assert.match((await h.start(startBody('bingo', { ...ev, eventContinue: true, eventIndex: 1 }))).error, /No bingo event is waiting/);
});

test('bingo: refusals at the start and display records while playing', async () => {
  const h = makeGames();
  assert.equal((await h.start(startBody('bingo', { maxLine: 0, maxTwoline: 0, maxHouse: 0 }))).error, 'Turn on at least one prize.');
  assert.deepEqual(await h.start(startBody('bingo', { balls: 42, showRecent: true, autoSec: 2, lobbyMin: 1, maxLine: 0 })), { ok: true });
  assert.equal(h.display().gameTitle, 'BINGO');
  assert.equal(h.display().gameRemain, 60);
  h.tick(60_000 + 2000 * 7);
  const p = h.packed();
  assert.deepEqual(p.BALLS, [['90']]);
  const called = h.state().game.called;
  assert.equal(called.length, 7);
  assert.deepEqual(p.BOARD, [[called.join(',')]]);
  assert.deepEqual(p.RECENT, [[called.slice(-5).reverse().join(',')]]);
  assert.equal(h.state().game.openStage, 'twoline', 'the first prize turned on');
  assert.equal(h.state().game.callReady, true);
});

test('bingo: with pay, an event pass is one code for the whole event', async () => {
  const h = makeGames({ names: NAMES });
  const eventGames = [{ name: 'One', balls: 90, singles: 2, strips: 0 }, { name: 'Two', balls: 75, singles: 0, strips: 1 }];
  const ev = { eventOn: true, eventContinue: false, eventIndex: 0, eventTitle: 'Quiz night', eventGames };
  await h.start(startBody('bingo', { ...ev, balls: 90, payTickets: true, autoSec: 0, hostStart: true }));
  await h.guest('a', 'join');
  await h.guest('b', 'join');
  const { code } = await h.act('sell-ticket');
  assert.equal(h.state().game.ticketSale.eventPass, true);
  assert.deepEqual(await h.guest('a', 'code', { code }), { ok: true });
  assert.equal(h.view('a').cards.length, 2, 'the event game\'s two singles');
  assert.match((await h.guest('a', 'code', { code })).error, /already gave you tickets/);
  assert.equal((await h.guest('b', 'code', { code })).error, 'That code is not right.', 'a pass belongs to the first guest who types it');
  await h.act('begin');
  for (let i = 0; i < 3; i += 1) { await h.act('manual-claim'); await h.act('confirm-claim', { voter: 'paper' }); }
  h.tick(WIN_HOLD_MS + RESULTS_SEC * 1000);
  assert.deepEqual(await h.start(startBody('bingo', { ...ev, eventContinue: true, eventIndex: 1, balls: 75, payTickets: true })), { ok: true });
  assert.equal(h.view('a').cards.length, 3, 'a 75-ball strip of three without typing the pass again');
  assert.equal(h.view('b').cards.length, 0);
});

test('bingo: a phone\'s view reads its own cards only, never every guest\'s', async () => {
  const h = await handGame({ freeStrips: 1 });
  await h.act('next');
  const g = h.games.snapshot().game;
  const cards = g.s.cards;
  const read = [];
  g.s.cards = new Proxy(cards, {
    get(o, k) { read.push(k); return o[k]; },
    ownKeys() { throw new Error('a view walked every guest\'s cards'); },
  });
  const e = { now: h.clock.t, lang: 'en', shelf: {} };
  const view = bingo.guestView(g, 'a', e);
  assert.deepEqual(view.cards.map((c) => c.id), cards.a.map((c) => c.id));
  assert.deepEqual(new Set(read), new Set(['a']));
  assert.deepEqual(bingo.guestView(g, 'nobody', e).cards, []);
});

test('bingo: the booth\'s defaults (no singles, no strips, no paper) give each phone one card', async () => {
  const cases = [
    // [label, start keys, cards a phone gets]
    ['defaults', {}, 1],
    ['75 balls', { balls: 75 }, 1],
    ['15 balls with a strip asked for (no strips at 15)', { balls: 15, freeStrips: 1 }, 1],
    ['two singles', { freeSingles: 2 }, 2],
    ['one strip of 90', { freeStrips: 1 }, 6],
    ['pay: cards come from codes', { payTickets: true }, 0],
    ['paper and phones: the phone calls for paper', { physicalTickets: true, mixedTickets: 1 }, 0],
    ['paper only', { physicalTickets: true }, 0],
  ];
  for (const [label, extra, cards] of cases) {
    const h = makeGames({ names: NAMES });
    assert.deepEqual(await h.start(startBody('bingo', { freeSingles: 0, freeStrips: 0, ...extra })), { ok: true }, label);
    await h.guest('a', 'join');
    assert.equal(h.view('a').cards.length, cards, label);
  }
});
