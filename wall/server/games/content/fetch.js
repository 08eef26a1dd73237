// One bounded GET to an outside service (the question service, the photo services): a time-out for the
// whole answer, a byte cap that stops reading at the byte that passes it, no connection kept. Trust: the
// system's roots plus the certificate authority named by TAVRO_SERVICE_CA (the loopback stand-ins).
// Callers turn a FetchError into their own words and decide on redirects and statuses.
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import tls from 'node:tls';

/** A failed fetch; `kind` is offline, timeout or huge. */
export class FetchError extends Error {
  constructor(kind) {
    super(`fetch failed: ${kind}`);
    this.kind = kind;
  }
}

let caCache = { file: '', ca: undefined };
/** The roots plus TAVRO_SERVICE_CA's certificate; undefined (the defaults) when unset or unreadable. */
export function serviceTrust(env = process.env) {
  const file = String(env.TAVRO_SERVICE_CA ?? '');
  if (!file) return undefined;
  if (caCache.file !== file) {
    let pem = '';
    try { pem = fs.readFileSync(file, 'utf8'); } catch { pem = ''; }
    caCache = { file, ca: pem ? [...tls.rootCertificates, pem] : undefined };
  }
  return caCache.ca;
}

/**
 * GET url (text or URL, http or https) → {status, type, body (Buffer), location}. Only a 2xx answer's body is
 * read (else it is an empty Buffer); `location` is the redirect target of a 3xx, else undefined.
 * opts: maxBytes, timeoutMs, headers. Rejects with a FetchError.
 */
export function fetchOnce(url, { maxBytes, timeoutMs, headers = {} }) {
  return new Promise((resolve, reject) => {
    const u = new URL(url);
    const lib = u.protocol === 'https:' ? https : http;
    let done = false;
    const finish = (fn, v) => { if (!done) { done = true; clearTimeout(timer); fn(v); } };
    const req = lib.request(u, { method: 'GET', headers, ca: lib === https ? serviceTrust() : undefined, agent: false }, (res) => {
      const status = res.statusCode ?? 0;
      const answer = { status, type: String(res.headers['content-type'] ?? ''), body: Buffer.alloc(0), location: undefined };
      if (status < 200 || status > 299) {
        if (status >= 300 && status < 400 && res.headers.location) answer.location = res.headers.location;
        finish(resolve, answer);
        req.destroy(); // an error page or a redirect: its body is never read
        return;
      }
      const declared = Number(res.headers['content-length']);
      if (Number.isFinite(declared) && declared > maxBytes) {
        req.destroy();
        finish(reject, new FetchError('huge'));
        return;
      }
      const parts = [];
      let size = 0;
      res.on('data', (c) => {
        size += c.length;
        if (size > maxBytes) {
          req.destroy();
          finish(reject, new FetchError('huge'));
          return;
        }
        parts.push(c);
      });
      res.on('end', () => finish(resolve, { ...answer, body: Buffer.concat(parts) }));
      res.on('error', () => finish(reject, new FetchError('offline')));
    });
    const timer = setTimeout(() => {
      req.destroy();
      finish(reject, new FetchError('timeout'));
    }, Math.max(1, timeoutMs));
    req.on('error', () => finish(reject, new FetchError('offline')));
    req.end();
  });
}
