// Who is calling and how often: the guest behind X-Tavro-Guest, sliding-window rate limits, the venue PIN's
// limits, and how many connections the venue network may hold open.
import { execFileSync } from 'node:child_process';
import { isLoopback } from './loopback.js';
import { HttpError } from './wall.js';

const SLOW_DOWN = 'Slow down a little and try again.';

/** Sliding-window counters: allow(key, max, windowMs). */
export class RateLimiter {
  constructor(now) {
    this.now = now;
    this.hits = new Map();
  }

  allow(key, max, windowMs) {
    const now = this.now();
    const list = (this.hits.get(key) ?? []).filter((t) => now - t < windowMs);
    if (list.length >= max) {
      this.hits.set(key, list);
      return false;
    }
    list.push(now);
    this.hits.set(key, list);
    return true;
  }

  sweep() {
    const now = this.now();
    for (const [k, list] of this.hits) if (!list.length || now - list[list.length - 1] > 15 * 60_000) this.hits.delete(k);
  }
}

// Venue PIN tries. Wrong tries are counted per address, per guest id and over all callers together; each limit
// that trips locks its key for a wait that doubles with every trip (up to maxWaitMs) and falls back to the first
// wait after quietMs without a wrong try. Over all callers: at most 30 wrong tries per 10 minutes, then 10 min,
// 20, 40 ... 4 h of no tries, so the million PINs take years, not a night.
export const PIN_LIMITS = {
  windowMs: 10 * 60_000,
  perAddress: 10,
  perGuest: 5,
  overall: 30,
  firstWaitMs: 10 * 60_000,
  maxWaitMs: 4 * 60 * 60_000,
  quietMs: 6 * 60 * 60_000,
};
export const PIN_TOO_MANY = 'Too many tries. Ask the manager and wait a few minutes.';

/** Wrong PIN tries and the locks they trip, by key ("all", "g:<gid>", "a:<address>"). */
export class PinGate {
  constructor(now, limits = PIN_LIMITS) {
    this.now = now;
    this.limits = limits;
    this.keys = new Map();
  }

  #entry(key) {
    const now = this.now();
    let e = this.keys.get(key);
    if (e && now - e.lastFailAt > this.limits.quietMs && now >= e.until) e = undefined;
    if (!e) this.keys.set(key, (e = { fails: [], until: 0, level: 0, tries: 0, lastFailAt: 0 }));
    return e;
  }

  /** The lock on one of the keys, or null. */
  locked(keys) {
    const now = this.now();
    return keys.some((k) => (this.keys.get(k)?.until ?? 0) > now);
  }

  /** Note a wrong try on each key: [key, max wrong tries per window]. */
  fail(keys) {
    const now = this.now();
    const L = this.limits;
    for (const [key, max] of keys) {
      const e = this.#entry(key);
      e.tries += 1;
      e.lastFailAt = now;
      e.fails = e.fails.filter((t) => now - t < L.windowMs);
      e.fails.push(now);
      if (e.fails.length >= max) {
        e.until = now + Math.min(L.maxWaitMs, L.firstWaitMs * 2 ** e.level);
        e.level += 1;
        e.fails = [];
      }
    }
  }

  clear(keys) {
    for (const k of keys) this.keys.delete(k);
  }

  /** The lock over all callers: {until, tries} while it holds, else null. */
  overall() {
    const e = this.keys.get('all');
    return e && e.until > this.now() ? { until: e.until, tries: e.tries } : null;
  }

  sweep() {
    const now = this.now();
    for (const [k, e] of this.keys) if (k !== 'all' && now >= e.until && now - e.lastFailAt > this.limits.quietMs) this.keys.delete(k);
  }
}

export class Guard {
  /** now(): the steady timeline of clock.js (windows and locks); toWall(t): one of its times on the wall clock. */
  constructor({ wall, now, toWall = (t) => t, pinLimits }) {
    this.wall = wall;
    this.now = now;
    this.toWall = toWall;
    this.limiter = new RateLimiter(now);
    this.pins = new PinGate(now, pinLimits);
  }

  /**
   * A venue login: refused with 429 while a PIN lock holds for this guest, this address or everyone; a wrong PIN
   * (check throws 403) counts on each of them; the right one clears the guest's and the address's count.
   */
  pinTry(gid, addr, check) {
    const L = this.pins.limits;
    const keys = [['all', L.overall], [`g:${gid}`, L.perGuest]];
    if (!isLoopback(addr)) keys.push([`a:${addr}`, L.perAddress]);
    if (this.pins.locked(keys.map(([k]) => k))) throw new HttpError(429, PIN_TOO_MANY);
    try {
      check();
    } catch (err) {
      if (err instanceof HttpError && err.status === 403) this.pins.fail(keys);
      throw err;
    }
    this.pins.clear(keys.slice(1).map(([k]) => k));
  }

  /** The booth's line while PIN tries over all callers are paused: {until, tries, text}, else null. */
  pinLock() {
    const lock = this.pins.overall();
    if (!lock) return null;
    const at = new Date(this.toWall(lock.until));
    const hhmm = `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
    return { ...lock, text: `Venue PIN logins are paused until ${hhmm} after ${lock.tries} wrong tries: someone may be guessing the PIN.` };
  }

  /** The X-Tavro-Guest header as sent, or undefined when absent. */
  static header(ctx) {
    const gid = ctx.req.headers['x-tavro-guest'];
    return gid === undefined ? undefined : typeof gid === 'string' ? gid : '';
  }

  /** The joined guest behind the header; 401 for a missing or unknown id. */
  guestOf(ctx) {
    return this.wall.requireGuest(Guard.header(ctx) ?? '', ctx.addr);
  }

  limit(key, max, windowMs, text = SLOW_DOWN) {
    if (!this.limiter.allow(key, max, windowMs)) throw new HttpError(429, text);
  }

  // Per-address limits guard the venue network; callers on this computer share one address.
  limitAddr(addr, key, max, windowMs, text) {
    if (!isLoopback(addr)) this.limit(`${key}@${addr}`, max, windowMs, text);
  }

  sweep() {
    this.limiter.sweep();
    this.pins.sweep();
  }
}

// Connections from the venue network. Callers on this computer (the plug-in, the booth) are never counted or
// refused, and the descriptors kept back for them and for the wall's own files keep them served first.
export const CONNECTION_LIMITS = {
  perAddress: 32, // a phone opens about six; a few phones behind one address still fit
  headMs: 8000, // a new connection that has not sent a whole request head by then is closed
  keepBack: 128, // descriptors kept back from the guests' share
  fallbackFiles: 256, // the soft descriptor limit when it cannot be read
};

/** The soft limit of open files of this process (inherited by the shell that reports it). */
export function softFileLimit(fallback = CONNECTION_LIMITS.fallbackFiles) {
  try {
    const out = execFileSync('/bin/sh', ['-c', 'ulimit -n'], { encoding: 'utf8', timeout: 2000 }).trim();
    if (out === 'unlimited') return 65536;
    const n = Number.parseInt(out, 10);
    return n > 0 ? n : fallback;
  } catch {
    return fallback;
  }
}

/**
 * Admits or closes each new connection: at most perAddress open at once from one address and `guests` from
 * the venue network in all; a connection must send its request head within headMs.
 * peerOf(socket): the address to count it under.
 */
export class ConnectionGate {
  constructor({ peerOf, limits = {}, log = () => {} }) {
    this.limits = { ...CONNECTION_LIMITS, ...limits };
    if (!this.limits.guests) {
      this.limits.guests = Math.max(this.limits.perAddress, softFileLimit() - this.limits.keepBack);
    }
    this.peerOf = peerOf;
    this.log = log;
    this.byAddr = new Map();
    this.total = 0;
    this.refused = 0;
  }

  admit(socket) {
    const addr = this.peerOf(socket);
    if (isLoopback(addr)) return;
    const L = this.limits;
    const n = this.byAddr.get(addr) ?? 0;
    if (n >= L.perAddress || this.total >= L.guests) {
      this.refused += 1;
      if (this.refused === 1 || this.refused % 1000 === 0) this.log(`wall: connections refused (${this.refused} so far; ${n} from one address, ${this.total} in all)`);
      socket.destroy();
      return;
    }
    this.byAddr.set(addr, n + 1);
    this.total += 1;
    const head = setTimeout(() => socket.destroy(), L.headMs);
    head.unref();
    socket.headTimer = head;
    socket.once('close', () => {
      clearTimeout(head);
      this.total -= 1;
      const left = (this.byAddr.get(addr) ?? 1) - 1;
      if (left > 0) this.byAddr.set(addr, left);
      else this.byAddr.delete(addr);
    });
  }

  /** A whole request head arrived: the connection may stay (keep-alive and request time-outs apply). */
  headed(socket) {
    clearTimeout(socket.headTimer);
  }
}
