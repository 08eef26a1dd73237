// Pub games seam. The wall asks this module for the game keys of /api/state and /api/display and hands it
// /api/game-start and /api/game-action. Until the games land it runs no game and says so.

const NOT_READY = 'Games are not ready on this wall yet.';

/**
 * ctx: { now(), commit(), queueVdj(job), askMusicVerify(id, deck), wall, saved (what snapshot() gave last time, or null) }
 * queueVdj takes a script job built from this module's fixed templates only, never guest text.
 */
export function createGames(ctx) {
  void ctx;
  return {
    /** Keys merged into /api/state. */
    stateKeys() {
      return { gameActive: false, gameStatus: '', game: {} };
    },
    /** Flat keys for /api/display, and when they next change by themselves (ms, optional). */
    displayKeys() {
      return { keys: { gameActive: false }, until: Infinity };
    },
    start() {
      return { httpStatus: 501, reply: { ok: false, error: NOT_READY } };
    },
    action() {
      return { httpStatus: 501, reply: { ok: false, error: NOT_READY } };
    },
    /** The plug-in's report of a finished music check: {id, ok, filepath, title}. */
    onMusicVerify() {},
    /** The plug-in ran n script jobs (game jobs and searches alike) since its last report. */
    onVdjAck() {},
    onMeter() {},
    snapshot() {
      return {};
    },
  };
}
