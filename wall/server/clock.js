// The wall's two clocks. Every duration, deadline, rate-limit window and wait is measured on the steady
// timeline (`now()`): milliseconds that only run forward at the pace of the computer's monotonic clock, so a
// step of the wall clock (a time-zone fix, a network time correction, a hand change) moves no game, limit or
// wait. Dates that are shown or kept as dates (a post's time, a log line, the night's last save) are read
// from the wall clock (`wall()`).
//
// The timeline reads like the wall clock when the wall starts, and a restart continues it from the last save:
// the saved steady stamp plus the time the wall clock says passed since (never less than nothing), so a
// deadline saved as a steady time still falls due after a restart. A save from a wall that knew only the wall
// clock has no steady stamp: its times are read as they were (the timeline then is the wall clock).
//
// A time on the timeline that another program reads as a wall-clock time (the TV's race start, a box opened,
// a draw's end) goes out through toWall(): the distance between the clocks is measured again only when it has
// moved by more than STEP_MS, so those records stay byte-stable between real changes.

export const STEP_MS = 1000;

/**
 * A clock on a monotonic source. wall(): the wall clock in ms since the epoch; mono(): monotonic ms (any
 * origin). Tests hand in both to step the wall clock while the monotonic one runs on.
 */
export function createClock({ wall = () => Date.now(), mono = () => performance.now() } = {}) {
  let origin = wall() - mono(); // timeline = origin + mono()
  let offset = 0; // wall clock minus timeline, as toWall() last measured it
  const now = () => origin + mono();
  return {
    now,
    wall,
    toWall(t) {
      const d = wall() - now();
      if (Math.abs(d - offset) > STEP_MS) offset = Math.round(d);
      return Math.round(t + offset);
    },
    /**
     * Continue the timeline of a saved night: {steady, wall} of its last save (steady absent: a save that knew
     * only the wall clock). Called once, before anything is measured.
     */
    resume(saved) {
      const w = Number(saved?.wall);
      if (!Number.isFinite(w) || w <= 0) return;
      const s = Number.isFinite(Number(saved.steady)) && Number(saved.steady) > 0 ? Number(saved.steady) : w;
      origin = s + Math.max(0, wall() - w) - mono();
    },
  };
}

/** Monotonic ms from any origin, for a duration within this process that no test sets (a fetch's time-out). */
export const steadyMs = () => performance.now();

/** One settable time for both clocks (tests that move a single clock): the timeline is the wall clock. */
export function sameClock(now) {
  return { now, wall: now, toWall: (t) => t, resume() {} };
}
