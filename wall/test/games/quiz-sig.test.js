// The signature table: for every plan, the `quizOwn.sig` the wall echoes after quiz-own-sync equals the
// signature the booth computes for the same plan (else the booth uploads forever and Start is refused).
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call } from '../helpers.js';
import { boothPlan, planBody } from './quiz-fixture.js';

const SUBJECTS = [0, 9, 11, 12, 14, 15, 17, 21, 22, 23, 26, 27];
const DIFFS = ['', 'easy', 'medium', 'hard'];

const CASES = [
  ['one round, Mixed, any difficulty', [[0, '']], 10, 'own|10|0:'],
  ['two rounds as in the booth example', [[0, ''], [12, 'hard']], 10, 'own|10|0:,12:hard'],
  ['three rounds, mixed subjects', [[0, ''], [12, 'hard'], [11, 'easy']], 10, 'own|10|0:,12:hard,11:easy'],
  ['empty difficulties everywhere', [[9, ''], [23, ''], [27, '']], 5, 'own|5|9:,23:,27:'],
  ['one round of twenty, hard', [[22, 'hard']], 20, 'own|20|22:hard'],
  ['ten rounds, every subject and difficulty', Array.from({ length: 10 }, (_, i) => [SUBJECTS[i + 2], DIFFS[i % 4]]), 15,
    'own|15|11:,12:easy,14:medium,15:hard,17:,21:easy,22:medium,23:hard,26:,27:easy'],
];

test('signature table: the wall echoes the booth\'s signature exactly', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  for (const [what, rounds, amount, want] of CASES) {
    const plan = boothPlan(rounds, amount);
    assert.equal(plan.sig, want, `${what}: the booth's signature`);
    const r = await call(w.base, 'POST', '/api/game-action', { action: 'quiz-own-sync', ...planBody(plan) });
    assert.equal(r.json.ok, true, what);
    const s = (await call(w.base, 'GET', '/api/state')).json;
    assert.equal(s.quizOwn.sig, want, `${what}: the wall's echo`);
    assert.equal(s.quizPack.sig, want, what);
    assert.equal(s.quizOwn.rounds.length, rounds.length, what);
    assert.equal(s.quizOwn.amount, amount, what);
  }
});
