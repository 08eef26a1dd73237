// HTTP plumbing: bodies, replies, the loopback rule, the route table and the files a browser may fetch.
import fsp from 'node:fs/promises';
import path from 'node:path';
import { isLoopback, isLocalHost, isLocalOrigin } from './loopback.js';
import { HttpError } from './wall.js';
import { TYPES, webFileFor, resolveWebFile } from './web-files.js';

const UPLOAD_NAME = /^[A-Za-z0-9_-]{1,64}\.(jpg|png|webp)$/;
export const NOT_LOCAL = "This page is for the booth on the wall's own computer.";

// Body bytes held in memory over all requests at once. Guests beyond it get 503 with Retry-After; callers on
// this computer are counted but never refused, so the plug-in and the booth go first.
export const BODY_BUDGET = 64 * 1024 * 1024;
export const BUSY = 'The wall is busy. Try again in a few seconds.';
const BUSY_RETRY_SEC = 5;

/** A request that carries a body (declared or chunked). */
const hasBody = (req) => Number(req.headers['content-length']) > 0 || req.headers['transfer-encoding'] !== undefined;

// After answering a request whose body is left unread, the connection is closed for sending and what the
// caller still sends is read and dropped for at most this long and this many bytes (so the caller has time to
// read the answer), then it is closed.
const LINGER_MS = 2000;
const LINGER_BYTES = 4 * 1024 * 1024;

/** Replaces the socket's close-after-answer with a bounded lingering close. */
function lingerOnClose(socket) {
  if (!socket || socket.lingerSet) return;
  socket.lingerSet = true;
  socket.destroySoon = function lingeringClose() {
    this.end();
    const stop = () => this.destroy();
    const timer = setTimeout(stop, LINGER_MS);
    timer.unref();
    let dropped = 0;
    this.on('data', (c) => {
      dropped += c.length;
      if (dropped > LINGER_BYTES) stop();
    });
    this.once('close', () => clearTimeout(timer));
  };
}

/**
 * Answer with a body: text, a Buffer, or a list of Buffers sent one after the other (a reply kept in parts, so
 * the parts that did not change are neither copied nor encoded again).
 */
function send(res, status, body, type, headers = {}) {
  if (res.headersSent) return;
  const parts = Array.isArray(body) ? body : [Buffer.isBuffer(body) ? body : Buffer.from(body)];
  let length = 0;
  for (const b of parts) length += b.length;
  // A body left unread is never read to its end: the connection closes once the answer is out.
  const unread = res.req && hasBody(res.req) && !res.req.complete;
  if (unread) lingerOnClose(res.req.socket);
  res.writeHead(status, {
    'Content-Type': type, 'Content-Length': length, 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff',
    ...(unread ? { Connection: 'close' } : {}), ...headers,
  });
  if (parts.length === 1 || res.req?.method === 'HEAD') { res.end(parts.length === 1 ? parts[0] : undefined); return; }
  res.cork();
  for (const b of parts) res.write(b);
  res.end();
  res.uncork();
}

const sendJson = (res, status, obj) => send(res, status, JSON.stringify(obj), 'application/json; charset=utf-8');
export const fail = (res, status, error) => sendJson(res, status, { ok: false, error });

/** Body bytes in flight over all requests: take(n) before holding n more bytes, give(n) when they are let go. */
export class BodyBudget {
  constructor(max = BODY_BUDGET) {
    this.max = max;
    this.held = 0;
  }

  take(n, privileged) {
    if (!privileged && this.held + n > this.max) return false;
    this.held += n;
    return true;
  }

  give(n) {
    this.held = Math.max(0, this.held - n);
  }
}

const tooBig = () => new HttpError(413, 'That is too big to send.');
const busy = () => Object.assign(new HttpError(503, BUSY), { retryAfter: BUSY_RETRY_SEC });

/**
 * The body, at most limitBytes. A declared length is checked and taken from the budget before anything is read;
 * a chunked body takes from it as it arrives. What was taken is given back when the answer is out. A refused
 * body is dropped as it comes and the answer closes the connection (see lingerOnClose).
 */
function readBody(req, res, limitBytes, budget, privileged) {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers['content-length']);
    if (declared > limitBytes) return reject(tooBig());
    let held = 0;
    res.once('close', () => budget.give(held));
    if (declared > 0) {
      if (!budget.take(declared, privileged)) return reject(busy());
      held = declared;
    }
    const chunks = [];
    let size = 0;
    const refuse = (err) => {
      req.removeAllListeners('data'); // the rest is dropped as it comes, until the connection closes
      reject(err);
    };
    req.on('data', (c) => {
      size += c.length;
      if (size > limitBytes) return refuse(tooBig());
      if (size > held) {
        if (!budget.take(size - held, privileged)) return refuse(busy());
        held = size;
      }
      chunks.push(c);
      return undefined;
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

async function serveFile(res, file, type, extraHeaders = {}) {
  try {
    const data = await fsp.readFile(file);
    send(res, 200, data, type, extraHeaders);
  } catch {
    fail(res, 404, 'Not found.');
  }
}

/** The JSON body of a POST, or {error} with the status to answer. */
async function postBody(req, res, limit, budget, privileged) {
  let raw;
  try {
    raw = await readBody(req, res, limit, budget, privileged);
  } catch (err) {
    return { status: err.status ?? 400, error: err.message, retryAfter: err.retryAfter };
  }
  const text = raw.toString('utf8').trim();
  let body = {};
  if (text !== '') {
    try {
      body = JSON.parse(text);
    } catch {
      return { status: 400, error: 'The body is not JSON.' };
    }
  }
  if (!body || typeof body !== 'object' || Array.isArray(body)) return { status: 400, error: 'The body must be a JSON object.' };
  return { body };
}

/**
 * The request handler. opts: routes (RouteTable), webDir, uploads, logoFile, port() (the listening port),
 * peerOf(req), log(line), budget (a BodyBudget shared by all requests).
 * A route may have `before(ctx)` ({req, url, addr}): checks of the caller made before its body is read (a
 * thrown HttpError answers, and the body is never read).
 */
export function makeHandler({ routes, webDir, uploads, logoFile, port, peerOf, log, budget = new BodyBudget() }) {
  async function api(req, res, { url, method, addr, localCaller }) {
    const found = routes.find(method, url.pathname);
    if (!found.route) return fail(res, found.status, found.error);
    const r = found.route;
    if (r.local && !localCaller) return fail(res, 403, NOT_LOCAL);
    let body = {};
    if (method === 'POST') {
      try {
        r.before?.({ req, url, addr });
      } catch (err) {
        if (err instanceof HttpError) return fail(res, err.status, err.message);
        throw err;
      }
      const got = await postBody(req, res, r.limit, budget, isLoopback(addr));
      if (got.error) {
        if (got.retryAfter) res.setHeader('Retry-After', String(got.retryAfter));
        return fail(res, got.status, got.error);
      }
      body = got.body;
    }
    try {
      const out = await routes.run(r, { req, res, body, url, addr });
      if (out?.handled) return undefined;
      if (out && out.raw !== undefined) return send(res, 200, out.raw, out.type, out.headers);
      if (out && out.httpStatus) return sendJson(res, out.httpStatus, out.reply);
      return sendJson(res, 200, out ?? { ok: true });
    } catch (err) {
      if (err instanceof HttpError) return fail(res, err.status, err.message);
      log(`wall: ${req.method} ${url.pathname} failed: ${err?.code ?? err?.message ?? err}`);
      if (process.env.TAVRO_DEBUG) log(err.stack);
      return fail(res, 500, 'The wall could not do that. Try again.');
    }
  }

  async function files(res, p, localCaller) {
    if (p === '/mod' || p === '/bg') {
      if (!localCaller) return fail(res, 403, NOT_LOCAL);
      return serveFile(res, path.join(webDir, 'moderator.html'), TYPES['.html']);
    }
    if (p === '/brand-logo.png') return serveFile(res, logoFile, TYPES['.png']);
    if (p.startsWith('/uploads/')) {
      const name = p.slice('/uploads/'.length);
      if (!UPLOAD_NAME.test(name)) return fail(res, 404, 'Not found.');
      return serveFile(res, path.join(uploads, name), TYPES[path.extname(name)], { 'Cache-Control': 'private, max-age=86400' });
    }
    if (p === '/favicon.ico') return send(res, 204, '', 'text/plain');
    const rel = webFileFor(p);
    const file = rel && await resolveWebFile(webDir, rel);
    if (!file) return fail(res, 404, 'Not found.');
    return serveFile(res, file, TYPES[path.extname(file)]);
  }

  return async function handle(req, res) {
    const addr = peerOf(req);
    let url;
    try {
      url = new URL(req.url, 'http://wall.invalid');
    } catch {
      return fail(res, 400, 'Bad address.');
    }
    const localCaller = isLoopback(addr) && isLocalHost(req.headers.host) && isLocalOrigin(req.headers.origin, port());
    const method = req.method === 'HEAD' ? 'GET' : req.method;
    if (url.pathname.startsWith('/api/')) return api(req, res, { url, method, addr, localCaller });
    if (method !== 'GET') return fail(res, 405, 'Wrong method.');
    return files(res, url.pathname, localCaller);
  };
}
