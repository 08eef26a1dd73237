// Who is calling and how often: the guest behind X-Tavro-Guest, and sliding-window rate limits.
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

export class Guard {
  constructor({ wall, now }) {
    this.wall = wall;
    this.limiter = new RateLimiter(now);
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
  }
}
