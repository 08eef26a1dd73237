// The registry's shared rules, through a small demo module of the kind other games will add: lobby and
// teams, the deck job channel with its time-outs, guarded replies and status words.
import test from 'node:test';
import assert from 'node:assert/strict';
import { ok, fail, setPhase, readInt, OVER } from '../../server/games/framework.js';
import { makeGames } from './fixture.js';

function demoModule(calls) {
  return {
    kind: 'demo',
    title: 'Demo',
    lobbyPhase: 'lobby',
    joinPhases: ['lobby'],
    readStart(body) { return { cfg: { teamSize: readInt(body, 'teamSize', 2, 8, 4) } }; },
    begin(g, e) { g.s = { plays: 0 }; setPhase(g, 'lobby', e.now, 60_000); },
    onDeadline(g, at) { setPhase(g, 'play', at); },
    actions: {
      play(g, body, e) { g.s.plays += 1; e.vdj('deck 3 play'); return ok(); },
      check(g, body, e) { e.verify('song-1', 4); return ok(); },
      boom(g) { g.s.plays = 99; throw new Error('boom'); },
      half(g) { g.s.plays = 50; return { maybe: true }; },
      status(g) { g.s.status = 'CLAIMED by PAUSED Pete'; return ok(); },
    },
    guestActions: { wave(g, gid) { return gid === 'ann' ? ok() : fail('Only Ann waves.'); } },
    onVdjTimeout() { calls.push('vdj timeout'); },
    onMusicVerify(g, report) { calls.push(`verify ${report.id} ${report.timedOut ? 'timed out' : report.ok}`); },
    stateKeys(g) { return { game: { plays: g.s.plays }, status: g.s.status ?? 'Demo' }; },
    display(g) { return { records: [['DEMO', g.s.plays]] }; },
    guestView(g) { return { plays: g.s.plays }; },
  };
}

test('framework: lobby joins, teams and kicks', async () => {
  const h = makeGames({ modules: [demoModule([])], names: { ann: 'Ann', bob: 'Bob' } });
  await h.start({ kind: 'demo', teamSize: 3 });
  assert.equal((await h.guest('ann', 'join', { name: '  Annie\u0000 ' })).name, 'Annie');
  assert.equal((await h.guest('bob', 'join')).name, 'Bob', 'the wall name when none is typed');
  assert.deepEqual(await h.act('assign-team', { voter: 'ann', teamId: 'none', name: 'Quizzly\tBears' }), { ok: true });
  let s = h.state();
  assert.deepEqual(s.game.teams, [{ id: 't1', name: 'Quizzly Bears', filled: 1, size: 3, who: 'Annie' }]);
  assert.deepEqual(s.game.roster.map((p) => [p.voter, p.teamId, p.teamName]), [['ann', 't1', 'Quizzly Bears'], ['bob', '', '']]);
  assert.equal((await h.act('rename-team', { teamId: 't1', name: ' ' })).error, 'Type a team name.');
  assert.deepEqual(await h.act('rename-team', { teamId: 't1', teamName: 'Bears' }), { ok: true });
  assert.deepEqual(await h.act('assign-team', { voter: 'bob', teamId: 't1' }), { ok: true });
  assert.deepEqual(await h.act('unassign-team', { voter: 'bob' }), { ok: true });
  assert.deepEqual(await h.act('delete-team', { teamId: 't1' }), { ok: true });
  assert.deepEqual(h.state().game.roster.map((p) => p.teamId), ['', '']);
  assert.deepEqual(await h.act('kick-player', { voter: 'bob' }), { ok: true });
  assert.equal((await h.guest('bob', 'join')).error, 'The host took you out of this game.');
  assert.equal(h.view('bob').kicked, true);
  assert.equal(h.view('bob').canJoin, false);
  assert.equal((await h.guest('ann', 'wave')).ok, true);
  assert.equal((await h.guest('bob', 'wave')).error, 'Only Ann waves.');
  await h.act('next');
  s = h.state();
  assert.equal(s.game.phase, 'play', '`next` in the lobby starts the game now');
  assert.equal((await h.guest('cat', 'join')).error, 'Joining is closed for this game.');
});

test('framework: deck jobs and music checks time out when the effect is off', async () => {
  const calls = [];
  const h = makeGames({ modules: [demoModule(calls)] });
  await h.start({ kind: 'demo' });
  await h.act('play');
  assert.deepEqual(h.rec.vdj, ['deck 3 play']);
  h.tick(5000);
  assert.equal(h.state().game.vdjError, undefined);
  h.tick(2000);
  assert.match(h.state().game.vdjError, /video effect/);
  assert.deepEqual(calls, ['vdj timeout']);
  await h.act('play');
  h.games.onVdjAck(1);
  h.tick(10_000);
  assert.equal(h.state().game.vdjError, undefined, 'an ack clears the report and no time-out follows');
  assert.deepEqual(calls, ['vdj timeout']);

  await h.act('check');
  assert.deepEqual(h.rec.verify, [{ id: 'song-1', deck: 4 }]);
  h.games.onMusicVerify({ id: 'other', ok: true });
  h.games.onMusicVerify({ id: 'song-1', ok: true });
  assert.deepEqual(calls, ['vdj timeout', 'verify song-1 true']);
  await h.act('check');
  h.tick(9000);
  h.state();
  assert.deepEqual(calls.at(-1), 'verify song-1 timed out');
});

test('framework: a module that throws or answers badly changes nothing; status words stay quiet', async () => {
  const h = makeGames({ modules: [demoModule([])] });
  await h.start({ kind: 'demo' });
  const before = JSON.stringify(h.games.snapshot());
  const boom = await h.games.action({ action: 'boom' });
  assert.equal(boom.httpStatus, 500);
  assert.equal(boom.reply.error, 'The game could not do that.');
  assert.equal((await h.act('half')).error, 'The game could not do that.');
  assert.equal(JSON.stringify(h.games.snapshot()), before);
  assert.match(h.rec.log.join('\n'), /boom/);
  await h.act('status');
  assert.equal(h.state().gameStatus, 'Claimed by Paused Pete');
  await h.act('pause');
  assert.equal(h.state().gameStatus, 'PAUSED · Claimed by Paused Pete');
});

test('framework: a saved game that cannot be read is dropped, not half-loaded', () => {
  const bad = [{ v: 1, count: 2, game: { kind: 'demo', phase: 7 } }, { v: 1, count: 2, game: { kind: 'nope' } }, 'junk', { count: -1 }];
  for (const saved of bad) {
    const h = makeGames({ modules: [demoModule([])], saved });
    assert.equal(h.state().gameActive, false);
    assert.equal(h.display().gameActive, false);
  }
});

test('framework: a change whose save fails is undone and the failure reaches the caller', async () => {
  const h = makeGames({ modules: [demoModule([])] });
  h.rec.failSaves = true;
  await assert.rejects(h.games.start({ kind: 'demo' }), /could not save/);
  assert.equal(h.state().gameActive, false, 'a start that was not saved never happened');
  h.rec.failSaves = false;
  await h.start({ kind: 'demo' });
  const before = JSON.stringify(h.games.snapshot());
  h.rec.failSaves = true;
  await assert.rejects(h.games.action({ action: 'play' }), /could not save/);
  assert.equal(JSON.stringify(h.games.snapshot()), before, 'the play was undone');
  await assert.rejects(h.games.action({ action: 'end' }), /could not save/);
  assert.equal(h.state().gameActive, true, 'an end that was not saved leaves the game running');
});

// A kind with a desk on its shelf (a counter kept between games) and a game that steps to OVER by itself.
function deskModule() {
  return {
    kind: 'shelfy',
    title: 'Shelfy',
    readStart() { return { cfg: {} }; },
    begin(g, e) { g.s = { seen: e.shelf.count ?? 0 }; setPhase(g, 'play', e.now, 5000); },
    onDeadline(g, at, e) { e.shelf.played = (e.shelf.played ?? 0) + 1; setPhase(g, OVER, at); },
    onEnd(g, e) { e.shelf.ended = true; },
    stateKeys(g) { return { game: { seen: g.s.seen } }; },
    display() { return { records: [] }; },
    guestView() { return {}; },
    desk(ctx, shelf) {
      return {
        state: ({ running }) => ({ top: { shelfy: { count: shelf.count ?? 0 } }, game: running ? {} : { waiting: true } }),
        actions: {
          bump(body, { running }) {
            if (running === 'shelfy') return fail('Not while it runs.', 409);
            shelf.count = (shelf.count ?? 0) + 1;
            return ok({ count: shelf.count });
          },
          look() { return ok({ count: shelf.count ?? 0 }); },
        },
      };
    },
  };
}

test('framework: a desk answers with or without a game, its shelf is saved only when changed, a step to OVER ends the game', async () => {
  const h = makeGames({ modules: [deskModule()] });
  assert.deepEqual(h.state(), { gameActive: false, gameStatus: '', game: { kind: '', active: false, phase: '', paused: false, finished: false, waiting: true }, shelfy: { count: 0 } });
  assert.equal((await h.act('toString')).error, 'No game is running.', 'only the desk\'s own actions');
  const saves = h.rec.saves;
  assert.deepEqual(await h.act('look'), { ok: true, count: 0 });
  assert.equal(h.rec.saves, saves, 'an action that leaves the shelf alone saves nothing');
  assert.deepEqual(await h.act('bump'), { ok: true, count: 1 });
  assert.equal(h.rec.saves, saves + 1);
  await h.start({ kind: 'shelfy' });
  assert.equal((await h.act('bump')).error, 'Not while it runs.', 'the desk hears which kind runs');
  let s = h.state();
  assert.deepEqual([s.game.seen, s.game.waiting, s.shelfy.count], [1, undefined, 1], 'the game reads the shelf; desk keys stay');
  h.tick(5000);
  s = h.state();
  assert.equal(s.gameActive, false, 'the step to OVER ended the game');
  assert.deepEqual(h.games.snapshot().shelves, { shelfy: { count: 1, played: 1, ended: true } });
  const again = h.restart();
  assert.deepEqual(await again.act('look'), { ok: true, count: 1 }, 'the shelf survives a restart');
  const old = makeGames({ modules: [deskModule()], saved: { v: 1, count: 3, game: null, shelves: { shelfy: { count: 7 }, gone: { x: 1 }, junk: 'x' } } });
  assert.deepEqual(await old.act('bump'), { ok: true, count: 8 }, 'a saved `shelves` key loads');
  assert.deepEqual(old.games.snapshot().shelves, { shelfy: { count: 8 }, gone: { x: 1 } }, 'unknown kinds kept, junk dropped');
});

// A kind whose guests hold parts of their own (g.s.cards by guest id) and tap without saving.
function partsModule() {
  return {
    kind: 'parts',
    title: 'Parts',
    joinPhases: ['play'],
    guestParts: ['cards'],
    unsaved: ['tap'],
    readStart() { return { cfg: {} }; },
    begin(g, e) { g.s = { cards: {}, takes: 0 }; setPhase(g, 'play', e.now); },
    onJoin(g, p) { g.s.cards[p.voter] = [{ id: p.voter, taps: [] }]; },
    actions: { stamp(g, body) { g.s.cards[body.voter][0].taps.push('host'); return ok(); } },
    guestActions: {
      take(g, gid) { g.s.cards[gid].push({ id: `${gid}+`, taps: [] }); g.s.takes += 1; return ok(); },
      spoil(g, gid) { g.s.cards[gid].push({ id: 'spoilt' }); g.s.takes = 99; delete g.s.cards.nobody; return fail('No.'); },
      look() { return ok(); },
      tap(g, gid, body) {
        const card = g.s.cards[gid]?.[0];
        if (!card) return fail('No card.', 403);
        card.taps.push(Number(body.n));
        return ok();
      },
    },
    stateKeys() { return { game: {} }; },
    display() { return { records: [] }; },
    guestView(g, gid) { return { cards: g.s.cards[gid] ?? [] }; },
  };
}

test('framework: guest parts are undone alone, unsaved taps are shown but not saved, the saved text waits for the next saved change', async () => {
  const h = makeGames({ modules: [partsModule()] });
  await h.start({ kind: 'parts' });
  for (const gid of ['ann', 'bob']) assert.equal((await h.guest(gid, 'join')).ok, true);
  const text = h.games.snapshotText();
  assert.equal(h.games.snapshotText(), text, 'the same text until something saved changes');
  const bobCards = h.view('bob').cards;
  const saves = h.rec.saves;

  // a refusal after a change, and a save that fails: the record is back, byte for byte
  assert.equal((await h.guest('ann', 'spoil')).error, 'No.');
  assert.equal(JSON.stringify(h.games.snapshot()), text);
  h.rec.failSaves = true;
  await assert.rejects(h.games.guestAction('ann', { action: 'take' }, h.clock.t), /could not save/);
  h.rec.failSaves = false;
  assert.equal(h.games.snapshotText(), text, 'the take that was not saved never happened');
  assert.equal(h.view('bob').cards, bobCards, 'other guests\' parts are left alone (not even copied)');
  assert.deepEqual([(await h.guest('ann', 'look')).ok, h.rec.saves], [true, saves], 'nothing changed: nothing saved');

  // a tap: the phone sees it at once, the revision moves, nothing is saved and the saved text stays
  const rev = h.games.rev();
  assert.equal((await h.guest('ann', 'tap', { n: 7 })).ok, true);
  assert.equal((await h.guest('cat', 'tap', { n: 7 })).error, 'No card.');
  assert.deepEqual(h.view('ann').cards[0].taps, [7]);
  assert.equal(h.games.rev(), rev + 1);
  assert.equal(h.rec.saves, saves);
  assert.equal(h.games.snapshotText(), text);

  // the next saved change carries everything, and a restart reads it back
  assert.equal((await h.guest('bob', 'take')).ok, true);
  assert.equal(h.rec.saves, saves + 1);
  assert.notEqual(h.games.snapshotText(), text);
  const back = h.restart();
  assert.deepEqual(back.view('bob').cards.map((c) => c.id), ['bob', 'bob+']);
  assert.deepEqual(back.view('ann').cards[0].taps, [7]);
  assert.equal(back.games.snapshot().game.s.takes, 1);

  // the booth may change any guest's part: that goes to disk too
  await h.act('stamp', { voter: 'bob' });
  assert.deepEqual(h.restart().view('bob').cards[0].taps, ['host']);
  h.rec.failSaves = true;
  await assert.rejects(h.games.action({ action: 'stamp', voter: 'bob' }), /could not save/);
  h.rec.failSaves = false;
  assert.deepEqual([h.view('bob').cards[0].taps, h.view('ann').cards[0].taps], [['host'], [7]], 'a booth change that was not saved never happened');
  assert.deepEqual(h.restart().view('bob').cards[0].taps, ['host']);
});
