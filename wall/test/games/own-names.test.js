// Names every JavaScript object inherits ("constructor", "__proto__", "valueOf", ...) sent where the wall looks
// a name up: as a game action of the booth or a phone, a game kind, a settings key, a language, a path. Each
// is an unknown name like any other: a plain refusal (or nothing), never a 500 and never a stack in the log.
import test from 'node:test';
import assert from 'node:assert/strict';
import { MODULES } from '../../server/games/index.js';
import { makeGames, startBody } from './fixture.js';
import { fillQuiz, boothPlan } from './quiz-fixture.js';
import { placeDataDir } from './place-fixture.js';
import { savedWithList } from './musicbingo-fixture.js';
import { startTestWall, call, joinGuest, as, tempDir } from '../helpers.js';

const INHERITED = ['valueOf', 'constructor', 'toString', '__proto__', 'hasOwnProperty', 'isPrototypeOf', 'toLocaleString', '__defineGetter__'];

/** A running game of each kind in its lobby (or first step), with Ann joined where joining is open. */
async function running(kind) {
  let h;
  if (kind === 'quiz') {
    h = makeGames({ names: { ann: 'Ann' }, dataDir: tempDir('tavro-quiz-') });
    await fillQuiz(h.act, { rounds: 1, amount: 2 });
    assert.equal((await h.start(startBody('quiz', { amount: 2, rounds: 1, roundPlan: boothPlan([[0, '']], 2).roundPlan, lobbyMin: 1 }))).ok, true);
  } else if (kind === 'place') {
    h = makeGames({ names: { ann: 'Ann' }, dataDir: placeDataDir().dir });
    assert.equal((await h.start(startBody('place', { rounds: 3, lobbyMin: 1 }))).ok, true);
  } else {
    h = makeGames({ names: { ann: 'Ann' }, saved: kind === 'musicbingo' ? savedWithList(20) : null });
    assert.equal((await h.start(startBody(kind, { lobbyMin: 1, freeSingles: 1 }))).ok, true, kind);
  }
  await h.guest('ann', 'join');
  return h;
}

test('an inherited name as a game action is not part of any game, from the booth or a phone', async () => {
  for (const m of MODULES) {
    const h = await running(m.kind);
    for (const name of INHERITED) {
      const before = JSON.stringify(h.games.snapshot());
      const booth = await h.games.action({ action: name }, { booth: true });
      const phone = await h.games.guestAction('ann', { action: name }, h.clock.t);
      assert.deepEqual([booth.httpStatus, booth.reply], [400, { ok: false, error: 'That action is not part of this game.' }], `${m.kind} booth ${name}`);
      assert.deepEqual([phone.httpStatus, phone.reply], [400, { ok: false, error: 'That is not part of this game.' }], `${m.kind} phone ${name}`);
      assert.equal(JSON.stringify(h.games.snapshot()), before, `${m.kind} ${name}: nothing changed`);
    }
    assert.deepEqual(h.rec.log, [], `${m.kind}: nothing logged`);
  }
});

test('inherited names as a game kind, settings keys, a language, paths and actions over HTTP are unknown names', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const gid = await joinGuest(w.base, 'Ann');
  const settingsBefore = (await call(w.base, 'GET', '/api/settings')).json.settings;
  for (const name of INHERITED) {
    const start = await call(w.base, 'POST', '/api/game-start', { kind: name });
    assert.deepEqual([start.status, start.json.error], [400, 'Unknown game kind.'], `kind ${name}`);
    // with no game running the desks answer first: an inherited name is none of theirs
    const act = await call(w.base, 'POST', '/api/game-action', { action: name });
    assert.deepEqual([act.status, act.json.error], [409, 'No game is running.'], `action ${name}`);
    const set = await call(w.base, 'POST', '/api/settings', JSON.stringify({ [name]: 5, lang: name }));
    assert.equal(set.status, 200, `settings ${name}`);
    for (const p of [`/${name}`, `/api/${name}`, `/uploads/${name}`, `/games/${name}`]) {
      for (const method of ['GET', 'POST']) {
        const r = await call(w.base, method, p);
        assert.ok([404, 405].includes(r.status), `${method} ${p}: ${r.status}`);
      }
    }
  }
  // and over HTTP while a game runs
  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('horserace'))).json.ok, true);
  for (const name of INHERITED) {
    const act = await call(w.base, 'POST', '/api/game-action', { action: name });
    assert.deepEqual([act.status, act.json.error], [400, 'That action is not part of this game.'], `action ${name}`);
    const guest = await call(w.base, 'POST', '/api/guest/game', { action: name }, as(gid));
    assert.deepEqual([guest.status, guest.json.error], [400, 'That is not part of this game.'], `guest action ${name}`);
  }
  const after = (await call(w.base, 'GET', '/api/settings')).json.settings;
  assert.deepEqual(after, settingsBefore, 'no inherited name became a setting; the language stays');
  const d = JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  assert.match(d.gamePacked, /^UI\tcalled\tCalled$/m, 'the TV words stay English');
});
