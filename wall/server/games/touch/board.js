// Board helpers shared by the touch engines.

/** Board cells a side: an integer 9..24 (the TV reads smaller pong boards as 8), else the default. */
export function boardSize(v, dflt = 12) {
  const n = Math.trunc(Number(v));
  return Number.isFinite(n) && n >= 9 && n <= 24 ? n : dflt;
}

export function clamp(v, lo, hi) {
  return v < lo ? lo : v > hi ? hi : v;
}
