// HTTP plumbing: bodies, replies, the loopback rule, the route table and the files a browser may fetch.
import fsp from 'node:fs/promises';
import path from 'node:path';
import { isLoopback, isLocalHost, isLocalOrigin } from './loopback.js';
import { HttpError } from './wall.js';
import { TYPES, webFileFor, resolveWebFile } from './web-files.js';

const UPLOAD_NAME = /^[A-Za-z0-9_-]{1,64}\.(jpg|png|webp)$/;
export const NOT_LOCAL = "This page is for the booth on the wall's own computer.";

function send(res, status, body, type, headers = {}) {
  if (res.headersSent) return;
  const buf = Buffer.isBuffer(body) ? body : Buffer.from(body);
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': buf.length, 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff', ...headers });
  res.end(buf);
}

const sendJson = (res, status, obj) => send(res, status, JSON.stringify(obj), 'application/json; charset=utf-8');
export const fail = (res, status, error) => sendJson(res, status, { ok: false, error });

function readBody(req, limitBytes) {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers['content-length']);
    if (declared > limitBytes) return reject(new HttpError(413, 'That is too big to send.'));
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > limitBytes) {
        reject(new HttpError(413, 'That is too big to send.'));
        req.pause();
        return;
      }
      chunks.push(c);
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
async function postBody(req, limit) {
  let raw;
  try {
    raw = await readBody(req, limit);
  } catch (err) {
    return { status: err.status ?? 400, error: err.message, close: true };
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
 * peerOf(req), log(line).
 */
export function makeHandler({ routes, webDir, uploads, logoFile, port, peerOf, log }) {
  async function api(req, res, { url, method, addr, localCaller }) {
    const found = routes.find(method, url.pathname);
    if (!found.route) return fail(res, found.status, found.error);
    const r = found.route;
    if (r.local && !localCaller) return fail(res, 403, NOT_LOCAL);
    let body = {};
    if (method === 'POST') {
      const got = await postBody(req, r.limit);
      if (got.error) {
        if (got.close) res.setHeader('Connection', 'close');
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
