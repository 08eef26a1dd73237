// The crowd's vote for each step of a touch game.
//
// Steps are numbered from 1. Exactly one step is open at a time; its tally decides the move when it closes,
// and the next step opens at once.
//
// Counting:
// - One vote per guest per step (the default). A guest's first tap in the open step is their vote; a
//   further tap in the same step is held for the next step (a newer held tap replaces an older one) and is
//   counted there when that step opens, before anyone else's tap in it.
// - "Every tap counts" (`unlimited`): every tap is a vote in the open step.
// - In both modes each guest's taps are capped at RATE_PER_SEC a second (a bucket of RATE_PER_SEC taps that
//   refills at that rate); taps over the cap are dropped. One phone cannot flood the vote.
// - A tap names the step the phone saw. When that step has already closed, the tap counts for the step that
//   is open now (or is held, as above); it never reaches back into a closed step.
// - Only the directions the game uses are taken.
//
// The winner when a step closes: the direction with the most votes. With no votes there is no winner ('')
// and the game keeps its course. A tie goes to the tied direction that reached the top count first.
//
// The tally lives in memory only: nothing here is saved, and a restart opens an empty step.

export const DIRS = ['up', 'left', 'down', 'right', 'centre'];   // the TV's tile order
export const RATE_PER_SEC = 8;
const IDLE_FORGET_MS = 10_000;

/** opts: {dirs (the directions the game takes), unlimited, step (first open step, default 1)} */
export function createVotes(opts = {}) {
  const v = {
    unlimited: Boolean(opts.unlimited),
    dirs: new Set(opts.dirs ?? DIRS),
    step: 0,
    counts: null, at: null, seq: 0,
    voted: new Set(),      // guests with a vote in the open step (one-vote mode)
    held: new Map(),       // gid -> dir, for the next step (one-vote mode)
    buckets: new Map(),    // gid -> {tokens, at}
    last: new Map(),       // gid -> {step, dir}: the guest's last counted or held tap
  };
  open(v, Math.max(1, Math.trunc(opts.step ?? 1)));
  return v;
}

function open(v, step) {
  v.step = step;
  v.counts = Object.fromEntries(DIRS.map((d) => [d, 0]));
  v.at = Object.fromEntries(DIRS.map((d) => [d, Infinity]));
  v.seq = 0;
  v.voted = new Set();
}

function count(v, gid, dir) {
  v.counts[dir] += 1;
  v.at[dir] = v.seq++;
  v.voted.add(gid);
}

function allowed(v, gid, now) {
  let b = v.buckets.get(gid);
  if (!b) {
    b = { tokens: RATE_PER_SEC, at: now };
    v.buckets.set(gid, b);
  }
  b.tokens = Math.min(RATE_PER_SEC, b.tokens + (Math.max(0, now - b.at) * RATE_PER_SEC) / 1000);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

/**
 * A guest's tap. Returns {ok:true, step, held} (the step the tap counts for; held: it waits for that step to
 * open) or {ok:false, error}. sawStep (optional) is the step the phone showed; it only matters in that a
 * closed step is never counted into.
 */
export function tap(v, gid, dir, now, sawStep) {
  void sawStep;   // a tap always lands in the open step or the next one, whatever the phone saw
  if (typeof gid !== 'string' || !gid) return { ok: false, error: 'Open the wall page first.' };
  if (!v.dirs.has(dir)) return { ok: false, error: 'That button does nothing in this game.' };
  if (!allowed(v, gid, now)) return { ok: false, error: 'Slow down a little.' };
  if (v.unlimited || !v.voted.has(gid)) {
    count(v, gid, dir);
    v.last.set(gid, { step: v.step, dir, at: now });
    return { ok: true, step: v.step, held: false };
  }
  v.held.set(gid, dir);
  v.last.set(gid, { step: v.step + 1, dir, at: now });
  return { ok: true, step: v.step + 1, held: true };
}

/** The winning direction of a tally ('' when nobody voted). */
export function winner(counts, at) {
  let best = '';
  for (const d of DIRS) {
    if (counts[d] <= 0) continue;
    if (!best || counts[d] > counts[best] || (counts[d] === counts[best] && at[d] < at[best])) best = d;
  }
  return best;
}

/** Closes the open step: returns {step, dir, counts} and opens the next step with the held taps in it. */
export function close(v, now) {
  const result = { step: v.step, dir: winner(v.counts, v.at), counts: { ...v.counts } };
  const held = v.held;
  v.held = new Map();
  open(v, v.step + 1);
  for (const [gid, dir] of held) count(v, gid, dir);
  if (v.step % 32 === 0) forgetIdle(v, now);
  return result;
}

/** Skips to a later step with nothing counted (a new round, a resumed game); held taps are dropped. */
export function restartAt(v, step) {
  v.held = new Map();
  open(v, step);
}

function forgetIdle(v, now) {
  for (const [gid, b] of v.buckets) {
    if (now - b.at > IDLE_FORGET_MS) {
      v.buckets.delete(gid);
      if (!v.held.has(gid)) v.last.delete(gid);
    }
  }
}

/** The open step's counts in the TV's order: up, left, down, right, centre. */
export function standing(v) {
  return DIRS.map((d) => v.counts[d]);
}

/** The guest's last tap ({step, dir}) or null. */
export function lastTap(v, gid) {
  const t = v.last.get(gid);
  return t ? { step: t.step, dir: t.dir } : null;
}
