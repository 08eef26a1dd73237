// One touch game from start to end: the phases, the step clock, the rounds and what the TV, the booth and
// the phones see of it.
//
// Phases: "intro" (30 s so the room can open the page) -> "play" (a step every engine.stepMs) -> "score"
// (10 s after a lost round, then the next round in "play") ... -> "results" (15 s) -> over. "End" goes to
// "results" at once (and ends a game already in "results"). Pause freezes every deadline; the TV then sees
// the phase "paused". There is never a lobby.
//
// Round length (`touchMin`, minutes, 0 = open): when it is up, the round in play becomes the last round. It
// ends at its loss, or LAST_ROUND_GRACE_MS after the time was up, and the game goes to "results". When the
// time runs out during "score", no new round starts: the game goes to "results".
//
// The clock is lazy: every call takes `now` (ms) and first applies everything due up to then, step by step
// in order, so a caller can drive the game with any clock. A stall longer than MAX_CATCHUP_STEPS steps (a
// sleeping machine, a restart) freezes the game over the gap instead of playing the missed steps blind.
//
// Saving: the module calls commit() when a game starts, when a round's score is shown, when the results
// show and when the game is over; never per tap or per step. snapshot()/restore() carry the whole game but
// not the open step's votes.
import { freshSeed, rand } from './rng.js';
import * as snake from './snake.js';
import * as pong from './pong.js';
import * as breakout from './breakout.js';
import { DIRS, close, createVotes, lastTap, restartAt, standing, tap } from './votes.js';

export const ENGINES = { snake, pong, break: breakout };
export const INTRO_MS = 30_000;
export const SCORE_MS = 10_000;
export const RESULTS_MS = 15_000;
export const LAST_ROUND_GRACE_MS = 60_000;
export const MAX_CATCHUP_STEPS = 20;
export const MAX_MINUTES = 30;

const RUNNING = 'A game is running. End it first.';

/** opts: {commit() (called on the saving events), seed() (the game's seed source; crypto by default)} */
export function createTouchSession(opts = {}) {
  const commit = opts.commit ?? (() => {});
  const seedSource = opts.seed ?? freshSeed;
  let g = null;       // the game (plain data), null when none runs
  let votes = null;   // the open step's tally (memory only)

  const engine = () => ENGINES[g.game];
  const active = () => Boolean(g) && g.phase !== 'over';

  function shift(ms) {
    for (const k of ['introEnd', 'nextStepAt', 'scoreEnd', 'resultsEnd', 'limitEnd', 'lastRoundEnd']) {
      if (g[k]) g[k] += ms;
    }
  }

  function newBoard() {
    g.board = engine().create(Math.floor(rand(g.seeds) * 2 ** 32) >>> 0, {});
  }

  // The first round's board is made at start, so a game paused in its intro shows the board to come.
  function startRound(t) {
    if (g.round > 0) newBoard();
    g.round += 1;
    g.phase = 'play';
    g.nextStepAt = t + engine().stepMs;
    restartAt(votes, g.counter + 1);
  }

  function endRound(t) {
    g.scores.push(g.board.score);
    g.phase = 'score';
    g.scoreEnd = t + SCORE_MS;
    commit();
  }

  function finish(t) {
    if (g.phase === 'play' && g.board) g.scores.push(g.board.score);
    g.paused = false;
    g.phase = 'results';
    g.resultsEnd = t + RESULTS_MS;
    commit();
  }

  function stepAt(t) {
    const { dir } = close(votes, t);
    g.board = engine().step(g.board, dir);
    g.counter += 1;
    g.nextStepAt = t + engine().stepMs;
    if (g.board.over) {
      if (g.lastRound) finish(t);
      else endRound(t);
    }
  }

  /** The time of the next event of the current phase. */
  function due() {
    switch (g.phase) {
      case 'intro': return g.introEnd;
      case 'play': return Math.min(g.nextStepAt, g.lastRound ? g.lastRoundEnd : g.limitEnd || Infinity);
      case 'score': return Math.min(g.scoreEnd, !g.lastRound && g.limitEnd ? g.limitEnd : Infinity);
      case 'results': return g.resultsEnd;
      default: return Infinity;
    }
  }

  function advance(now) {
    if (!g || g.paused) return;
    for (;;) {
      let t = due();
      if (!(t <= now)) break;
      if (g.phase === 'play' && now - t > MAX_CATCHUP_STEPS * engine().stepMs) {
        shift(now - t);
        t = now;
      }
      if (g.phase === 'intro') {
        if (g.minutes > 0) g.limitEnd = t + g.minutes * 60_000;
        startRound(t);
      } else if (g.phase === 'play') {
        if (g.lastRound && t >= g.lastRoundEnd) finish(t);
        else if (!g.lastRound && g.limitEnd && t >= g.limitEnd && t < g.nextStepAt) setLast();
        else stepAt(t);
      } else if (g.phase === 'score') {
        if (!g.lastRound && g.limitEnd && t >= g.limitEnd && t < g.scoreEnd) setLast();
        else if (g.lastRound) finish(t);
        else startRound(t);
      } else if (g.phase === 'results') {
        g.phase = 'over';
        commit();
      }
    }
    g.clockAt = Math.max(g.clockAt, now);
  }

  function setLast() {
    g.lastRound = true;
    g.lastRoundEnd = g.limitEnd + LAST_ROUND_GRACE_MS;
  }

  // ---- what the outside calls ----

  function start(body, now) {
    advance(now);
    if (active()) return { ok: false, error: RUNNING };
    const b = body && typeof body === 'object' ? body : {};
    const game = b.touchGame === undefined || b.touchGame === null || b.touchGame === '' ? 'snake' : b.touchGame;
    if (typeof game !== 'string' || !Object.hasOwn(ENGINES, game)) {
      return { ok: false, error: 'Pick Snake, Pong or Breakout.' };
    }
    const min = Math.trunc(Number(b.touchMin));
    const minutes = Number.isFinite(min) ? Math.min(MAX_MINUTES, Math.max(0, min)) : 0;
    const unlimited = b.touchUnlimited === true || b.touchUnlimited === 1 || b.touchUnlimited === '1' || b.touchUnlimited === 'true';
    g = {
      game, minutes, unlimited, seeds: { rng: seedSource() >>> 0 },
      phase: 'intro', paused: false, pausedAt: 0, clockAt: now,
      introEnd: now + INTRO_MS, nextStepAt: 0, scoreEnd: 0, resultsEnd: 0, limitEnd: 0, lastRoundEnd: 0,
      lastRound: false, round: 0, counter: 0, board: null, scores: [],
    };
    votes = createVotes({ dirs: engine().dirs, unlimited, step: 1 });
    newBoard();
    commit();
    return { ok: true };
  }

  function action(name, body, actor, now) {
    void body;
    void actor;
    advance(now);
    if (!active()) return { ok: false, error: 'No touch game is running.' };
    switch (name) {
      case 'pause':
        if (!g.paused && g.phase !== 'results') {
          g.paused = true;
          g.pausedAt = now;
        }
        return { ok: true };
      case 'resume':
        if (g.paused) {
          shift(now - g.pausedAt);
          g.paused = false;
        }
        return { ok: true };
      case 'begin':
        if (g.phase === 'intro' && !g.paused) {
          g.introEnd = now;
          advance(now);
        }
        return { ok: true };
      case 'end':
        if (g.phase === 'results') {
          g.phase = 'over';
          commit();
        } else {
          finish(now);
        }
        return { ok: true };
      case 'next':
        return { ok: false, error: 'Touch games have no Next. The crowd moves them.' };
      default:
        return { ok: false, error: 'Touch games take Pause, Resume and End.' };
    }
  }

  function guestAction(gid, body, now) {
    advance(now);
    const b = body && typeof body === 'object' ? body : {};
    if (b.action !== 'tap') return { ok: false, error: 'Unknown game action.' };
    if (!DIRS.includes(b.dir)) return { ok: false, error: 'Pick a button.' };
    if (!active()) return { ok: false, error: 'No touch game is running.' };
    if (g.paused) return { ok: false, error: 'The game is paused.' };
    if (g.phase === 'intro') return { ok: false, error: 'The game starts in a moment.' };
    if (g.phase !== 'play') return { ok: false, error: 'The next round starts in a moment.' };
    const r = tap(votes, gid, b.dir, now, b.step);
    return r.ok ? { ok: true, step: r.step, held: r.held, dir: b.dir } : r;
  }

  function tvPhase() {
    return g.paused ? 'paused' : g.phase;
  }

  function remainMs(now) {
    const at = g.paused ? g.pausedAt : now;
    if (g.phase === 'intro') return g.introEnd - at;
    if (g.phase === 'score') return g.scoreEnd - at;
    if (g.phase === 'play' && g.limitEnd && !g.lastRound) return g.limitEnd - at;
    return 0;
  }

  const tenths = (ms) => Math.max(0, Math.ceil(ms / 100) / 10);

  function best() {
    return g.scores.length ? Math.max(...g.scores) : 0;
  }

  function shownScore() {
    if (g.phase === 'results' && g.scores.length) return g.scores[g.scores.length - 1];
    return g.board ? g.board.score : 0;
  }

  function packed() {
    const e = engine();
    const running = (g.phase === 'play' || g.phase === 'intro') ? 1 : 0;
    const last = g.lastRound ? 1 : 0;
    const lines = [`TMODE\t${e.mode}\t${running}\t${shownScore()}\t\t\t${last}`];
    lines.push(`TVOTES\t${standing(votes).join('\t')}`);
    lines.push(...e.pack(g.board));
    lines.push(`TSTEP\t${g.counter}\t${e.stepMs}`);
    return lines.join('\n');
  }

  function header(now) {
    const parts = [engine().title];
    if (g.round > 0) parts.push(`Round ${g.round}`);
    if (best() > 0) parts.push(`Best ${best()}`);
    if (g.lastRound) parts.push('Last round');
    else if (g.limitEnd && g.phase !== 'results') {
      const s = Math.ceil(Math.max(0, g.limitEnd - (g.paused ? g.pausedAt : now)) / 1000);
      parts.push(`${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')} left`);
    }
    return parts.join('  ·  ');
  }

  function displayKeys(now) {
    advance(now);
    if (!active()) return { keys: { gameActive: false }, until: Infinity };
    const keys = {
      gameActive: true, gameKind: 'touch', gamePhase: tvPhase(), gameTitle: engine().title,
      gameSub: header(now), gameRemain: tenths(remainMs(now)), gamePacked: packed(),
    };
    let until = g.paused ? Infinity : due();
    if (!g.paused && (keys.gameRemain > 0 || g.limitEnd)) until = Math.min(until, now + 100);
    return { keys, until };
  }

  function status(now) {
    const title = engine().title;
    if (g.paused) return `${title} · PAUSED`;
    switch (g.phase) {
      case 'intro': return `${title} · starts in ${Math.ceil(remainMs(now) / 1000)} s`;
      case 'play': return `${title} · round ${g.round} · score ${g.board.score}${g.lastRound ? ' · last round' : ''}`;
      case 'score': return `${title} · round ${g.round} over · score ${shownScore()}`;
      default: return `${title} · final score ${shownScore()} · best ${best()}`;
    }
  }

  function stateKeys(now) {
    advance(now);
    if (!active()) return { gameActive: false, gameStatus: '', game: { kind: '', active: false } };
    return {
      gameActive: true,
      gameStatus: status(now),
      game: {
        kind: 'touch', active: true, phase: tvPhase(), stage: g.phase, paused: g.paused, hostStart: false,
        claimsWaiting: [], roster: [], touchGame: g.game, touchMin: g.minutes, touchUnlimited: g.unlimited,
        round: g.round, score: shownScore(), best: best(), scores: [...g.scores], steps: g.counter,
        lastRound: g.lastRound,
      },
    };
  }

  function guestView(gid, now) {
    advance(now);
    if (!active()) return { kind: 'touch', active: false };
    const e = engine();
    return {
      kind: 'touch', active: true, game: g.game, title: e.title, hint: e.hint, dirs: [...e.dirs],
      phase: tvPhase(), step: votes.step, votes: Object.fromEntries(DIRS.map((d, i) => [d, standing(votes)[i]])),
      mine: lastTap(votes, gid), unlimited: g.unlimited, round: g.round, score: shownScore(),
      lastRound: g.lastRound, remain: tenths(remainMs(now)),
    };
  }

  function snapshot() {
    return g ? JSON.parse(JSON.stringify(g)) : null;
  }

  /** Takes a game saved by snapshot(); the time the wall was down does not count (deadlines move on). */
  function restore(saved, now) {
    g = null;
    votes = null;
    if (!saved || typeof saved !== 'object' || !Object.hasOwn(ENGINES, saved.game)) return false;
    g = JSON.parse(JSON.stringify(saved));
    if (!g.paused && Number.isFinite(g.clockAt) && now > g.clockAt) shift(now - g.clockAt);
    g.clockAt = now;
    votes = createVotes({ dirs: engine().dirs, unlimited: g.unlimited, step: g.counter + 1 });
    return true;
  }

  return {
    start, action, guestAction, displayKeys, stateKeys, guestView, snapshot, restore,
    /** True while a game runs (also paused, also in results). */
    isActive(now) {
      if (now !== undefined) advance(now);
      return active();
    },
  };
}
