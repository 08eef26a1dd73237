// The trivia question service: the loopback stand-in (started as its own process, as run-wall.sh starts it)
// answering the wall's client, session tokens across a night, and services that misbehave — an error, a
// time-out, malformed JSON, garbage items, a huge body — refused with an error, never a crash. Then the
// booth's build actions through the real wall against the stand-in, and without any service.
import test from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { createTriviaClient, decodeEntities, serviceBase } from '../../server/games/content/trivia.js';
import { startTestWall, call } from '../helpers.js';
import { boothPlan, planBody, typed } from './quiz-fixture.js';

const STAND_IN = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'scripts', 'services', 'trivia-service.mjs');

/** The stand-in as its own process; resolves {base, stop()}. */
function startStandIn() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [STAND_IN], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (c) => {
      out += c;
      const m = /listening (\d+)/.exec(out);
      if (m) resolve({ base: `http://127.0.0.1:${m[1]}`, stop: () => child.kill('SIGTERM') });
    });
    child.on('exit', (code) => reject(new Error(`the stand-in stopped (${code})`)));
  });
}

/** A misbehaving service for one test: handler(req, res). */
async function fakeService(t, handler) {
  const srv = http.createServer(handler);
  await new Promise((r) => srv.listen(0, '127.0.0.1', r));
  t.after(() => { srv.closeAllConnections?.(); srv.close(); });
  return `http://127.0.0.1:${srv.address().port}`;
}

const json = (res, obj) => {
  const body = typeof obj === 'string' ? obj : JSON.stringify(obj);
  res.writeHead(200, { 'Content-Type': 'application/json' });
  res.end(body);
};

test('stand-in: good answers, decoded and cleaned, and a session that does not repeat', async (t) => {
  const svc = await startStandIn();
  t.after(() => svc.stop());
  const client = createTriviaClient({ base: svc.base });
  const got = await client.fetchQuestions({ amount: 10, category: 11, difficulty: '' });
  assert.equal(got.questions.length, 10);
  assert.equal(got.reusing, false);
  for (const q of got.questions) {
    assert.ok(q.question && q.correct && q.wrong.length === 3, JSON.stringify(q));
    assert.doesNotMatch(`${q.question}${q.correct}${q.wrong}`, /&(amp|quot|#0?39);/, 'entities are decoded');
  }
  assert.match(client.token(), /^[0-9a-f]{64}$/);
  const next = await client.fetchQuestions({ amount: 10, category: 11 });
  const ids = new Set([...got.questions, ...next.questions].map((q) => q.question));
  assert.equal(ids.size, 20, 'the session gives every film question once');
  const again = await client.fetchQuestions({ amount: 5, category: 11 });
  assert.equal(again.reusing, true, 'a used-up session is reset and says so');
  assert.equal(again.questions.length, 5);

  await assert.rejects(client.fetchQuestions({ amount: 50, category: 12, difficulty: 'hard' }), /too few questions/);
  const hard = await client.fetchQuestions({ amount: 3, category: 9, difficulty: 'hard' });
  assert.ok(hard.questions.every((q) => q.difficulty === 'hard'));
  const quoted = (await createTriviaClient({ base: svc.base }).fetchQuestions({ amount: 22, category: 9 })).questions.find((q) => q.question.includes('www'));
  assert.equal(quoted.question, 'What does the "www" in a web address stand for?');
});

test('trivia client: errors, time-outs, garbage and huge bodies are refused with a text', async (t) => {
  const good = { type: 'multiple', difficulty: 'easy', category: 'x', question: 'Q &amp; A&#039;s?', correct_answer: 'Yes', incorrect_answers: ['No', 'Maybe', 'Never'] };
  const cases = [
    ['an HTTP error', (req, res) => { res.writeHead(500); res.end('oops'); }, /answered with an error \(500\)/],
    ['malformed JSON', (req, res) => json(res, '{"response_code":0,"results":[{'), /not a question list/],
    ['JSON that is not an object', (req, res) => json(res, '[1,2,3]'), /not a question list/],
    ['results that are not a list', (req, res) => json(res, req.url.startsWith('/api_token') ? { response_code: 0, token: 'abc' } : { response_code: 0, results: 'many' }), /not a question list/],
    ['items with no usable question', (req, res) => json(res, req.url.startsWith('/api_token') ? { response_code: 0, token: 'abc' } : { response_code: 0, results: [{ question: 'x' }, 7, null, { ...good, incorrect_answers: ['Yes', 'b', 'c'] }] }), /no usable question/],
    ['a refusal code', (req, res) => json(res, { response_code: 2, results: [] }), /refused/],
    ['a huge declared body', (req, res) => { res.writeHead(200, { 'Content-Length': String(50 * 1024 * 1024) }); res.write('{'); }, /far too much/],
    ['a huge streamed body', (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      const chunk = Buffer.alloc(64 * 1024, 0x20);
      let n = 0;
      const more = () => { while (n < 200 && res.write(chunk)) n += 1; if (n < 200) res.once('drain', more); else res.end(); };
      res.on('error', () => {});
      more();
    }, /far too much/],
    ['no answer at all', () => {}, /did not answer in time/],
  ];
  for (const [what, handler, want] of cases) {
    const base = await fakeService(t, handler);
    // only the silent service meets the time-out; every other answer has all the time a loaded machine needs
    const client = createTriviaClient({ base, timeoutMs: want.source.includes('in time') ? 400 : 60_000 });
    await assert.rejects(client.fetchQuestions({ amount: 1 }), want, what);
  }
  // a closed port: the internet text
  await assert.rejects(createTriviaClient({ base: 'http://127.0.0.1:1', timeoutMs: 60_000 }).fetchQuestions({ amount: 1 }), /Check the internet on this Mac/);

  // garbage inside good items is cleaned like guest text
  const base = await fakeService(t, (req, res) => json(res, req.url.startsWith('/api_token')
    ? { response_code: 0, token: 'ok1' }
    : { response_code: 0, results: [{ ...good, question: 'Tab\there\nand &lt;b&gt;&#x1F600;&#0; &bogus; \u202Eflip', correct_answer: 'x'.repeat(500) }] }));
  const [q] = (await createTriviaClient({ base }).fetchQuestions({ amount: 1 })).questions;
  assert.equal(q.question, 'Tab here and <b>😀 &bogus; flip');
  assert.equal(q.correct.length, 120);
});

test('trivia client: entities and the service address setting', () => {
  assert.equal(decodeEntities('&quot;Caf&eacute;&quot; &amp; &#8220;x&#8221; &#x41;&nope;'), '"Café" & “x” A&nope;');
  assert.equal(serviceBase({}), 'https://opentdb.com');
  assert.equal(serviceBase({ TAVRO_TRIVIA_SERVICE: 'http://127.0.0.1:9/' }), 'http://127.0.0.1:9');
  assert.equal(serviceBase({ TAVRO_TRIVIA_SERVICE: 'file:///etc/passwd' }), null);
});

test('quiz build actions through the wall: the stand-in, then no service', async (t) => {
  const svc = await startStandIn();
  t.after(() => svc.stop());
  const before = process.env.TAVRO_TRIVIA_SERVICE;
  process.env.TAVRO_TRIVIA_SERVICE = svc.base;
  t.after(() => { if (before === undefined) delete process.env.TAVRO_TRIVIA_SERVICE; else process.env.TAVRO_TRIVIA_SERVICE = before; });
  const w = await startTestWall();
  t.after(() => w.stop());
  const act = async (action, body) => (await call(w.base, 'POST', '/api/game-action', { action, ...body })).json;
  const state = async () => (await call(w.base, 'GET', '/api/state')).json;

  const plan = boothPlan([[12, 'easy', 'Music'], [0, '', 'Mixed'], [27, 'hard', 'Animals']], 5);
  assert.deepEqual(await act('quiz-build', planBody(plan)), { ok: true });
  let s = await state();
  assert.equal(s.quizOwn.status, 'building');
  assert.equal(s.quizOwn.total, 3);
  await w.games.settle();
  s = await state();
  assert.equal(s.quizOwn.status, 'ready', s.quizOwn.error);
  assert.equal(s.quizOwn.sig, plan.sig);
  assert.deepEqual(s.quizOwn.rounds.map((r) => [r.subject, r.diffLabel, r.questions.length]), [['Music', 'Easy', 5], ['Mixed', '', 5], ['Animals', 'Hard', 5]]);
  assert.ok(s.quizOwn.rounds.flatMap((r) => r.questions).every((q) => q.source === 'web' && q.question && q.correct));

  const first = s.quizOwn.rounds[2].questions[0].question;
  assert.deepEqual(await act('quiz-refresh', { ...planBody(plan), round: 2, index: 0 }), { ok: true });
  s = await state();
  assert.notEqual(s.quizOwn.rounds[2].questions[0].question, first);
  assert.equal(s.quizOwn.rounds[2].questions.length, 5);
  assert.deepEqual(await act('quiz-web-one', { ...planBody(plan), round: 1 }), { ok: true });
  assert.equal((await state()).quizOwn.rounds[1].questions.length, 6);
  await act('quiz-own-add', { ...planBody(plan), round: 1, ...typed(1, 0) });
  assert.equal((await act('quiz-refresh', { ...planBody(plan), round: 1, index: 6 })).error, 'Only a question from the internet can be swapped for a new one.');

  // a changed subject keeps what still fits: typed questions and Mixed rounds stay, Music easy goes
  const plan2 = boothPlan([[11, 'easy', 'Film'], [0, '', 'Mixed'], [27, '', 'Animals']], 5);
  await act('quiz-own-sync', planBody(plan2));
  s = await state();
  assert.deepEqual(s.quizOwn.rounds.map((r) => r.questions.length), [0, 7, 5]);
  assert.equal(s.quizOwn.status, '');

  // without the service: the internet text, and nothing pretends
  process.env.TAVRO_TRIVIA_SERVICE = 'http://127.0.0.1:1';
  const r = await act('quiz-web-one', { ...planBody(plan2), round: 0 });
  assert.match(r.error, /Check the internet on this Mac/);
  assert.deepEqual(await act('quiz-build', planBody(plan2)), { ok: true });
  await w.games.settle();
  s = await state();
  assert.equal(s.quizOwn.status, 'error');
  assert.match(s.quizOwn.error, /Check the internet on this Mac/);
  assert.equal(s.quizPack.error, s.quizOwn.error, 'the build line shows the same error');
  assert.deepEqual(s.quizOwn.rounds.map((q) => q.questions.length), [0, 7, 5], 'a failed build keeps the list');
});
