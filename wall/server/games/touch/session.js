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
// Saving: the rules call commit() when a game starts, when a round's score is shown, when the results
// show and when the game is over; never per tap or per step. snapshot()/restore() carry the whole game but
// not the open step's votes.
//
// The rules (`touchRules`) work on a game of plain data and the open step's tally, so the games registry
// keeps the game in its own record (games/touch.js); `createTouchSession` holds one game by itself.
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

/** The start keys: {cfg: {game, minutes, unlimited}} or {error}. */
export function readTouchStart(body) {
  const b = body && typeof body === 'object' ? body : {};
  const game = b.touchGame === undefined || b.touchGame === null || b.touchGame === '' ? 'snake' : b.touchGame;
  if (typeof game !== 'string' || !Object.hasOwn(ENGINES, game)) return { error: 'Pick Snake, Pong or Breakout.' };
  const min = Math.trunc(Number(b.touchMin));
  const minutes = Number.isFinite(min) ? Math.min(MAX_MINUTES, Math.max(0, min)) : 0;
  const unlimited = b.touchUnlimited === true || b.touchUnlimited === 1 || b.touchUnlimited === '1' || b.touchUnlimited === 'true';
  return { cfg: { game, minutes, unlimited } };
}

/** A new game (plain data) in its intro from `now`, with the first round's board made already. */
export function newTouchGame(cfg, now, seed) {
  const g = {
    game: cfg.game, minutes: cfg.minutes, unlimited: cfg.unlimited, seeds: { rng: seed >>> 0 },
    phase: 'intro', paused: false, pausedAt: 0, clockAt: now,
    introEnd: now + INTRO_MS, nextStepAt: 0, scoreEnd: 0, resultsEnd: 0, limitEnd: 0, lastRoundEnd: 0,
    lastRound: false, round: 0, counter: 0, board: null, scores: [],
  };
  g.board = ENGINES[g.game].create(Math.floor(rand(g.seeds) * 2 ** 32) >>> 0, {});
  return g;
}

/** The open step's tally for a game (empty; a restored game starts the step after its last one). */
export function touchVotes(g) {
  return createVotes({ dirs: ENGINES[g.game].dirs, unlimited: g.unlimited, step: g.counter + 1 });
}

/** A saved game that the rules can take up again. */
export function isTouchGame(g) {
  return Boolean(g) && typeof g === 'object' && typeof g.game === 'string' && Object.hasOwn(ENGINES, g.game)
    && typeof g.phase === 'string' && soundBoard(g.game, g.board) && Array.isArray(g.scores) && g.scores.every(Number.isFinite)
    && Number.isInteger(g.counter) && Number.isInteger(g.round) && Boolean(g.seeds) && typeof g.seeds === 'object';
}

/** A value of the same make as `like` (a number for a number, a list of such for a list, ...). */
function sameMake(like, v) {
  if (Array.isArray(like)) return Array.isArray(v) && (!like.length || v.every((x) => sameMake(like[0], x)));
  if (typeof like === 'number') return Number.isFinite(v);
  return typeof v === typeof like && v !== null;
}

/** A saved board holds every field of a new board of its engine, each of the same make, on a board of its size. */
function soundBoard(game, board) {
  if (!board || typeof board !== 'object') return false;
  const fresh = ENGINES[game].create(1, {});
  return Object.keys(fresh).every((k) => sameMake(fresh[k], board[k])) && board.n === fresh.n;
}

/**
 * The rules of one game `g` (plain data from newTouchGame) with its open step's tally `votes`.
 * opts: {commit() (the saving events), holdResults (true: "results" stays until End instead of ending
 * after RESULTS_MS)}.
 */
export function touchRules(g, votes, opts = {}) {
  const commit = opts.commit ?? (() => {});
  const engine = () => ENGINES[g.game];
  const active = () => g.phase !== 'over';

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
    g.resultsEnd = opts.holdResults ? 0 : t + RESULTS_MS;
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

  /** The time of the next event of the current phase (Infinity: none). */
  function due() {
    switch (g.phase) {
      case 'intro': return g.introEnd;
      case 'play': return Math.min(g.nextStepAt, g.lastRound ? g.lastRoundEnd : g.limitEnd || Infinity);
      case 'score': return Math.min(g.scoreEnd, !g.lastRound && g.limitEnd ? g.limitEnd : Infinity);
      case 'results': return g.resultsEnd || Infinity;
      default: return Infinity;
    }
  }

  function setLast() {
    g.lastRound = true;
    g.lastRoundEnd = g.limitEnd + LAST_ROUND_GRACE_MS;
  }

  function advance(now) {
    if (g.paused) return;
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
  }

  function pause(now) {
    if (!g.paused && g.phase !== 'results') {
      g.paused = true;
      g.pausedAt = now;
    }
  }

  function resume(now) {
    if (g.paused) {
      shift(now - g.pausedAt);
      g.paused = false;
    }
  }

  /** The intro ends now (the booth's Begin). */
  function begin(now) {
    if (g.phase === 'intro' && !g.paused) {
      g.introEnd = now;
      advance(now);
    }
  }

  /** End: the score shows ("results"); an End in "results" ends the game. */
  function end(now) {
    if (g.phase === 'results') {
      g.phase = 'over';
      commit();
    } else {
      finish(now);
    }
  }

  /** A guest's tap: {ok:true, step, held, dir} or {ok:false, error, status}. */
  function guestTap(gid, body, now) {
    advance(now);
    const b = body && typeof body === 'object' ? body : {};
    if (!DIRS.includes(b.dir)) return { ok: false, error: 'Pick a button.', status: 400 };
    if (!active()) return { ok: false, error: 'No touch game is running.', status: 409 };
    if (g.paused) return { ok: false, error: 'The game is paused.', status: 409 };
    if (g.phase === 'intro') return { ok: false, error: 'The game starts in a moment.', status: 409 };
    if (g.phase !== 'play') return { ok: false, error: 'The next round starts in a moment.', status: 409 };
    const r = tap(votes, gid, b.dir, now, b.step);
    return r.ok ? { ok: true, step: r.step, held: r.held, dir: b.dir } : { ...r, status: r.error === 'Slow down a little.' ? 429 : 400 };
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

  function best() {
    return g.scores.length ? Math.max(...g.scores) : 0;
  }

  // The score the TV, the booth and the phones show: the round's own while rounds run, the best round's in
  // the results (the last round may have scored nothing).
  function shownScore() {
    if (g.phase === 'results' && g.scores.length) return best();
    return g.board ? g.board.score : 0;
  }

  /** The TV's touch records, one line each, fields at TAB. */
  function packedLines() {
    const e = engine();
    const running = (g.phase === 'play' || g.phase === 'intro') ? 1 : 0;
    const last = g.lastRound ? 1 : 0;
    return [
      `TMODE\t${e.mode}\t${running}\t${shownScore()}\t\t\t${last}`,
      `TVOTES\t${standing(votes).join('\t')}`,
      ...e.pack(g.board),
      `TSTEP\t${g.counter}\t${e.stepMs}`,
    ];
  }

  function header(now) {
    if (g.phase === 'results') {
      const n = g.scores.length;
      return [engine().title, `Best round ${best()}`, n === 1 ? '1 round' : `${n} rounds`].join('  ·  ');
    }
    const parts = [engine().title];
    if (g.round > 0) parts.push(`Round ${g.round}`);
    if (best() > 0) parts.push(`Best ${best()}`);
    if (g.lastRound) parts.push('Last round');
    else if (g.limitEnd) {
      const s = Math.ceil(Math.max(0, g.limitEnd - (g.paused ? g.pausedAt : now)) / 1000);
      parts.push(`${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')} left`);
    }
    return parts.join('  ·  ');
  }

  /** When header(now) next changes by itself (its "m:ss left"), Infinity when it does not. */
  function headerUntil(now) {
    if (g.paused || g.lastRound || !g.limitEnd || g.phase === 'results' || g.phase === 'intro') return Infinity;
    const left = g.limitEnd - now;
    return left > 0 ? now + (left % 1000 || 1000) : Infinity;
  }

  /** The status line without the pause mark. */
  function status(now) {
    const title = engine().title;
    switch (g.phase) {
      case 'intro': return `${title} · starts in ${Math.ceil(remainMs(now) / 1000)} s`;
      case 'play': return `${title} · round ${g.round} · score ${g.board.score}${g.lastRound ? ' · last round' : ''}`;
      case 'score': return `${title} · round ${g.round} over · score ${shownScore()}`;
      default: return `${title} · best round ${best()} of ${g.scores.length}`;
    }
  }

  /** The booth's keys of `game` (besides kind, phase and paused). */
  function boothKeys(now) {
    return {
      stage: g.phase, hostStart: false, claimsWaiting: [], touchGame: g.game, touchMin: g.minutes,
      touchUnlimited: g.unlimited, round: g.round, score: shownScore(), best: best(), scores: [...g.scores],
      steps: g.counter, lastRound: g.lastRound, remain: tenths(remainMs(now)),
    };
  }

  /** What a phone sees (besides kind). */
  function guestKeys(gid, now) {
    const e = engine();
    return {
      active: active(), game: g.game, title: e.title, hint: e.hint, dirs: [...e.dirs],
      phase: tvPhase(), step: votes.step, votes: Object.fromEntries(DIRS.map((d, i) => [d, standing(votes)[i]])),
      mine: lastTap(votes, gid), unlimited: g.unlimited, round: g.round, score: shownScore(),
      lastRound: g.lastRound, remain: tenths(remainMs(now)),
    };
  }

  return {
    active, advance, due, shift, pause, resume, begin, end, guestTap, tvPhase, remainMs, packedLines, header,
    headerUntil, status, boothKeys, guestKeys, title: () => engine().title,
  };
}

const tenths = (ms) => Math.max(0, Math.ceil(ms / 100) / 10);

/** opts: {commit() (called on the saving events), seed() (the game's seed source; crypto by default)} */
export function createTouchSession(opts = {}) {
  const commit = opts.commit ?? (() => {});
  const seedSource = opts.seed ?? freshSeed;
  let g = null;       // the game (plain data), null when none runs
  let votes = null;   // the open step's tally (memory only)
  let rules = null;

  const active = () => Boolean(g) && rules.active();
  const take = (game, tally) => {
    g = game;
    votes = tally;
    rules = g ? touchRules(g, votes, { commit }) : null;
  };

  function advance(now) {
    if (!g || g.paused) return;
    rules.advance(now);
    g.clockAt = Math.max(g.clockAt, now);
  }

  // ---- what the outside calls ----

  function start(body, now) {
    advance(now);
    if (active()) return { ok: false, error: RUNNING };
    const read = readTouchStart(body);
    if (read.error) return { ok: false, error: read.error };
    const game = newTouchGame(read.cfg, now, seedSource());
    take(game, createVotes({ dirs: ENGINES[game.game].dirs, unlimited: game.unlimited, step: 1 }));
    commit();
    return { ok: true };
  }

  function action(name, body, actor, now) {
    void body;
    void actor;
    advance(now);
    if (!active()) return { ok: false, error: 'No touch game is running.' };
    switch (name) {
      case 'pause': rules.pause(now); return { ok: true };
      case 'resume': rules.resume(now); return { ok: true };
      case 'begin': rules.begin(now); return { ok: true };
      case 'end': rules.end(now); return { ok: true };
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
    const r = rules.guestTap(gid, b, now);
    delete r.status;
    return r;
  }

  function displayKeys(now) {
    advance(now);
    if (!active()) return { keys: { gameActive: false }, until: Infinity };
    const remain = tenths(rules.remainMs(now));
    const keys = {
      gameActive: true, gameKind: 'touch', gamePhase: rules.tvPhase(), gameTitle: rules.title(),
      gameSub: rules.header(now), gameRemain: remain, gamePacked: rules.packedLines().join('\n'),
    };
    let until = g.paused ? Infinity : rules.due();
    if (!g.paused && (remain > 0 || g.limitEnd)) until = Math.min(until, now + 100);
    return { keys, until };
  }

  function stateKeys(now) {
    advance(now);
    if (!active()) return { gameActive: false, gameStatus: '', game: { kind: '', active: false } };
    return {
      gameActive: true,
      gameStatus: g.paused ? `${rules.title()} · PAUSED` : rules.status(now),
      game: {
        kind: 'touch', active: true, phase: rules.tvPhase(), paused: g.paused, roster: [], ...rules.boothKeys(now),
      },
    };
  }

  function guestView(gid, now) {
    advance(now);
    if (!active()) return { kind: 'touch', active: false };
    return { kind: 'touch', ...rules.guestKeys(gid, now) };
  }

  function snapshot() {
    return g ? JSON.parse(JSON.stringify(g)) : null;
  }

  /** Takes a game saved by snapshot(); the time the wall was down does not count (deadlines move on). */
  function restore(saved, now) {
    take(null, null);
    if (!isTouchGame(saved)) return false;
    const game = JSON.parse(JSON.stringify(saved));
    take(game, touchVotes(game));
    if (!g.paused && Number.isFinite(g.clockAt) && now > g.clockAt) rules.shift(now - g.clockAt);
    g.clockAt = now;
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
