// Wrong code guesses (the box code, ticket and pass codes) are held back per guest id and per network address,
// with a wait that grows with every wrong code from either. Entry never closes for the whole game: a guest or
// an address is held back only by the wrong codes it sent itself, so the holder of the right code always
// gets in (at once from a phone of its own, after the wait at most from an address that guessed).
//
// The wait: the first FREE_MISSES wrong codes cost nothing (typos), then 2 s, 4 s, 8 s, … doubling up to
// WAIT_MAX_MS. The first 13 wrong codes from an address take about 17 minutes, every one after that 15
// minutes, so one address gets about 45 guesses in an 8-hour night: for a five-digit box code (90,000
// codes) under 0.05 % of a hit, and about 470 days to expect one. Ticket codes are 32^8.
//
// State (inside the game record): {ids: {voter: {n, at}}, addrs: {address: {n, at}}}: the wrong codes so
// far and the time of the last one (steady ms, see clock.js).
import { isObj, isNum } from './framework.js';

export const FREE_MISSES = 3;
export const WAIT_FIRST_MS = 2000;
export const WAIT_MAX_MS = 15 * 60_000;

export function newGate() {
  return { ids: {}, addrs: {} };
}

/** A gate from a saved record; anything else (an older shape, damage) starts a fresh one. */
export function soundGate(v) {
  const entries = (m) => isObj(m) && Object.values(m).every((x) => isObj(x) && Number.isInteger(x.n) && isNum(x.at));
  return isObj(v) && entries(v.ids) && entries(v.addrs) ? v : newGate();
}

/** The wait after n wrong codes, ms. */
export function waitAfter(n) {
  return n <= FREE_MISSES ? 0 : Math.min(WAIT_MAX_MS, WAIT_FIRST_MS * 2 ** (n - FREE_MISSES - 1));
}

// Never more than the wait itself: a miss stamped ahead of now (a save from a wall whose clock stepped) holds
// no one longer than its wait.
const left = (entry, now) => (entry ? Math.min(waitAfter(entry.n), Math.max(0, entry.at + waitAfter(entry.n) - now)) : 0);

/** "m:ss" for a wait. */
export function clock(ms) {
  const s = Math.ceil(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

/** '' when this guest may try a code now, else the refusal (the same whatever the code was). */
export function gateRefusal(gate, voter, addr, now) {
  const ms = Math.max(left(gate.ids[voter], now), addr ? left(gate.addrs[addr], now) : 0);
  return ms ? `Too many wrong codes. Try again in ${clock(ms)}.` : '';
}

/** Count a wrong code against the guest and its address. */
export function gateMiss(gate, voter, addr, now) {
  const add = (m, k) => { m[k] = { n: (m[k]?.n ?? 0) + 1, at: now }; };
  add(gate.ids, voter);
  if (addr) add(gate.addrs, addr);
}

/** The addresses held back now, longest wait first: [{addr, misses, waitSec}] (for the booth). */
export function gateHolds(gate, now) {
  return Object.entries(gate.addrs).map(([addr, x]) => ({ addr, misses: x.n, waitSec: Math.ceil(left(x, now) / 1000) }))
    .filter((h) => h.waitSec > 0).sort((a, b) => b.waitSec - a.waitSec || (a.addr < b.addr ? -1 : 1));
}

/** The booth's status note while addresses are held back: " · codes held: 192.168.1.9 (3:12) +1", or ''. */
export function holdNote(gate, now) {
  const holds = gateHolds(gate, now);
  if (!holds.length) return '';
  return ` · codes held: ${holds[0].addr.replace(/^::ffff:/, '')} (${clock(holds[0].waitSec * 1000)})${holds.length > 1 ? ` +${holds.length - 1}` : ''}`;
}
