// A games seam on a settable clock, with a fake wall context that records saves, chat notes and deck jobs.
import { createGames } from '../../server/games/index.js';
import { replyOf } from '../../server/games/framework.js';

export const T0 = Date.UTC(2026, 11, 18, 21, 0, 0);

// The prize flags the booth sends with its own defaults for the two ticket games (0 for every other kind).
const PRIZE_FLAGS = { bingo: { maxLine: 1, maxTwoline: 1, maxHouse: 1 }, musicbingo: { maxLine: 1, maxHouse: 1 } };

/** The booth's start body: every one of its keys with the booth's defaults, then `extra`. */
export function startBody(kind, extra = {}) {
  return {
    kind, prize: '', prizeLine: '', prizeTwoline: '', prizeHouse: '', mode: 'singles', teamSize: 4, teamMin: 3,
    lobbyMin: kind === 'horserace' ? 2 : 3, hostStart: false, betSec: 45, horses: 6, raceSec: 16,
    touchGame: 'snake', touchMin: 0, touchUnlimited: false,
    emojis: ['🐎', '🦄', '🐕', '🐈', '🐢', '🐇', '🦓', '🐖'],
    source: 'own', rounds: 1, roundPlan: [], category: 0, difficulty: '', amount: 10,
    seconds: 20, revealSec: 6, timers: true, autoSec: 5, balls: 90,
    showRecent: true, markCalled: true, autoDab: true, autoCall: true, autoArrange: true,
    playSec: 30, gapSec: 3, maxLine: 0, showNow: true, showPlayed: false, maxTwoline: 0, maxHouse: 0,
    physicalTickets: false, mixedTickets: 0, manualCall: false, phoneCall: true, payTickets: false,
    freeSingles: 0, freeStrips: 0, speakWins: true, callMode: 'off', speakNumbers: false,
    wedges: 'Pint,Shot,Shoutout,Skip a song', spinMs: 8000,
    boxCount: 8, offerEvery: 3, boxWait: 8, pickSec: 15, openSec: 2, popSec: 2, offerSec: 15,
    raffleFrom: 1, raffleTo: 100, raffleSec: 1, raffleSlips: false, raffleShowCalled: true, raffleShowLeft: true, raffleSlip: 5,
    tickets: [{ name: 'Gold', color: '#EAB308', from: 1, to: 100 }],
    prizes: ['£10', '£20', '£30', '£40', '£50', '£60', '£70', '£80'],
    ...PRIZE_FLAGS[kind],
    ...extra,
  };
}

/**
 * A seam with a fake context. Returns {games, clock, ctx, saves, chat, vdj, ...helpers}.
 * opts.saved: a snapshot to restore; opts.lang: the wall language; opts.names: {gid: name}.
 */
export function makeGames(opts = {}) {
  const clock = { t: opts.t ?? T0 };
  const rec = { saves: 0, chat: [], vdj: [], verify: [], log: [] };
  const ctx = {
    now: () => clock.t,
    wall: { settings: { lang: opts.lang ?? 'en', gameChat: true } },
    saved: opts.saved ?? null,
    commit: async () => {
      if (rec.failSaves) throw Object.assign(new Error('The wall could not save that, so nothing changed. Try again.'), { status: 503 });
      rec.saves += 1;
    },
    queueVdj: (job) => rec.vdj.push(job),
    askMusicVerify: (id, deck) => rec.verify.push({ id, deck }),
    lang: () => opts.lang ?? 'en',
    guestName: (gid) => opts.names?.[gid] ?? '',
    chat: (text) => rec.chat.push(text),
    dataDir: opts.dataDir ?? '/nonexistent',
    log: (line) => rec.log.push(line),
  };
  const games = createGames(ctx, opts.modules ? { modules: opts.modules } : {});
  const h = {
    games, clock, ctx, rec,
    /** Move the clock on by ms. */
    tick(ms) { clock.t += ms; },
    state() { return games.stateKeys(clock.t); },
    display() { return games.displayKeys(clock.t).keys; },
    packed() { return parsePacked(games.displayKeys(clock.t).keys.gamePacked ?? ''); },
    async start(body) { return replyOf(await games.start(body)); },
    async act(action, body = {}) { return replyOf(await games.action({ action, ...body }, { booth: true })); },
    async guest(gid, action, body = {}) { return replyOf(await games.guestAction(gid, { action, ...body }, clock.t)); },
    /** A guest's action from a phone at network address `addr`. */
    async guestFrom(addr, gid, action, body = {}) { return replyOf(await games.guestAction(gid, { action, ...body }, clock.t, addr)); },
    view(gid) { return games.guestView(gid, clock.t).game; },
    /** A fresh seam restored from this one's snapshot (a restart), on the same clock. */
    restart() { return makeGames({ ...opts, t: clock.t, saved: JSON.parse(JSON.stringify(games.snapshot())) }); },
  };
  return h;
}

/** Packed records as {tag: [[fields...], ...]} (tag excluded from the field lists). */
export function parsePacked(text) {
  const out = {};
  for (const line of text.split('\n')) {
    if (!line) continue;
    const [tag, ...fields] = line.split('\t');
    (out[tag] ??= []).push(fields);
  }
  return out;
}
