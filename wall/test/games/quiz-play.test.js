// The pub quiz played through the real wall server on a settable clock: singles with timers, teams driven
// by Next, the start refusals, and the media folder with the live question's song.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, joinGuest, as, tempDir, makePng } from '../helpers.js';
import { startBody, parsePacked, T0 } from './fixture.js';
import { fillQuiz, boothPlan, planBody, typed } from './quiz-fixture.js';
import { READY_MS, BOARD_MS, COLORS } from '../../server/games/quiz.js';

async function wallWithClock(t) {
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t });
  t.after(() => w.stop());
  const booth = async (action, body = {}) => (await call(w.base, 'POST', '/api/game-action', { action, ...body })).json;
  const guest = async (gid, action, body = {}) => (await call(w.base, 'POST', '/api/guest/game', { action, ...body }, as(gid))).json;
  return {
    w, clock, booth, guest,
    tick(ms) { clock.t += ms; },
    state: async () => (await call(w.base, 'GET', '/api/state')).json,
    display: async () => JSON.parse((await call(w.base, 'GET', '/api/display')).text),
    view: async (gid) => (await call(w.base, 'GET', '/api/guest/game', undefined, as(gid))).json.game,
    start: async (extra) => (await call(w.base, 'POST', '/api/game-start', startBody('quiz', extra))).json,
  };
}

/** The key of the right option (typed questions have "Right …" as their answer) and of a wrong one. */
function keysOf(view) {
  const right = view.options.find((o) => o.text.startsWith('Right')).key;
  const wrong = view.options.find((o) => !o.text.startsWith('Right')).key;
  return { right, wrong };
}

test('quiz singles: lobby, ready, questions, early reveal, pause, board with ties, results', async (t) => {
  const q = await wallWithClock(t);
  await fillQuiz(q.booth, { rounds: 2, amount: 2 });
  let s = await q.state();
  assert.equal(s.quizOwn.status, 'ready');
  assert.equal(s.quizPack.status, 'ready');
  assert.deepEqual(await q.start({ amount: 2, rounds: 2, roundPlan: boothPlan([[0, ''], [0, '']], 2).roundPlan, lobbyMin: 1, seconds: 10, revealSec: 3, prize: 'A round' }), { ok: true });
  s = await q.state();
  assert.equal(s.quizOwn.consumed, true);
  assert.equal(s.quizPack.consumed, true);
  assert.equal(s.game.phase, 'lobby');
  assert.deepEqual(s.game.claimsWaiting, []);

  const ids = {};
  for (const name of ['Ann', 'Bob', 'Cat']) {
    ids[name] = await joinGuest(q.w.base, name);
    assert.equal((await q.guest(ids[name], 'join')).ok, true);
  }
  let d = await q.display();
  assert.equal(d.gamePhase, 'lobby');
  assert.equal(d.gameRemain, 60);
  assert.equal(parsePacked(d.gamePacked).LOBBYNEXT, undefined, 'singles have no team step');

  q.tick(60_000);
  d = await q.display();
  assert.equal(d.gamePhase, 'ready');
  assert.equal(d.gameHeadline, 'Round 1: Mixed');
  assert.equal(d.gameRemain, 0, 'the ready card has no countdown');
  assert.equal((await q.guest(ids.Ann, 'answer', { key: 'A' })).error, 'There is no question to answer now.');
  const late = await joinGuest(q.w.base, 'Dan');
  assert.equal((await q.guest(late, 'join')).error, 'Joining is closed for this game.');

  q.tick(READY_MS);
  d = await q.display();
  assert.equal(d.gamePhase, 'question');
  assert.equal(d.gameHeadline, 'Question 1.1?');
  assert.equal(d.gameRemain, 10);
  let p = parsePacked(d.gamePacked);
  assert.deepEqual(p.OPT.map((o) => [o[0], o[2], o[3]]), [['A', COLORS[0], '-1'], ['B', COLORS[1], '-1'], ['C', COLORS[2], '-1'], ['D', COLORS[3], '-1']]);
  assert.equal(p.CORRECT, undefined, 'the TV learns the answer at the reveal');
  let v = await q.view(ids.Ann);
  assert.equal(v.correct, undefined, 'the phone does not learn the answer before the reveal');
  assert.equal(v.right, undefined);
  assert.deepEqual(v.options.map((o) => o.color), COLORS);
  const k1 = keysOf(v);

  assert.equal((await q.guest(ids.Ann, 'answer', { key: k1.right })).ok, true);
  assert.equal((await q.guest(ids.Ann, 'answer', { key: k1.wrong })).error, 'Your answer is in already.');
  assert.equal((await q.guest(ids.Bob, 'answer', { key: 'E' })).error, 'Pick one of the answers.');
  assert.equal((await q.guest(ids.Bob, 'answer', { key: k1.right })).ok, true);
  d = await q.display();
  assert.ok(parsePacked(d.gamePacked).OPT.every((o) => o[3] === '-1'), 'votes stay hidden while the question is open');
  assert.equal((await q.view(ids.Ann)).mine, k1.right);
  s = await q.state();
  assert.match(s.gameStatus, /question 1 of 2 · 2 of 3 answered/);

  // pause keeps the step's remaining time
  q.tick(4000);
  assert.deepEqual(await q.booth('pause'), { ok: true });
  assert.deepEqual(await q.booth('pause'), { ok: true }, 'pause is idempotent');
  d = await q.display();
  assert.equal(d.gamePhase, 'paused');
  assert.equal(parsePacked(d.gamePacked).OPT.length, 4, 'the question stays on the card while paused');
  assert.match((await q.state()).gameStatus, /^PAUSED · /);
  assert.equal((await q.guest(ids.Cat, 'answer', { key: k1.wrong })).error, 'The game is paused.');
  assert.equal((await q.booth('next')).error, 'The game is paused. Resume it first.');
  q.tick(60_000);
  await q.booth('resume');
  d = await q.display();
  assert.equal(d.gamePhase, 'question');
  assert.equal(d.gameRemain, 6);

  q.tick(6000);
  d = await q.display();
  assert.equal(d.gamePhase, 'reveal');
  p = parsePacked(d.gamePacked);
  assert.deepEqual(p.CORRECT, [[k1.right]]);
  assert.equal(p.OPT.find((o) => o[0] === k1.right)[3], '2');
  v = await q.view(ids.Ann);
  assert.equal(v.correct, k1.right);
  assert.equal(v.right, true);
  assert.equal(v.score, 1);
  assert.equal((await q.view(ids.Cat)).right, false);

  // question 2: everyone answers, so the reveal comes at once
  q.tick(3000);
  v = await q.view(ids.Cat);
  assert.deepEqual([v.questionNumber, v.number], [2, 1], 'the question\'s number beside the game\'s number (the first game tonight)');
  const k2 = keysOf(v);
  await q.guest(ids.Ann, 'answer', { key: k2.wrong });
  await q.guest(ids.Bob, 'answer', { key: k2.wrong });
  assert.equal((await q.display()).gamePhase, 'question');
  await q.guest(ids.Cat, 'answer', { key: k2.right });
  d = await q.display();
  assert.equal(d.gamePhase, 'reveal', 'early reveal once everyone answered');
  assert.equal(d.gameRemain, 3);

  q.tick(3000);
  d = await q.display();
  assert.equal(d.gamePhase, 'board');
  p = parsePacked(d.gamePacked);
  assert.deepEqual(p.ROUND, [['1', '2', 'Mixed', '']]);
  assert.deepEqual(p.SCORE, [['Ann', '1'], ['Bob', '1'], ['Cat', '1']], 'ties share the score; names order the tie');
  assert.deepEqual(p.RWIN, [['Ann'], ['Bob'], ['Cat']]);
  assert.deepEqual((await q.view(ids.Bob)).board.map((r) => r.place), [1, 1, 1]);

  // round 2: Ann scores twice, Bob once
  q.tick(BOARD_MS);
  assert.equal((await q.display()).gameHeadline, 'Round 2: Mixed');
  q.tick(READY_MS);
  for (let n = 0; n < 2; n += 1) {
    const k = keysOf(await q.view(ids.Ann));
    await q.guest(ids.Ann, 'answer', { key: k.right });
    await q.guest(ids.Bob, 'answer', { key: n === 0 ? k.right : k.wrong });
    q.tick(10_000 + 3000);
  }
  d = await q.display();
  assert.equal(d.gamePhase, 'board');
  p = parsePacked(d.gamePacked);
  assert.deepEqual(p.SCORE, [['Ann', '3'], ['Bob', '2'], ['Cat', '1']]);
  assert.deepEqual(p.RWIN, [['Ann']]);
  assert.equal((await q.booth('next')).ok, true);
  d = await q.display();
  assert.equal(d.gamePhase, 'results');
  assert.deepEqual(parsePacked(d.gamePacked).SCORE, [['Ann', '3'], ['Bob', '2'], ['Cat', '1']]);
  v = await q.view(ids.Bob);
  assert.deepEqual(v.winners, ['Ann']);
  assert.deepEqual(v.board.map((r) => [r.name, r.place, r.me]), [['Ann', 1, false], ['Bob', 2, true], ['Cat', 3, false]]);
  assert.equal((await q.booth('next')).error, 'The quiz is over. End it to close the results.');
  q.tick(3_600_000);
  assert.equal((await q.state()).game.phase, 'results', 'results stay until the host ends the game');
  assert.deepEqual(await q.booth('end'), { ok: true });
  s = await q.state();
  assert.equal(s.gameActive, false);
  assert.equal(s.quizOwn.rounds[0].questions[0].reused, true, 'asked questions are marked as used');
});

test('quiz teams with timers off: teams from phones, auto-fill, one answer per team, booth team actions', async (t) => {
  const q = await wallWithClock(t);
  await fillQuiz(q.booth, { rounds: 1, amount: 2 });
  assert.deepEqual(await q.start({ amount: 2, mode: 'teams', teamSize: 2, timers: false }), { ok: true });
  const ids = {};
  for (const name of ['Ann', 'Bob', 'Cat', 'Dee']) {
    ids[name] = await joinGuest(q.w.base, name);
    await q.guest(ids[name], 'join');
  }
  assert.deepEqual(parsePacked((await q.display()).gamePacked).LOBBYNEXT, [['teams']]);
  assert.equal((await q.guest(ids.Ann, 'team-create', { name: 'Quizzy\tRascals' })).ok, true);
  assert.equal((await q.guest(ids.Bob, 'team-create', { name: 'quizzy rascals' })).error, 'That team name is taken.');
  const teamId = (await q.view(ids.Ann)).teamId;
  assert.equal((await q.guest(ids.Bob, 'team-join', { teamId })).ok, true);
  assert.equal((await q.guest(ids.Cat, 'team-join', { teamId })).error, 'That team is full.');

  assert.equal((await q.booth('next')).ok, true, 'Next ends the lobby');
  let d = await q.display();
  assert.equal(d.gamePhase, 'teams');
  assert.equal(d.gameRemain, 180);
  assert.deepEqual(parsePacked(d.gamePacked).TEAM, [['Quizzy Rascals', '2', '2']]);
  // the booth renames with teamName (the quiz dialog) or name (other menus)
  assert.equal((await q.booth('rename-team', { teamId, teamName: 'Brains' })).ok, true);
  assert.equal((await q.booth('rename-team', { teamId, name: 'Big Brains' })).ok, true);

  assert.equal((await q.booth('next')).ok, true);
  let s = await q.state();
  assert.equal(s.game.phase, 'ready');
  assert.deepEqual(s.game.teams.map((x) => [x.name, x.filled, x.size]), [['Big Brains', 2, 2], ['Team 2', 2, 2]], 'teamless players fill a new team');
  assert.deepEqual(s.game.roster.map((r) => r.teamName), ['Big Brains', 'Big Brains', 'Team 2', 'Team 2']);
  assert.equal(s.game.roster[0].tickets, 0);

  q.tick(3_600_000);
  assert.equal((await q.state()).game.phase, 'ready', 'without timers nothing moves by itself');
  await q.booth('next');
  d = await q.display();
  assert.equal(d.gamePhase, 'question');
  assert.equal(d.gameRemain, 0, 'no countdown without timers');
  const k = keysOf(await q.view(ids.Ann));
  assert.equal((await q.guest(ids.Bob, 'answer', { key: k.right })).ok, true);
  assert.equal((await q.guest(ids.Ann, 'answer', { key: k.wrong })).error, 'Your team has answered already.');
  assert.equal((await q.view(ids.Ann)).mine, k.right, 'every member sees the team answer');
  await q.guest(ids.Cat, 'answer', { key: k.wrong });
  d = await q.display();
  assert.equal(d.gamePhase, 'reveal', 'both teams answered');
  assert.deepEqual(parsePacked(d.gamePacked).OPT.map((o) => Number(o[3])).reduce((a, b) => a + b), 2, 'one vote per team');

  // the booth's roster actions while playing
  assert.equal((await q.booth('kick-player', { voter: ids.Dee })).ok, true);
  assert.equal((await q.guest(ids.Dee, 'join')).error, 'Joining is closed for this game.');
  assert.equal((await q.booth('delete-team', { teamId: 'nope' })).error, 'No such team.');
  for (let n = 0; n < 3; n += 1) await q.booth('next'); // question 2, its reveal, the board
  d = await q.display();
  assert.equal(d.gamePhase, 'board');
  assert.deepEqual(parsePacked(d.gamePacked).SCORE, [['Big Brains', '1'], ['Team 2', '0']]);
  assert.deepEqual(parsePacked(d.gamePacked).RWIN, [['Big Brains']]);
  await q.booth('next');
  s = await q.state();
  assert.equal(s.game.phase, 'results');
});

test('quiz teams from phones: one team per guest, no empty teams, nobody put into an empty team', async (t) => {
  const q = await wallWithClock(t);
  await fillQuiz(q.booth, { rounds: 1, amount: 2 });
  assert.deepEqual(await q.start({ amount: 2, mode: 'teams', teamSize: 2, timers: false }), { ok: true });
  const ids = {};
  for (const name of ['Ann', 'Bob', 'Cat', 'Dee', 'Eve']) {
    ids[name] = await joinGuest(q.w.base, name);
    assert.equal((await q.guest(ids[name], 'join')).ok, true);
  }
  const teams = async () => (await q.state()).game.teams.map((x) => [x.name, x.filled]);
  // one phone making team after team holds only its latest: the others never pile up
  for (let n = 1; n <= 6; n += 1) {
    q.tick(200);
    assert.equal((await q.guest(ids.Ann, 'team-create', { name: `Grab ${n}` })).ok, true);
  }
  assert.deepEqual(await teams(), [['Grab 6', 1]]);
  assert.deepEqual((await q.view(ids.Bob)).teams.map((x) => x.name), ['Grab 6'], 'the phones list one team');
  assert.equal((await q.guest(ids.Bob, 'team-create', { name: 'grab 6' })).error, 'That team name is taken.');
  assert.equal((await q.guest(ids.Bob, 'team-create', { name: 'Bobcats' })).ok, true);
  assert.equal((await q.guest(ids.Cat, 'team-create', { name: 'Cats' })).ok, true);
  assert.equal((await q.guest(ids.Cat, 'team-join', { teamId: (await q.view(ids.Bob)).teamId })).ok, true);
  assert.deepEqual(await teams(), [['Grab 6', 1], ['Bobcats', 2]], 'the team Cat left empty is gone');

  assert.equal((await q.booth('next')).ok, true, 'Next ends the lobby');
  const d = await q.display();
  assert.equal(d.gamePhase, 'teams');
  assert.deepEqual(parsePacked(d.gamePacked).TEAM, [['Grab 6', '1', '2'], ['Bobcats', '2', '2']], 'the TV lists teams with players only');
  assert.equal((await q.booth('next')).ok, true, 'team forming ends');
  const s = await q.state();
  assert.equal(s.game.phase, 'ready');
  // Dee joins the team with a player and room; Eve then starts a team of her own
  assert.deepEqual(s.game.roster.map((r) => [r.name, r.teamName]),
    [['Ann', 'Grab 6'], ['Bob', 'Bobcats'], ['Cat', 'Bobcats'], ['Dee', 'Grab 6'], ['Eve', s.game.teams[2].name]]);
  assert.deepEqual(s.game.teams.map((x) => x.filled), [2, 2, 1]);
});

test('quiz start refusals and the own list between games', async (t) => {
  const q = await wallWithClock(t);
  const NOT_READY = 'Finish My questions first. Each round needs the number you set on Play.';
  assert.equal((await q.start({ amount: 5 })).error, NOT_READY, 'nothing synced yet');
  const plan = boothPlan([[12, 'hard', 'Music'], [0, '', 'Mixed']], 5);
  await q.booth('quiz-own-sync', planBody(plan));
  let s = await q.state();
  assert.equal(s.quizOwn.sig, plan.sig);
  assert.equal(s.quizOwn.status, '');
  assert.deepEqual(s.quizOwn.rounds.map((r) => [r.subject, r.diffLabel]), [['Music', 'Hard'], ['Mixed', '']]);
  assert.equal((await q.booth('quiz-own-add', { ...planBody(plan), round: 2, ...typed(0, 0) })).error, 'Pick a round of this quiz.');
  assert.equal((await q.booth('quiz-own-add', { ...planBody(plan), round: 0, question: 'Q?', correct: '' })).error, 'Type the question, and type the right answer on the green letter.');
  assert.equal((await q.booth('quiz-own-add', { ...planBody(plan), round: 0, question: 'Q?', correct: 'Yes', wrong1: 'yes' })).error, 'Two answers are the same. Make each one different.');
  for (let r = 0; r < 2; r += 1) for (let n = 0; n < 5; n += 1) await q.booth('quiz-own-add', { ...planBody(plan), round: r, ...typed(r, n) });
  s = await q.state();
  assert.equal(s.quizOwn.status, 'ready');
  assert.equal(s.quizOwn.rounds[0].questions[0].source, 'own');
  assert.equal((await q.start({ ...planBody(boothPlan([[12, 'easy'], [0, '']], 5)) })).error, NOT_READY, 'a plan other than the synced one');
  assert.deepEqual(await q.booth('quiz-own-remove', { ...planBody(plan), round: 1, index: 4 }), { ok: true });
  assert.equal((await q.booth('quiz-own-remove', { ...planBody(plan), round: 1, index: 4 })).error, 'Pick a question in the list first.');
  assert.equal((await q.start(planBody(plan))).error, NOT_READY, 'a short round');
  await q.booth('quiz-own-add', { ...planBody(plan), round: 1, ...typed(1, 4) });

  // saved quizzes: save, change, load back; files in the data folder
  const saved = await q.booth('quiz-pack-save', { name: 'Friday\nnight', id: '' });
  assert.equal(saved.ok, true);
  s = await q.state();
  assert.deepEqual(s.quizOwn.packs, [{ id: saved.id, name: 'Friday night' }]);
  assert.ok(fs.existsSync(path.join(q.w.dataDir, 'quiz-packs', `${saved.id}.json`)));
  await q.booth('quiz-own-remove', { ...planBody(plan), round: 0, index: 0 });
  assert.equal((await q.state()).quizOwn.rounds[0].questions.length, 4);
  assert.equal((await q.booth('quiz-pack-load', { id: '' })).error, 'Save a quiz first.');
  assert.equal((await q.booth('quiz-pack-load', { id: '../../etc' })).error, 'Save a quiz first.');
  assert.deepEqual(await q.booth('quiz-pack-load', { id: saved.id }), { ok: true });
  s = await q.state();
  assert.equal(s.quizOwn.rounds[0].questions.length, 5);
  assert.equal(s.quizOwn.sig, plan.sig);

  assert.deepEqual(await q.start(planBody(plan)), { ok: true });
  assert.equal((await q.start(planBody(plan))).error, 'A game is running. End it first.');
  assert.equal((await q.booth('quiz-own-add', { ...planBody(plan), round: 0, ...typed(0, 9) })).error, 'A quiz is running. Change the questions after it.');
  await q.booth('end');
  assert.deepEqual(await q.booth('quiz-pack-delete', { id: saved.id }), { ok: true });
  assert.deepEqual((await q.state()).quizOwn.packs, []);

  // the list survives a restart of the wall
  const list = JSON.parse(fs.readFileSync(path.join(q.w.dataDir, 'quiz-own.json'), 'utf8'));
  assert.equal(list.rounds[1].questions.length, 5);
});

test('quiz media folder: pictures and songs inside the folder only, the song on deck 3, the mixer restored', async (t) => {
  const q = await wallWithClock(t);
  const folder = tempDir('tavro-quiz-media-');
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.writeFileSync(path.join(folder, 'tower.png'), makePng(40, 30));
  fs.writeFileSync(path.join(folder, 'fake.png'), 'not a picture at all, only text pretending');
  fs.writeFileSync(path.join(folder, 'song.mp3'), Buffer.alloc(4096, 1));
  const outside = tempDir('tavro-quiz-outside-');
  t.after(() => fs.rmSync(outside, { recursive: true, force: true }));
  fs.writeFileSync(path.join(outside, 'secret.png'), makePng(10, 10));
  fs.symlinkSync(path.join(outside, 'secret.png'), path.join(folder, 'link.png'));

  const plan = await fillQuiz(q.booth, { rounds: 1, amount: 2 });
  const body = planBody(plan);
  assert.equal((await q.booth('quiz-folder', { folder: 'relative/dir' })).error, 'Pick a folder of pictures and songs');
  assert.equal((await q.booth('quiz-folder', { folder })).ok, true);
  let s = await q.state();
  assert.equal(s.quizOwn.mediaDir, fs.realpathSync(folder));
  assert.deepEqual(s.quizOwn.media.map((m) => [m.kind, m.name]), [['picture', 'fake.png'], ['music', 'song.mp3'], ['picture', 'tower.png']], 'links are not listed');
  for (const file of ['../secret.png', path.join(outside, 'secret.png'), 'link.png', 'fake.png', 'missing.png']) {
    const r = await q.booth('quiz-media', { kind: 'picture', round: 0, index: 0, file });
    assert.equal(r.ok, false, file);
  }
  assert.equal((await q.booth('quiz-media', { kind: 'music', round: 0, index: 0, file: 'tower.png' })).ok, false, 'a picture is not a song');
  assert.deepEqual(await q.booth('quiz-media', { kind: 'picture', round: 0, index: 0, file: 'tower.png' }), { ok: true });
  assert.deepEqual(await q.booth('quiz-media', { kind: 'music', round: 0, index: 0, file: 'song.mp3', startSec: 95 }), { ok: true });
  assert.deepEqual(await q.booth('quiz-media', { kind: 'music', round: 0, index: 1, file: 'song.mp3', startSec: 99999 }), { ok: true });
  await q.booth('quiz-media', { kind: 'clear', round: 0, index: 1, file: '' });
  s = await q.state();
  assert.deepEqual([s.quizOwn.rounds[0].questions[0].picture, s.quizOwn.rounds[0].questions[0].music], ['tower.png', 'song.mp3']);
  assert.deepEqual([s.quizOwn.rounds[0].questions[1].picture, s.quizOwn.rounds[0].questions[1].music], ['', '']);

  assert.deepEqual(await q.start({ ...body, lobbyMin: 1, timers: false }), { ok: true });
  await call(q.w.base, 'GET', '/api/display'); // the first body
  await q.booth('next');
  await q.booth('next'); // ready → question 1
  let d = await q.display();
  assert.equal(d.gamePhase, 'question');
  const song = path.join(fs.realpathSync(folder), 'song.mp3');
  assert.equal(d.gamePhoto, path.join(fs.realpathSync(folder), 'tower.png'));
  assert.deepEqual(d.gameVdj.split('\n'), ['tavro-video-remember', `deck 3 load "${song}"`, 'deck 3 goto 95000ms & deck 3 level 100% & deck 3 play']);
  s = await q.state();
  assert.deepEqual(s.game.quizCue, { path: song, startSec: 95 });
  await call(q.w.base, 'POST', '/api/vdj-ack', { n: 3 });
  q.tick(7000);
  assert.doesNotMatch((await q.state()).gameStatus, /video effect/, 'acknowledged jobs are no error');

  await q.booth('next'); // reveal: the song stops
  d = await q.display();
  assert.equal(d.gameVdj, 'deck 3 stop');
  assert.equal((await q.state()).game.quizCue, undefined, 'the cue is gone after the question');
  assert.equal(d.gamePhoto, path.join(fs.realpathSync(folder), 'tower.png'), 'the picture stays for the reveal');
  q.tick(7000); // no ack: the effect is off
  s = await q.state();
  assert.match(s.game.vdjError, /video effect/);
  assert.match(s.gameStatus, /the song needs the video effect on in the DJ software/, 'the quiz status says the song did not play');
  await q.booth('next'); // question 2 has no picture and no song
  d = await q.display();
  assert.equal(d.gamePhoto, '');
  assert.equal(d.gameVdj, undefined);
  await q.booth('end');
  d = await q.display();
  assert.equal(d.gameVdj, 'tavro-video-restore', 'the mixer comes back at the end');
});
