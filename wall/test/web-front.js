// A small front for browser tests of the guest page: serves wall/web by the
// same allow-list the wall uses, passes every other request to a real test
// wall, and stands in for the game endpoints (/api/guest/game and the
// /api/guest/events stream) with a game the test drives. /api/guest/state gets
// the wall's `lang` added when the wall does not send it, and its `game` summary
// replaced by the stand-in game's.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const WEB_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'web');
const PLAIN = /^[a-z0-9-]+\.(js|css|json|png|jpg|svg)$/;
const SUBS = new Set(['core', 'views', 'games']);
const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json; charset=utf-8', '.png': 'image/png', '.jpg': 'image/jpeg', '.svg': 'image/svg+xml' };

/** The web file a request path names, or '' when the allow-list refuses it. */
export function webFileOf(p, webDir = WEB_DIR) {
  if (p === '/' || p === '/index.html') return path.join(webDir, 'index.html');
  const parts = p.split('/').slice(1);
  if (parts.length === 1 && PLAIN.test(parts[0])) return path.join(webDir, parts[0]);
  if (parts.length === 2 && SUBS.has(parts[0]) && PLAIN.test(parts[1])) return path.join(webDir, parts[0], parts[1]);
  return '';
}

/**
 * wall: a startTestWall() result. Returns {base, game, setGame(game|null), actions, streams, stop()}.
 * game: the stand-in game ({kind, phase, rev, ...}) or null; setGame bumps nothing by itself.
 * opts.stream: false makes /api/guest/events fail (the page falls back to polling).
 * opts.modules: {'quiz.js': source} served as /games/<name> in place of the folder's file.
 */
export async function startWebFront(wall, opts = {}) {
  // postCids: the retry id of every guest post that came through; holdPostsMs delays them (a slow upload).
  const front = { game: null, actions: [], streams: new Set(), gameGets: 0, stream: opts.stream ?? true,
    postCids: [], holdPostsMs: 0 };
  front.setGame = (game) => {
    front.game = game;
    for (const res of front.streams) res.write(`event: game\ndata: ${JSON.stringify({ rev: game ? game.rev : 0 })}\n\n`);
  };

  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    const p = url.pathname;
    const json = (status, body) => {
      res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(JSON.stringify(body));
    };
    if (p === '/api/guest/events') {
      if (!front.stream || !front.game || !front.game.active) return json(404, { ok: false, error: 'No game.' });
      res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
      res.write(': hi\n\n');
      front.streams.add(res);
      req.on('close', () => front.streams.delete(res));
      return;
    }
    if (p === '/api/guest/game') {
      if (req.method === 'GET') {
        front.gameGets++;
        return json(200, { ok: true, game: front.game });
      }
      let text = '';
      for await (const c of req) text += c;
      const body = JSON.parse(text || '{}');
      front.actions.push({ guest: req.headers['x-tavro-guest'], body });
      if (body.action === 'refuse') return json(400, { ok: false, error: 'Not now.' });
      return json(200, { ok: true, got: body.action });
    }
    if (p.startsWith('/api/') || p === '/mod' || p === '/bg') {
      let buf = Buffer.alloc(0);
      for await (const c of req) buf = Buffer.concat([buf, c]);
      const headers = { ...req.headers };
      delete headers.host;
      delete headers['content-length'];
      const guestPost = p === '/api/guest/post' && req.method === 'POST';
      if (guestPost) {
        front.postCids.push(JSON.parse(buf.toString('utf8') || '{}').cid);
        if (front.holdPostsMs) await new Promise((ok) => setTimeout(ok, front.holdPostsMs));
      }
      let r;
      try {
        r = await fetch(wall.base + req.url, { method: req.method, headers, body: buf.length ? buf : undefined });
      } catch {
        res.destroy();
        return;
      }
      let out = Buffer.from(await r.arrayBuffer());
      if (p === '/api/guest/state' && r.ok) {
        const s = JSON.parse(out.toString('utf8'));
        if (s.lang === undefined) s.lang = wall.wall.settings.lang;
        // the front stands in for every game endpoint, so the page's game summary is the front's too
        s.game = front.game ? { kind: front.game.kind, active: !!front.game.active, rev: front.game.rev } : null;
        out = Buffer.from(JSON.stringify(s));
      }
      res.writeHead(r.status, { 'Content-Type': r.headers.get('content-type') ?? 'application/json', 'Cache-Control': 'no-store' });
      res.end(out);
      return;
    }
    const stand = opts.modules && p.startsWith('/games/') ? opts.modules[p.slice('/games/'.length)] : undefined;
    if (stand !== undefined && req.method === 'GET') {
      res.writeHead(200, { 'Content-Type': TYPES['.js'], 'Cache-Control': 'no-cache' });
      res.end(stand);
      return;
    }
    const file = req.method === 'GET' ? webFileOf(p) : '';
    if (!file) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('Not found.');
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('Not found.');
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(data);
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  front.base = `http://127.0.0.1:${server.address().port}`;
  front.stop = () => new Promise((ok) => {
    for (const r of front.streams) r.destroy();
    server.closeAllConnections();
    server.close(ok);
  });
  return front;
}
