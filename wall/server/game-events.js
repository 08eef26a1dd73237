// Server-sent events for phones while a game is live: "event: game" with the games' revision whenever it
// changes. One shared timer runs only while a stream is open, so an idle night costs nothing.
import { HttpError } from './wall.js';

export const EVENT_LIMITS = {
  checkMs: 125, // how often the revision is compared
  heartbeatMs: 25_000, // a comment line keeps proxies and phones from dropping a quiet stream
  maxAgeMs: 10 * 60_000, // a stream closes after this long; the page reconnects
  perAddress: 8,
  total: 600,
};

export class GameEvents {
  /** rev(): the games' revision; now(): ms; limits: EVENT_LIMITS with any key replaced. */
  constructor({ rev, now = () => Date.now(), limits = {} }) {
    this.rev = rev;
    this.now = now;
    this.limits = { ...EVENT_LIMITS, ...limits };
    this.streams = new Set();
    this.byAddr = new Map();
    this.timer = null;
    this.lastRev = undefined;
  }

  get open() {
    return this.streams.size;
  }

  /** Take over the response as an event stream; 429 or 503 when the caps are reached. */
  attach(req, res, addr) {
    const { perAddress, total } = this.limits;
    if (this.streams.size >= total) throw new HttpError(503, 'The wall is busy. Try again in a moment.');
    if ((this.byAddr.get(addr) ?? 0) >= perAddress) throw new HttpError(429, 'Too many open pages on this phone.');
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff',
    });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    req.socket.setNoDelay?.(true);
    const t = this.now();
    const s = { res, addr, openedAt: t, wroteAt: t };
    this.streams.add(s);
    this.byAddr.set(addr, (this.byAddr.get(addr) ?? 0) + 1);
    const drop = () => this.#drop(s);
    res.on('close', drop);
    res.on('error', drop);
    if (this.lastRev === undefined || !this.timer) this.lastRev = this.rev();
    this.#write(s, `retry: 2000\nevent: game\ndata: ${JSON.stringify({ rev: this.lastRev })}\n\n`);
    if (!this.timer) {
      this.timer = setInterval(() => this.tick(), this.limits.checkMs);
      this.timer.unref();
    }
  }

  /** One pass of the shared timer: a changed revision goes to every stream; old streams end. */
  tick() {
    const t = this.now();
    const rev = this.rev();
    const changed = rev !== this.lastRev;
    this.lastRev = rev;
    const line = `event: game\ndata: ${JSON.stringify({ rev })}\n\n`;
    for (const s of [...this.streams]) {
      if (t - s.openedAt >= this.limits.maxAgeMs) this.#end(s);
      else if (changed) this.#write(s, line);
      else if (t - s.wroteAt >= this.limits.heartbeatMs) this.#write(s, ': still here\n\n');
    }
  }

  closeAll() {
    for (const s of [...this.streams]) this.#end(s);
    this.#stop();
  }

  #end(s) {
    s.res.end();
    this.#drop(s);
  }

  #write(s, text) {
    s.wroteAt = this.now();
    s.res.write(text);
  }

  #drop(s) {
    if (!this.streams.delete(s)) return;
    const n = (this.byAddr.get(s.addr) ?? 1) - 1;
    if (n > 0) this.byAddr.set(s.addr, n);
    else this.byAddr.delete(s.addr);
    if (!this.streams.size) this.#stop();
  }

  #stop() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
