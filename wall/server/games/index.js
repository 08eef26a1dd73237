// Games registry. The wall asks this module for the game keys of /api/state and /api/display, hands it
// /api/game-start and /api/game-action from the booth and /api/guest/game from phones. Until the games
// land it runs no game and says so.

const NOT_READY = 'Games are not ready on this wall yet.';
const notReady = () => ({ httpStatus: 501, reply: { ok: false, error: NOT_READY } });

/**
 * ctx: { now(), wall, saved, commit(), queueVdj(job), askMusicVerify(id, deck), lang(), guestName(gid),
 * chat(text), dataDir, log(line) }; see docs/server-api.md, "Games seam".
 */
export function createGames(ctx) {
  void ctx;
  return {
    /** Keys merged into /api/state. */
    stateKeys() {
      return { gameActive: false, gameStatus: '', game: {} };
    },
    /** Flat keys for /api/display, and when they next change by themselves (ms). */
    displayKeys() {
      return { keys: { gameActive: false }, until: Infinity };
    },
    start: notReady,
    action: notReady,
    /** GET /api/guest/game for guest gid ('' before joining). */
    guestView() {
      return { ok: true, game: null };
    },
    /** POST /api/guest/game from a joined guest. */
    guestAction() {
      return { httpStatus: 409, reply: { ok: false, error: 'No game is running.' } };
    },
    /** Changes whenever any guest's view of the game may have changed. */
    rev() {
      return 0;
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
