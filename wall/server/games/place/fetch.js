// GET requests to the photo services: https (plain http only to this computer, for stand-ins), a time-out
// for the whole answer, a byte cap that stops reading at the byte that passes it, at most three redirects.
// Trust: the system's roots plus the certificate authority named by TAVRO_SERVICE_CA (the loopback stand-ins).
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import tls from 'node:tls';

export const JSON_MAX = 2 * 1024 * 1024;
export const IMAGE_MAX = 8 * 1024 * 1024;
export const TIMEOUT_MS = 15_000;

/** A service failure; `kind` is one of offline, timeout, status, huge, garbage, notimage, token. */
export class ServiceError extends Error {
  constructor(kind, message, status = 0) {
    super(message);
    this.kind = kind;
    this.status = status;
  }
}

let caCache = null;
function trust() {
  const file = process.env.TAVRO_SERVICE_CA;
  if (!file) return undefined;
  if (caCache?.file !== file) {
    let pem = '';
    try { pem = fs.readFileSync(file, 'utf8'); } catch { pem = ''; }
    caCache = { file, ca: pem ? [...tls.rootCertificates, pem] : undefined };
  }
  return caCache.ca;
}

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]', '::1']);

/** The URL when the wall may fetch it, else null. */
export function allowedUrl(text, base) {
  let u;
  try { u = new URL(String(text), base); } catch { return null; }
  if (u.username || u.password) return null;
  if (u.protocol === 'https:') return u;
  if (u.protocol === 'http:' && LOOPBACK.has(u.hostname)) return u;
  return null;
}

/**
 * GET url → {status, type, body (Buffer)}. opts: maxBytes, timeoutMs, headers. Throws ServiceError.
 * The URL may hold a secret header's worth of nothing: callers send tokens in headers, never in the URL.
 */
export async function get(url, { maxBytes = JSON_MAX, timeoutMs = TIMEOUT_MS, headers = {} } = {}) {
  let u = allowedUrl(url);
  if (!u) throw new ServiceError('garbage', 'The photo service gave an address the wall does not fetch.');
  const deadline = Date.now() + timeoutMs;
  for (let hop = 0; hop < 4; hop += 1) {
    const r = await once(u, { maxBytes, deadline, headers });
    if (r.location === undefined) return r;
    const next = allowedUrl(r.location, u);
    if (!next) throw new ServiceError('garbage', 'The photo service gave an address the wall does not fetch.');
    if (next.origin !== u.origin) headers = {}; // credentials stay with the host they were meant for
    u = next;
  }
  throw new ServiceError('garbage', 'The photo service sent the wall round in circles.');
}

function once(u, { maxBytes, deadline, headers }) {
  return new Promise((resolve, reject) => {
    const lib = u.protocol === 'https:' ? https : http;
    const left = Math.max(1, deadline - Date.now());
    let done = false;
    const finish = (fn, v) => { if (!done) { done = true; clearTimeout(timer); fn(v); } };
    const req = lib.request(u, {
      method: 'GET',
      headers: { 'User-Agent': 'TavroWall/1 (place game)', Accept: '*/*', ...headers },
      ca: u.protocol === 'https:' ? trust() : undefined,
      agent: false,
    }, (res) => {
      const status = res.statusCode ?? 0;
      if (status >= 300 && status < 400 && res.headers.location) {
        res.resume();
        finish(resolve, { status, location: res.headers.location });
        return;
      }
      const declared = Number(res.headers['content-length']);
      if (Number.isFinite(declared) && declared > maxBytes) {
        req.destroy();
        finish(reject, new ServiceError('huge', 'The photo service sent too much.'));
        return;
      }
      const parts = [];
      let size = 0;
      res.on('data', (c) => {
        size += c.length;
        if (size > maxBytes) {
          req.destroy();
          finish(reject, new ServiceError('huge', 'The photo service sent too much.'));
          return;
        }
        parts.push(c);
      });
      res.on('end', () => finish(resolve, { status, type: String(res.headers['content-type'] ?? ''), body: Buffer.concat(parts) }));
      res.on('error', () => finish(reject, offline()));
    });
    const timer = setTimeout(() => {
      req.destroy();
      finish(reject, new ServiceError('timeout', 'Finding places. This Mac needs the internet.'));
    }, left);
    req.on('error', () => finish(reject, offline()));
    req.end();
  });
}

function offline() {
  return new ServiceError('offline', 'Finding places. This Mac needs the internet.');
}

/** GET and parse a JSON object; a non-2xx status, a non-object or bad JSON is a ServiceError. */
export async function getJson(url, opts = {}) {
  const r = await get(url, { maxBytes: JSON_MAX, ...opts });
  if (r.status === 401 || r.status === 403) throw new ServiceError('token', 'The photo service refused the wall.', r.status);
  if (r.status < 200 || r.status > 299) throw new ServiceError('status', `The photo service answered with an error (${r.status}).`, r.status);
  let v;
  try { v = JSON.parse(r.body.toString('utf8')); } catch { v = undefined; }
  if (!v || typeof v !== 'object' || Array.isArray(v)) throw new ServiceError('garbage', 'The photo service sent an answer the wall cannot read.');
  return v;
}
