// Quiz helpers for tests: the booth's plan and signature as the booth computes them, and a filled own list.
import { replyOf } from '../../server/games/framework.js';

/** The booth's round plan for [[category, difficulty, subject?], ...] and an amount, with the booth's own `sig`. */
export function boothPlan(rounds, amount = 10) {
  const roundPlan = rounds.map(([category, difficulty, subject]) => ({ category, difficulty, subject: subject ?? 'Mixed' }));
  // "%@|%d|" of "own" and the amount, then "%d:%@" of each round's category and difficulty joined by ","
  let sig = `own|${amount}|`;
  roundPlan.forEach((r, i) => { sig += `${i ? ',' : ''}${Math.trunc(r.category)}:${r.difficulty}`; });
  return { source: 'own', rounds: roundPlan.length, roundPlan, category: roundPlan[0].category, difficulty: roundPlan[0].difficulty, amount, sig };
}

/** The plan as the booth posts it (no sig). */
export function planBody(plan) {
  const { sig, ...body } = plan;
  return body;
}

/** Typed question n of round r: the right answer is always "Right r.n". */
export function typed(r, n) {
  return { question: `Question ${r + 1}.${n + 1}?`, correct: `Right ${r + 1}.${n + 1}`, wrong1: `Wrong a${n}`, wrong2: `Wrong b${n}`, wrong3: `Wrong c${n}` };
}

/**
 * Sync a plan and type every question through `act(action, body)` (a seam or an HTTP caller returning the
 * reply). Returns the plan.
 */
export async function fillQuiz(act, { rounds = 1, amount = 5 } = {}) {
  const plan = boothPlan(Array.from({ length: rounds }, () => [0, '']), amount);
  const body = planBody(plan);
  await act('quiz-own-sync', body);
  for (let r = 0; r < rounds; r += 1) {
    for (let n = 0; n < amount; n += 1) {
      const reply = replyOf(await act('quiz-own-add', { ...body, round: r, ...typed(r, n) }));
      if (!reply.ok) throw new Error(`adding a question failed: ${reply.error}`);
    }
  }
  return plan;
}
