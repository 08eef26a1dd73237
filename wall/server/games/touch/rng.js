// Seeded random numbers for the touch engines. The generator's whole state is one 32-bit integer kept in
// the engine state (`rng`), so a saved state replays exactly. Seeds come from crypto at game start.
import { randomInt } from 'node:crypto';

/** A fresh seed from the cryptographic source. */
export function freshSeed() {
  return randomInt(0, 2 ** 32 - 1) >>> 0;
}

/** Advances s.rng and returns a number in [0, 1). Mutates s (call it on a copy). */
export function rand(s) {
  s.rng = (s.rng + 0x6d2b79f5) >>> 0;
  let t = s.rng;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

/** An integer in [0, n). Mutates s. */
export function randBelow(s, n) {
  return Math.floor(rand(s) * n);
}
