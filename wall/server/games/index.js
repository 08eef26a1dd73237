// Pub games seam: one running game at a time, played by the booth (/api/game-start, /api/game-action) and by
// guests' phones (/api/guest/game), shown on the TV through /api/display. Each game kind is a module of
// callbacks (see docs/server-api.md, "How a game plugs in"); this file is the registry and the shared rules:
// lazy deadlines on the settable clock, pause and resume, lobby joins and teams, gameStatus, replies,
// saving through ctx.commit(), snapshot and restore, the deck job channel, and each kind's desk on its shelf
// (what a kind keeps and does between its games).
import crypto from 'node:crypto';
import { cleanLine } from '../text.js';
import {
  ok, fail, replyOf, ownAction, SHOWN, OVER, remainMs, remainSec, join, player, rosterAction, rosterView, teamsView, packRecords, quietStatus,
} from './framework.js';
import { uiRecords } from './words.js';
import raffle from './raffle.js';
import wheel from './wheel.js';
import horserace from './horserace.js';
import boxes from './boxes.js';
import quiz from './quiz.js';
import place from './place.js';
import bingo from './bingo.js';
import musicbingo from './musicbingo.js';
import touch from './touch.js';

/** Every game module this wall plays, by kind. Further games add their module here. */
export const MODULES = [raffle, wheel, horserace, boxes, quiz, place, bingo, musicbingo, touch];

// Actions the registry answers for any running game.
const SEAM_ACTIONS = new Set(['end', 'pause', 'resume', 'begin', 'next', 'kick-player', 'assign-team', 'unassign-team', 'rename-team', 'delete-team']);
const VDJ_TIMEOUT_MS = 6000; // a deck job with no ack by then: the video effect is off in the DJ software
const VERIFY_TIMEOUT_MS = 8000;
const MAX_TIMER_MS = 2 ** 31 - 1;
const MAX_STEPS = 10_000; // deadlines handled in one catch-up (a long downtime cannot loop forever)

export const RUNNING = 'A game is running. End it first.';
export const NO_GAME = 'No game is running.';
export const PAUSED_REFUSAL = 'The game is paused. Resume it first.';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const clone = (v) => JSON.parse(JSON.stringify(v));

/**
 * ctx: { now(), toWall(t), wall, saved, commit(), queueVdj(job), askMusicVerify(id, deck), lang(), guestName(gid),
 *        chat(text), dataDir, log(line) } — every member but now() and commit() is optional here. now() is the
 *        steady timeline of clock.js (every deadline and wait); toWall(t) turns one of its times into the wall
 *        clock's for the TV (absent: the same).
 * opts.modules replaces the registered modules (tests).
 */
export function createGames(ctx, opts = {}) {
  const modules = new Map((opts.modules ?? MODULES).map((m) => [m.kind, m]));
  const log = (line) => ctx.log?.(line);
  let g = null; // the running game record (plain JSON)
  let count = 0; // games started tonight
  let revN = 1;
  let savedText = null; // the saved record as text (snapshotText()), kept until the next saved change
  let meter = { d3: 0, d4: 0 };
  let vdjPending = []; // ms stamps of deck jobs not yet acknowledged
  let vdjError = '';
  let verifying = null; // {id, deck, at, kind}
  // Each kind's shelf: plain JSON it keeps between its games (a bingo event, a music list), saved with the
  // games under `shelves`. One object per kind for the whole run: its desk holds on to it.
  const shelves = isObject(ctx.saved) && isObject(ctx.saved.shelves) ? clone(ctx.saved.shelves) : {};
  const shelf = (kind) => (isObject(shelves[kind]) ? shelves[kind] : (shelves[kind] = {}));
  let timer = null; // the clocked kinds' step timer (arm())
  // One change at a time: a change applies, is saved and answers before the next one applies, so the undo of a
  // save that failed takes back exactly that change. `busy` is the running change. A deadline step that ran
  // while it was being saved goes back with it and runs again on the next call (its deadline comes back too).
  let busy = null;
  let viewFaultAt = -1; // the revision whose view fault was logged (one line per revision, not per poll)

  const lang = () => (ctx.lang?.() ?? ctx.wall?.settings?.lang ?? 'en');
  const mod = () => (g ? modules.get(g.kind) : undefined);
  // The saved text of each guest's entry of the kind's guest parts ("key\tgid" -> text): the bulk of a bingo
  // record (the cards) is not written out again on every call.
  const partTexts = new Map();
  const PART_MARK = `\u0000${crypto.randomUUID()}`; // stands in for a guest part while the rest is written
  // Drop the saved texts of one guest's parts; with no guest, of every guest.
  function dropParts(gid) {
    if (!gid) { partTexts.clear(); return; }
    for (const k of mod()?.guestParts ?? []) partTexts.delete(`${k}\t${gid}`);
  }
  // Every change of what is saved (the game, `count`, a shelf) goes through bump(): it drops the saved text,
  // and the saved texts of the guest parts the change may have touched (one guest's, or every guest's).
  // Steps on deadlines never change a guest part (see `guestParts`): they keep them all.
  const bump = ({ gid = '', steps = false } = {}) => {
    revN += 1;
    savedText = null;
    if (!steps) dropParts(gid);
  };
  // A move the phones and the TV see that is never saved by itself (a dab, a vote in an in-memory tally);
  // `gid`'s parts go to disk as they are now with the next saved change.
  const bumpShown = (gid = '') => {
    revN += 1;
    if (gid) dropParts(gid);
  };
  // Each kind's desk (optional): what the kind keeps and does between its games, made once on its shelf.
  const desks = new Map([...modules.values()].filter((m) => m.desk).map((m) => [m.kind, m.desk(ctx, shelf(m.kind))]));
  // What every desk callback gets besides its own arguments: the running kind ('' for none) and the helpers.
  const deskArg = (now, kind) => ({ running: g?.kind ?? '', e: env(now, kind) });

  function save() {
    Promise.resolve().then(() => ctx.commit?.()).catch((e) => log(`games: saving failed: ${e.message}`));
  }

  /** Run fn (a change with its save) when no other change runs; it starts at once when none does. */
  async function exclusive(fn) {
    while (busy) await busy;
    let release;
    busy = new Promise((resolve) => { release = resolve; });
    try {
      return await fn();
    } finally {
      busy = null;
      release();
      arm();
    }
  }


  // What a guest's action may touch: the whole record but the other guests' entries of the kind's guest parts
  // (`guestParts`: keys of g.s that hold one entry per guest id, such as bingo cards). Its text is the undo
  // point of the action and shows whether the action changed anything, without copying every guest's cards.
  const partsOf = (gid) => (gid && g ? (mod()?.guestParts ?? []).filter((k) => isObject(g.s[k])) : []);

  // An undo point: the game's text (see below) and the text of its kind's shelf (a bingo event's players and
  // passes change with the game's actions).
  function undoPoint(gid, kind = g?.kind) {
    return { game: gameTextFor(gid), kind: kind ?? '', shelf: kind ? JSON.stringify(shelf(kind)) : '' };
  }

  const samePoint = (a, b) => a.game === b.game && a.shelf === b.shelf;

  function gameTextFor(gid) {
    if (!g) return 'null';
    if (!gid) return gameText();
    const keys = partsOf(gid);
    const held = keys.map((k) => g.s[k]);
    keys.forEach((k, i) => { g.s[k] = Object.hasOwn(held[i], gid) ? { [gid]: held[i][gid] } : {}; });
    try {
      return JSON.stringify(g);
    } finally {
      keys.forEach((k, i) => { g.s[k] = held[i]; });
    }
  }

  /** Put the record back to an undo point; the other guests' entries of the guest parts stay as they are. */
  function undoTo(before, gid) {
    if (before.kind) {
      // the desks hold on to their shelf object: it is refilled in place
      const sh = shelf(before.kind);
      if (JSON.stringify(sh) !== before.shelf) {
        for (const k of Object.keys(sh)) delete sh[k];
        Object.assign(sh, JSON.parse(before.shelf));
      }
    }
    if (before.game === 'null') { g = null; return; }
    const old = JSON.parse(before.game);
    for (const k of partsOf(gid)) {
      const live = g.s[k];
      const mine = isObject(old.s?.[k]) ? old.s[k] : {};
      if (Object.hasOwn(mine, gid)) live[gid] = mine[gid];
      else delete live[gid];
      old.s[k] = live;
    }
    g = old;
  }

  /** Save a change; when the save fails the game goes back to `before` (an undo point) and the failure is passed on. */
  async function commitOrUndo(before, gid = '') {
    try {
      await ctx.commit?.();
    } catch (e) {
      undoTo(before, gid);
      bump({ gid });
      arm();
      throw e;
    }
  }

  // The helpers a module sees in every callback.
  function env(now, kind = g?.kind, addr = '') {
    return {
      now,
      // a time of the game (steady ms, 0 = none) as the TV reads times: ms since the epoch on the wall clock
      wallAt: (t) => (t > 0 ? Math.round(ctx.toWall?.(t) ?? t) : t),
      addr: typeof addr === 'string' ? addr : '', // the acting phone's network address ('' for the booth)
      shelf: kind ? shelf(kind) : {},
      dataDir: ctx.dataDir ?? '',
      lang: lang(),
      meter,
      desk: kind ? desks.get(kind) : undefined,
      guestName: (gid) => cleanLine(ctx.guestName?.(gid) ?? '', 28),
      chat: (text) => { const t = cleanLine(text, 180); if (t) ctx.chat?.(t); },
      log,
      vdj(job) {
        ctx.queueVdj?.(job);
        vdjPending.push(now);
      },
      recentPlays: () => (ctx.recentPlays?.() ?? []).slice().reverse(),
      verify(id, deck) {
        verifying = { id: String(id), deck: deck === 4 ? 4 : 3, at: now, kind };
        ctx.askMusicVerify?.(verifying.id, verifying.deck);
      },
    };
  }

  // Restore a saved game (a crash or restart mid-game resumes it with its deadlines). The framework's lists keep
  // their sound entries; a record the kind finds unsound, or whose views fail on it, is dropped with a log line.
  if (isObject(ctx.saved)) {
    count = Number.isInteger(ctx.saved.count) && ctx.saved.count >= 0 ? ctx.saved.count : 0;
    const sg = ctx.saved.game;
    const m = isObject(sg) ? modules.get(sg.kind) : undefined;
    const known = !m?.phases || m.phases.includes(sg?.phase); // a step the kind does not have cannot go on
    if (m && isRecord(sg) && known && soundLists(sg, log) && (m.restore ? m.restore(sg, log) !== false : true)) {
      g = sg;
      // a deadline further off than its whole phase (saved by a wall whose clock stepped) gives the phase its
      // length again from now
      const from = g.paused ? g.pausedAt : ctx.now();
      if (g.deadline && g.phaseMs > 0 && g.deadline - from > g.phaseMs) {
        log(`games: the saved ${g.kind} deadline was ${Math.round((g.deadline - from) / 1000)} s off; its step lasts ${Math.round(g.phaseMs / 1000)} s from now`);
        g.deadline = from + g.phaseMs;
      }
      const trouble = trialViews(ctx.now());
      if (trouble) {
        log(`games: the saved ${sg.kind} game could not be shown (${trouble}); no game is running`);
        g = null;
      } else {
        arm();
      }
    } else if (sg) {
      log('games: the saved game could not be read; no game is running');
    }
  }

  /** Every view of the game once, on the record as loaded: '' when all of them work, else what failed. */
  function trialViews(now) {
    const m = mod();
    const e = env(now);
    try {
      m.stateKeys(g, e);
      m.display(g, e);
      for (const gid of ['', ...g.roster.map((p) => p.voter)]) m.guestView(g, gid, e);
      return '';
    } catch (err) {
      return err?.message ?? String(err);
    }
  }

  /** A view that failed: one log line per revision; the caller answers without the game's own part. */
  function viewFault(what, err) {
    if (viewFaultAt !== revN) log(`games: the ${g?.kind} ${what} failed: ${err?.stack ?? err}`);
    viewFaultAt = revN;
  }

  /** Run every deadline that has passed (lazily, on every call), and the deck job time-outs. */
  function advance(now) {
    const m = mod();
    let changed = false;
    let quiet = true; // only steps that said {quiet:true}: nothing worth a save
    for (let i = 0; m && g && !g.paused && g.deadline && g.deadline <= now && i < MAX_STEPS; i += 1) {
      const at = g.deadline;
      g.deadline = 0;
      try {
        if (m.onDeadline(g, at, env(now))?.quiet !== true) quiet = false;
        if (g.phase === OVER) { m.onEnd?.(g, env(now)); g = null; } // the game ended by itself
      } catch (e) {
        // a step that cannot run on this record would fail on every call: the game ends here
        log(`games: the ${g.kind} game could not go on and was ended: ${e.stack ?? e}`);
        g = null;
      }
      changed = true;
      if (!g) quiet = false;
    }
    if (vdjPending.length && now - vdjPending[0] > VDJ_TIMEOUT_MS) {
      vdjPending = [];
      vdjError = 'The DJ software did not run the game\'s deck jobs. Turn on the video effect.';
      log('games: deck jobs timed out (the video effect is off)');
      if (g) mod()?.onVdjTimeout?.(g, env(now));
      changed = true;
      quiet = false;
    }
    if (verifying && now - verifying.at > VERIFY_TIMEOUT_MS) {
      const v = verifying;
      verifying = null;
      vdjError = 'The DJ software did not answer the music check. Turn on the video effect.';
      verified(v, { id: v.id, ok: false, timedOut: true }, now);
      changed = true;
    }
    if (changed) {
      bump({ steps: !!g });
      if (!quiet) save();
      arm();
    }
  }

  // The desks' keys for /api/state: {top, game}, in the order of the modules.
  function deskKeys(now) {
    const top = {};
    const game = {};
    for (const [kind, d] of desks) {
      const k = d.state?.(deskArg(now, kind));
      Object.assign(top, k?.top);
      Object.assign(game, k?.game);
    }
    return { top, game };
  }

  // A music check's answer goes to the asking kind's desk when it takes checks (a music list being built),
  // else to the running game that asked.
  function verified(v, report, now) {
    const d = desks.get(v.kind);
    if (d?.verify) d.verify(report, deskArg(now, v.kind));
    else if (g && (!v.kind || g.kind === v.kind)) mod()?.onMusicVerify?.(g, report, env(now));
  }

  /** A desk's booth action; its kind's shelf is saved when the action changed it. */
  async function deskAction(kind, fn, body, now) {
    const sh = shelf(kind);
    const before = JSON.stringify(sh);
    let r;
    try {
      r = await fn(body, deskArg(now, kind));
    } catch (e) {
      log(`games: ${e.stack ?? e}`);
      return fail('The game could not do that.', 500);
    }
    // the shelf's save runs as a change of its own; the action's work (a PDF, a library read) ran before it
    return exclusive(async () => {
      if (JSON.stringify(sh) === before) return r;
      bump();
      try {
        await ctx.commit?.();
      } catch (err) {
        undoTo({ game: gameText(), kind, shelf: before }, '');
        bump();
        throw err;
      }
      return r;
    });
  }

  /** The desk that answers `action` now: the running game's own actions come first. */
  function deskFor(action) {
    if (g && (SEAM_ACTIONS.has(action) || ownAction(mod().actions, action))) return null;
    for (const [kind, d] of desks) {
      const fn = ownAction(d.actions, action);
      if (fn) return { kind, fn };
    }
    return null;
  }

  // A `clocked` kind's steps run on time while nobody asks (a timer at the next deadline, only while such a
  // game runs unpaused); the other kinds wait for the next call.
  function arm() {
    if (timer) clearTimeout(timer);
    timer = null;
    if (!g || g.paused || !g.deadline || !mod()?.clocked) return;
    // a deadline beyond what a timer can wait (2^31 - 1 ms) is looked at again when that wait is over
    timer = setTimeout(() => { timer = null; advance(ctx.now()); if (!timer) arm(); }, Math.min(MAX_TIMER_MS, Math.max(0, g.deadline - ctx.now())));
    timer.unref?.();
  }

  function pause(now) {
    if (g.paused) return;
    g.paused = true;
    g.pausedAt = now;
    mod().onPause?.(g, env(now));
  }

  function resume(now) {
    if (!g.paused) return;
    const shift = Math.max(0, now - g.pausedAt);
    if (g.deadline) g.deadline += shift;
    g.paused = false;
    g.pausedAt = 0;
    mod().onResume?.(g, shift, env(now));
  }

  /**
   * Run a change on the game; a refusal (or a throw) puts the record back as it was. gid: the acting guest
   * (the undo point leaves out the other guests' parts). unsaved: a move that is never saved by itself (the
   * module's `unsaved` guest actions, which refuse before they change anything): shown, not copied, not saved.
   */
  async function change(fn, { alwaysSave = false, gid = '', unsaved = false } = {}) {
    const before = unsaved ? null : undoPoint(gid);
    let r;
    try {
      r = fn();
    } catch (e) {
      log(`games: ${e.stack ?? e}`);
      r = fail('The game could not do that.', 500);
    }
    const reply = replyOf(r);
    if (!isObject(reply) || (reply.ok !== true && !(typeof reply.error === 'string' && reply.error))) {
      r = fail('The game could not do that.', 500);
    }
    if (replyOf(r).ok !== true && !r.keep) {
      if (g && before && before.game !== 'null') { undoTo(before, gid); dropParts(gid); }
      return r;
    }
    if (unsaved) {
      bumpShown(gid);
    } else if (alwaysSave || !samePoint(undoPoint(gid), before)) {
      bump({ gid });
      arm();
      await commitOrUndo(before, gid);
    } else if (replyOf(r)[SHOWN]) {
      bumpShown(gid); // a move outside the saved record (a vote): shown, not saved
    }
    return r.keep ? { httpStatus: r.httpStatus, reply: r.reply } : r;
  }

  /** The game record as JSON ('null' for none), each guest's entry of the guest parts from its kept text. */
  function gameText() {
    if (!g) return 'null';
    const keys = (mod()?.guestParts ?? []).filter((k) => isObject(g.s[k]));
    const held = keys.map((k) => g.s[k]);
    keys.forEach((k, i) => { g.s[k] = `${PART_MARK}${i}`; });
    let text;
    try {
      text = JSON.stringify(g);
    } finally {
      keys.forEach((k, i) => { g.s[k] = held[i]; });
    }
    keys.forEach((k, i) => { text = text.replace(JSON.stringify(`${PART_MARK}${i}`), () => partText(k, held[i])); });
    return text;
  }

  // A guest part as JSON, from each guest's saved entry text.
  function partText(key, part) {
    const out = [];
    for (const [gid, v] of Object.entries(part)) {
      let t = partTexts.get(`${key}\t${gid}`);
      if (t === undefined) {
        const json = JSON.stringify(v);
        if (json === undefined) continue;
        t = `${JSON.stringify(gid)}:${json}`;
        partTexts.set(`${key}\t${gid}`, t);
      }
      out.push(t);
    }
    return `{${out.join(',')}}`;
  }

  async function startNow(body, now) {
    if (!isObject(body)) return fail('Send the game settings as a JSON object.');
    advance(now);
    if (g) return fail(RUNNING, 409);
    const kind = typeof body.kind === 'string' ? body.kind : '';
    const m = modules.get(kind);
    if (!m) return fail('Unknown game kind.');
    let read;
    try {
      read = m.readStart(body, env(now, kind));
    } catch (e) {
      log(`games: ${e.stack ?? e}`);
      read = { error: 'The game settings could not be read.' };
    }
    if (!read || read.error) return fail(read?.error || 'The game settings could not be read.');
    const before = undoPoint('', kind);
    count += 1;
    g = {
      kind, number: count, title: m.title, startedAt: now,
      phase: '', deadline: 0, phaseMs: 0, paused: false, pausedAt: 0,
      roster: [], kicked: [], teams: [], nextTeam: 1, codes: [],
      cfg: read.cfg, s: {},
    };
    m.begin(g, env(now));
    vdjError = '';
    bump();
    arm();
    try {
      await commitOrUndo(before);
    } catch (err) {
      count -= 1;
      throw err;
    }
    return ok();
  }

  async function actionNow(body, actor, now) {
    if (!isObject(body)) return fail('Send the action as a JSON object.');
    const action = typeof body.action === 'string' ? body.action : '';
    advance(now);
    if (!g) return fail(NO_GAME, 409);
    const m = mod();
    const e = env(now);
    if (action === 'end') {
      const before = undoPoint('');
      if (m.finish?.(g, e)) { bump(); arm(); await commitOrUndo(before); return ok(); } // the kind shows its score first
      m.onEnd?.(g, e);
      g = null;
      arm();
      bump();
      await commitOrUndo(before);
      return ok();
    }
    return change(() => {
      if (action === 'pause') { pause(now); return ok(); }
      if (action === 'resume') { resume(now); return ok(); }
      if ((action === 'begin' || action === 'next') && m.lobbyPhase && g.phase === m.lobbyPhase) {
        if (g.paused) return fail(PAUSED_REFUSAL, 409);
        m.onDeadline(g, now, e); // the lobby ends now
        return ok();
      }
      if (action === 'begin') return fail('There is no lobby to begin.', 409);
      if (action === 'next' && g.paused) return fail(PAUSED_REFUSAL, 409);
      const shared = rosterAction(g, action, body);
      if (shared) return shared;
      const fn = ownAction(m.actions, action);
      if (!fn) return fail(action ? 'That action is not part of this game.' : 'Say which action.');
      return fn(g, body, e, actor);
    }, { alwaysSave: true });
  }

  async function guestActionNow(gid, body, now, addr) {
    if (!isObject(body)) return fail('Send the action as a JSON object.');
    if (!gid) return fail('Join the wall first.', 401);
    const action = typeof body.action === 'string' ? body.action : '';
    advance(now);
    if (!g) return fail(NO_GAME, 409);
    const m = mod();
    const e = env(now, g.kind, addr);
    const unsaved = action !== 'join' && !!m.unsaved?.includes(action);
    return change(() => {
      if (action === 'join') {
        if (!m.joinPhases?.includes(g.phase)) return fail('Joining is closed for this game.', 409);
        const closed = m.joinRefusal?.(g, gid, e);
        if (closed) return fail(closed, 403);
        const name = readName(body) || e.guestName(gid);
        const r = join(g, gid, name, now);
        if (r.error) return fail(r.error, 403);
        if (!r.again) m.onJoin?.(g, r.player, e);
        return ok({ name: r.player.name });
      }
      if (g.paused) return fail('The game is paused.', 409);
      const fn = ownAction(m.guestActions, action);
      if (!fn) return fail(action ? 'That is not part of this game.' : 'Say which action.');
      return fn(g, gid, body, e);
    }, { gid, unsaved });
  }

  function baseGame(now) {
    return {
      kind: g.kind,
      active: true,
      number: g.number,
      title: g.title,
      phase: g.paused ? 'paused' : g.phase,
      step: g.phase,
      paused: g.paused,
      remain: remainSec(g, now),
      hostStart: false,
    };
  }

  return {
    stateKeys(now = ctx.now()) {
      advance(now);
      const m = mod();
      const desk = deskKeys(now);
      if (!g) {
        const game = { kind: '', active: false, phase: '', paused: false, finished: false, ...desk.game };
        if (vdjError) game.vdjError = vdjError;
        return { gameActive: false, gameStatus: '', game, ...desk.top };
      }
      const e = env(now);
      let own;
      let game;
      try {
        own = m.stateKeys(g, e);
        game = { ...baseGame(now), roster: rosterView(g), teams: teamsView(g), ...own.game, ...desk.game };
      } catch (err) {
        // the booth still sees the game (and can end it); the rest of the state is answered as usual
        viewFault('booth view', err);
        own = { status: 'This game cannot be shown. End it.' };
        game = { ...baseGame(now), roster: [], teams: [], ...desk.game };
      }
      if (vdjError) game.vdjError = vdjError;
      let status = quietStatus(own.status || m.title);
      if (own.claim) status = `CLAIM · ${status}`; // the booth's signal while a claim waits
      return { gameActive: true, gameStatus: g.paused ? `PAUSED · ${status}` : status, game, ...desk.top };
    },

    displayKeys(now = ctx.now()) {
      advance(now);
      const ui = uiRecords(lang());
      const m = mod();
      if (!g) return { keys: { gameActive: false, gamePacked: packRecords(ui) }, until: Infinity };
      let d;
      try {
        d = m.display(g, env(now));
        if (!Array.isArray(d?.records)) throw new Error('no records');
      } catch (err) {
        viewFault('TV view', err); // the TV goes on without the game card
        return { keys: { gameActive: false, gamePacked: packRecords(ui) }, until: now + 1000 };
      }
      const left = remainMs(g, now);
      const showRemain = d.remain !== false;
      const keys = {
        gameActive: true,
        gameKind: g.kind,
        gamePhase: g.paused ? 'paused' : (d.phase ?? g.phase),
        gameTitle: d.title ?? m.title,
        gameHeadline: d.headline ?? '',
        gameSub: d.sub ?? '',
        gameNumber: g.number,
        gamePlayers: d.players ?? g.roster.length,
        gameRemain: showRemain ? remainSec(g, now) : 0,
        // a paused game names the step it paused in: the TV keeps that step's screen
        gamePacked: packRecords([...ui, ...d.records, ...(g.paused ? [['STEP', d.phase ?? g.phase]] : [])]),
        ...(d.extra ?? {}),
      };
      if (typeof d.photo === 'string') keys.gamePhoto = d.photo;
      let until = Infinity;
      if (g.deadline && !g.paused) until = showRemain && left > 0 ? now + (left % 100 || 100) : g.deadline;
      if (typeof d.until === 'number') until = Math.min(until, d.until);
      return { keys, until };
    },

    // A change that waited for another one still happens at the time it arrived.
    start(body) {
      const now = ctx.now();
      return exclusive(() => startNow(body, now));
    },

    action(body, actor = { booth: true }) {
      const now = ctx.now();
      advance(now);
      // the running game's own actions first, then the desks' (with or without a game)
      const desk = isObject(body) && typeof body.action === 'string' ? deskFor(body.action) : null;
      if (desk) return deskAction(desk.kind, desk.fn, body, now);
      return exclusive(() => actionNow(body, actor, now));
    },

    guestAction(gid, body, now = ctx.now(), addr = '') {
      return exclusive(() => guestActionNow(gid, body, now, addr));
    },

    guestView(gid, now = ctx.now()) {
      advance(now);
      if (!g) return { ok: true, game: null };
      const m = mod();
      const p = gid ? player(g, gid) : undefined;
      let own;
      try {
        own = m.guestView(g, gid, env(now));
      } catch (err) {
        viewFault('phone view', err);
        return { ok: true, game: null };
      }
      const game = {
        kind: g.kind, title: m.title, number: g.number, phase: g.paused ? 'paused' : g.phase, step: g.phase,
        paused: g.paused, rev: revN, remainMs: remainMs(g, now),
        joined: !!p, name: p?.name ?? '', kicked: !!gid && g.kicked.includes(gid),
        canJoin: !!gid && !!m.joinPhases?.includes(g.phase) && !p && !g.kicked.includes(gid),
        ...own,
      };
      return { ok: true, game };
    },

    rev() {
      advance(ctx.now());
      return revN;
    },

    onMusicVerify(report) {
      if (!verifying || !isObject(report) || String(report.id) !== verifying.id) return;
      const v = verifying;
      verifying = null;
      const apply = () => { verified(v, report, ctx.now()); bump(); save(); };
      if (busy) void exclusive(apply); // after the change that waits for the disk
      else apply();
    },

    onMeter(d3, d4) {
      meter = { d3: Number(d3) || 0, d4: Number(d4) || 0 };
    },

    onVdjAck(n) {
      const k = Math.max(0, Math.trunc(Number(n) || 0));
      if (!k) return;
      vdjPending.splice(0, k);
      if (vdjError && !vdjPending.length) { vdjError = ''; bump(); }
    },

    /**
     * The saved record as text: the same string until the next saved change (a save of anything else reuses
     * it). Unsaved moves (dabs) reach it with the next saved change.
     */
    snapshotText() {
      if (savedText === null) {
        const kept = Object.entries(shelves).filter(([, v]) => isObject(v) && Object.keys(v).length);
        savedText = `{"v":1,"count":${count},"game":${gameText()},"shelves":${JSON.stringify(Object.fromEntries(kept))}}`;
      }
      return savedText;
    },

    /** The saved record as a fresh object (what a restart reads). */
    snapshot() {
      return JSON.parse(this.snapshotText());
    },

    /** Wait for the desks' background work (tests, shutdown). */
    async settle() {
      await Promise.all([...desks.values()].map((d) => d.settle?.()));
    },
  };
}

function readName(body) {
  return cleanLine(body.name, 28);
}

/**
 * The framework's lists of a saved record keep only their sound entries (a guest or team that is not an
 * object with its text ids goes, with a log line). False when nothing of the roster can be trusted.
 */
function soundLists(sg, log) {
  const keep = (key, ok) => {
    const kept = sg[key].filter(ok);
    if (kept.length !== sg[key].length) log(`games: ${sg[key].length - kept.length} damaged ${key} entries of the saved game dropped`);
    sg[key] = kept;
  };
  keep('roster', (p) => isObject(p) && typeof p.voter === 'string' && p.voter !== '' && typeof p.name === 'string'
    && (p.teamId === undefined || typeof p.teamId === 'string'));
  for (const p of sg.roster) p.teamId ??= '';
  keep('teams', (t) => isObject(t) && typeof t.id === 'string' && typeof t.name === 'string');
  keep('kicked', (v) => typeof v === 'string');
  keep('codes', (v) => typeof v === 'string');
  return true;
}

// The framework part of a saved record must be whole before a module looks at it.
function isRecord(sg) {
  return typeof sg.phase === 'string' && Number.isFinite(sg.deadline) && typeof sg.paused === 'boolean'
    && Array.isArray(sg.roster) && Array.isArray(sg.kicked) && Array.isArray(sg.teams) && Array.isArray(sg.codes)
    && isObject(sg.cfg) && isObject(sg.s) && Number.isInteger(sg.number);
}
