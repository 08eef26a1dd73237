// Touch games (snake, pong, breakout) as a game of the registry: the room steers one board together, one
// step every engine.stepMs, by the phones' votes. The rules are touch/session.js's; this module keeps the
// game in the registry's record (`g.s`: the touch game as plain data) and maps it onto the shared seam:
//
// - `g.phase` follows the touch phase ("intro", "play", "score", "results"); `g.deadline` is the rules' next
//   event, so every step is a deadline of its own and moves the games' revision (phones hear every step).
//   Steps are `clocked`: the registry runs them on time with a timer while nobody asks.
// - A step that only moves the board is saved only when KEEP_EVERY_MS have passed since the last saved step
//   (`{quiet:true}` otherwise): a crash loses about that much play, and each save is one small record (the
//   game, about 1 KB). Round ends, results and starts are always saved.
// - Begin ends the intro now; End shows the score ("results") first, and an End in "results" ends the game.
//   "results" ends by itself after RESULTS_MS (the rules step to OVER).
// - The open step's tally lives in memory only (per game, by `g.s.tally`); a restart opens an empty step.
import crypto from 'node:crypto';
import { ok, okShown, fail, OVER, isNum, isFlag, intIn, soundFields } from './framework.js';
import { freshSeed } from './touch/rng.js';
import { isTouchGame, newTouchGame, readTouchStart, touchRules, touchVotes } from './touch/session.js';

const tallies = new Map(); // g.s.tally -> the open step's votes
export const KEEP_EVERY_MS = 1500;

function rulesOf(g, hooks = {}) {
  let votes = tallies.get(g.s.tally);
  if (!votes) {
    votes = touchVotes(g.s);
    tallies.set(g.s.tally, votes);
  }
  return touchRules(g.s, votes, { holdResults: false, ...hooks });
}

// The registry's view of the touch game: its phase and next deadline. The rules' "over" is the registry's
// OVER: the step that reaches it ends the game by itself.
function sync(g) {
  const t = g.s;
  g.phase = t.phase;
  const next = t.paused ? 0 : touchRules(t, tallies.get(t.tally) ?? touchVotes(t)).due();
  g.deadline = Number.isFinite(next) ? next : 0;
  if (g.phase === OVER) tallies.delete(t.tally);
}

export default {
  kind: 'touch',
  title: 'Touch games',
  lobbyPhase: 'intro', // Begin ends the intro now
  clocked: true,

  readStart(body) {
    return readTouchStart(body);
  },

  begin(g, e) {
    g.s = newTouchGame(g.cfg, e.now, freshSeed());
    g.s.tally = crypto.randomUUID();
    sync(g);
  },

  onDeadline(g, at, e) {
    let saved = false;
    const rules = rulesOf(g, { commit: () => { saved = true; } });
    if (g.s.phase === 'intro' && at < g.s.introEnd) g.s.introEnd = at; // Begin
    rules.advance(Math.max(at, e.now));
    sync(g);
    if (!saved && at - (g.s.keptAt ?? 0) < KEEP_EVERY_MS) return { quiet: true };
    g.s.keptAt = at;
    return undefined;
  },

  finish(g, e) {
    if (g.s.phase === 'results') return false;
    rulesOf(g).end(e.now);
    g.paused = false; // the score shows, paused or not
    g.pausedAt = 0;
    sync(g);
    return true;
  },

  onPause(g, e) {
    g.s.paused = true;
    g.s.pausedAt = e.now;
  },

  onResume(g, shift) {
    const rules = rulesOf(g);
    rules.shift(shift);
    g.s.paused = false;
    g.s.pausedAt = 0;
    sync(g);
  },

  onEnd(g) {
    tallies.delete(g.s.tally);
  },

  guestActions: {
    tap(g, gid, body, e) {
      const r = rulesOf(g).guestTap(gid, body, e.now);
      if (!r.ok) return fail(r.error, r.status);
      return okShown({ step: r.step, held: r.held, dir: r.dir });
    },
  },

  stateKeys(g, e) {
    const rules = rulesOf(g);
    return { game: rules.boothKeys(e.now), status: rules.status(e.now) };
  },

  display(g, e) {
    const rules = rulesOf(g);
    const phase = g.s.phase;
    return {
      title: rules.title(),
      sub: rules.header(e.now),
      records: rules.packedLines().map((line) => line.split('\t')),
      players: 0,
      remain: phase === 'intro' || phase === 'score',
      until: rules.headerUntil(e.now),
    };
  },

  guestView(g, gid, e) {
    const rules = rulesOf(g);
    return { ...rules.guestKeys(gid, e.now), remainMs: Math.max(0, Math.round(rules.remainMs(e.now))) };
  },

  restore(g, log) {
    if (!isTouchGame(g.s) || typeof g.s.tally !== 'string') return false;
    if (!['intro', 'play', 'score', 'results'].includes(g.s.phase)) { log?.(`games: the saved touch game is in an unknown step`); return false; }
    soundFields(g.s, [...['clockAt', 'introEnd', 'nextStepAt', 'scoreEnd', 'resultsEnd', 'limitEnd', 'lastRoundEnd', 'pausedAt'].map((k) => [k, isNum, 0]),
      ['minutes', intIn(0, 30), 0], ['unlimited', isFlag, false], ['lastRound', isFlag, false], ['paused', isFlag, false]], log, 'touch game');
    sync(g);
    return true;
  },
};
