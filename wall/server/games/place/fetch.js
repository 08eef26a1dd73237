// GET requests to the photo services: https (plain http only to this computer, for stand-ins), at most
// three redirects, one time-out for the whole answer; each hop is content/fetch.js's bounded GET (byte cap,
// the TAVRO_SERVICE_CA trust).
import { fetchOnce, FetchError } from '../content/fetch.js';
import { steadyMs } from '../../clock.js';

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
  const deadline = steadyMs() + timeoutMs;
  for (let hop = 0; hop < 4; hop += 1) {
    const r = await once(u, { maxBytes, timeoutMs: deadline - steadyMs(), headers });
    if (r.location === undefined) return r;
    const next = allowedUrl(r.location, u);
    if (!next) throw new ServiceError('garbage', 'The photo service gave an address the wall does not fetch.');
    if (next.origin !== u.origin) headers = {}; // credentials stay with the host they were meant for
    u = next;
  }
  throw new ServiceError('garbage', 'The photo service sent the wall round in circles.');
}

const FAILED = {
  offline: 'Finding places. This Mac needs the internet.',
  timeout: 'Finding places. This Mac needs the internet.',
  huge: 'The photo service sent too much.',
};

async function once(u, { maxBytes, timeoutMs, headers }) {
  try {
    return await fetchOnce(u, { maxBytes, timeoutMs, headers: { 'User-Agent': 'TavroWall/1 (place game)', Accept: '*/*', ...headers } });
  } catch (e) {
    if (e instanceof FetchError) throw new ServiceError(e.kind, FAILED[e.kind]);
    throw e;
  }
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
