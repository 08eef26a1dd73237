// Local wall server: node server.js <starter pid> <port>, data folder in TAVRO_DATA.
import http from 'node:http';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { isLoopback, isLocalHost, isLocalOrigin } from './loopback.js';
import { JsonFile, writeFileAtomic } from './persist.js';
import { Wall, HttpError } from './wall.js';
import { Twitch } from './twitch.js';
import { buildDisplay } from './display.js';
import { createGames } from './games.js';
import { sniffImage, withinBounds, decodeDataUrl } from './images.js';
import { cleanLine } from './text.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const KB = 1024;
const MB = 1024 * 1024;
const UPLOAD_NAME = /^[A-Za-z0-9_-]{1,64}\.(jpg|png|webp)$/;
const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp' };
const NOT_LOCAL = "This page is for the booth on the wall's own computer.";
const NEEDS_INTERNET = {
  spotify: 'Importing a Spotify playlist needs the internet. Add songs by hand on the booth page.',
  online: 'A new online code needs the internet. The wall works on the venue network only here.',
  live: 'Going live needs the internet. The wall works on the venue network only here.',
};

/** Sliding-window counters: allow(key, max, windowMs). */
class RateLimiter {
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

function lanAddress() {
  const nets = os.networkInterfaces();
  const names = Object.keys(nets).sort((a, b) => rank(a) - rank(b));
  for (const name of names) {
    for (const n of nets[name] ?? []) {
      if ((n.family === 'IPv4' || n.family === 4) && !n.internal && !n.address.startsWith('169.254.')) return { name, address: n.address };
    }
  }
  return null;
}

function rank(name) {
  if (/^(en0|wlan0|wlp)/.test(name)) return 0;
  if (/^(en|eth|wl)/.test(name)) return 1;
  return /^(docker|br-|veth|virbr|lo)/.test(name) ? 3 : 2;
}

/** Start the wall. Returns {server, port, close(), wall}. */
export async function startWall({ dataDir, port = 8787, host, starterPid = 0, webDir = path.resolve(HERE, '..', 'web'), now = () => Date.now(), log = console.log, peerOf = (req) => req.socket.remoteAddress ?? '' } = {}) {
  const uploads = path.join(dataDir, 'uploads');
  fs.mkdirSync(uploads, { recursive: true });
  const stateFile = new JsonFile(path.join(dataDir, 'wall-state.json'), () => ({ ...wall.snapshot(), games: games.snapshot() }));
  const catalogFile = new JsonFile(path.join(dataDir, 'wall-catalog.json'), () => twitch.snapshot());
  const saved = stateFile.load();
  const wall = new Wall({ saved, now });
  const twitch = new Twitch(catalogFile.load());
  const limiter = new RateLimiter(now);
  const logoFile = path.join(dataDir, 'brand-logo.png');
  let vdjQueue = [];
  let vdjOut = '';
  let vdjAcks = 0;
  let meter = { d3: 0, d4: 0 };
  const games = createGames({
    now, wall, saved: saved?.games ?? null,
    commit: () => stateFile.commit(),
    queueVdj: (job) => { vdjQueue.push(String(job).replace(/[\r\n]/g, ' ')); wall.touch(); },
    askMusicVerify: (id, deck) => { wall.musicVerify = { id: String(id), deck: deck === 4 ? 4 : 3 }; wall.touch(); },
  });
  if (!saved) await stateFile.commit(); // the venue PIN and settings exist on disk from the first start

  wall.setAlbumHook((p) => {
    if (!p.photo || p.booth) return;
    try {
      const dir = wall.settings.mediaDir || path.join(os.homedir(), 'Pictures', 'TAVRO');
      if (!path.isAbsolute(dir)) return;
      const src = path.join(uploads, path.basename(p.photo));
      const dest = path.join(dir, `tavro-${p.id}${path.extname(src)}`);
      fs.mkdirSync(dir, { recursive: true });
      fs.copyFileSync(src, dest, fs.constants.COPYFILE_EXCL);
      wall.album.push(dest);
    } catch { /* the album is a convenience; the post stays on screen */ }
  });

  let lan = null;
  let lanAt = 0;
  let actualPort = port;
  const joinUrl = () => {
    if (now() - lanAt > 10_000) {
      const next = lanAddress();
      if (next?.address !== lan?.address) wall.touch();
      lan = next;
      lanAt = now();
    }
    return lan ? `http://${lan.address}:${actualPort}/?v=9` : '';
  };

  // ---- display with a cache that is valid while nothing changes --------------------------------------
  let cache = { version: -1, until: 0, body: '' };
  function display() {
    const t = now();
    if (vdjOut) { // the job went out in exactly one body; the next body goes without it
      vdjOut = '';
      wall.touch();
    }
    const url = joinUrl();
    if (cache.version === wall.version && t < cache.until && !vdjQueue.length) return cache.body;
    let job = '';
    if (vdjQueue.length) {
      job = vdjQueue.join('\n');
      vdjQueue = [];
      vdjOut = job;
    }
    const { body, until } = buildDisplay(wall, games, { now: t, joinUrl: url, port: actualPort, vdjJob: job });
    cache = { version: job ? -1 : wall.version, until, body };
    return body;
  }

  function stateReply() {
    const url = joinUrl();
    const g = games.stateKeys(now());
    return wall.stateView({
      head: {
        joinUrl: url,
        net: { port: actualPort, mode: wall.settings.netMode },
        guestReach: { lanIp: lan?.address ?? '' },
      },
      tail: {
        brand: { customLogo: fs.existsSync(logoFile) },
        ...g,
        gameStatus: g.gameStatus || 'No game running.',
        vdjSearch: wall.vdjSearch,
        musicMeter: meter,
        twitchDecks: wall.decks,
      },
    });
  }

  const songsKnown = () => [
    ...[...wall.requests.values()].map((r) => ({ artist: r.artist, title: r.text })),
    ...wall.decks.map((d) => ({ artist: d.artist, title: d.title })),
    ...wall.couple.must.map((c) => ({ artist: c.artist, title: c.title })),
  ];

  async function storePhoto(dataUrl, maxBytes, maxSide) {
    const d = decodeDataUrl(dataUrl, maxBytes);
    if (!d) throw new HttpError(415, 'Use a jpg, png or webp photo.');
    if (d.tooBig) throw new HttpError(413, 'That photo is too big.');
    const info = sniffImage(d.bytes);
    if (!info) throw new HttpError(415, 'Use a jpg, png or webp photo.');
    if (!withinBounds(info, maxSide)) throw new HttpError(413, 'That photo has too many pixels.');
    const name = `p${crypto.randomBytes(12).toString('base64url')}.${info.ext}`;
    await writeFileAtomic(path.join(uploads, name), d.bytes);
    return name;
  }

  const save = () => stateFile.commit();
  const saveCatalog = () => catalogFile.commit();
  const idOf = (b) => (typeof b.id === 'string' ? b.id : '');
  const voterOf = (b) => (typeof b.voter === 'string' ? b.voter : '');

  function guestOf(ctx) {
    const gid = ctx.req.headers['x-tavro-guest'];
    return wall.requireGuest(typeof gid === 'string' ? gid : '', ctx.addr);
  }

  function limit(key, max, windowMs, text = 'Slow down a little and try again.') {
    if (!limiter.allow(key, max, windowMs)) throw new HttpError(429, text);
  }

  // Per-address limits guard the venue network; callers on this computer share one address.
  function limitAddr(addr, key, max, windowMs, text) {
    if (!isLoopback(addr)) limit(`${key}@${addr}`, max, windowMs, text);
  }

  // ---- routes: [method, path, {local, limit}, handler(ctx) -> reply object | {status, reply} | raw] ----
  const routes = new Map();
  const route = (method, p, opts, fn) => routes.set(`${method} ${p}`, { local: true, limit: 64 * KB, ...opts, fn });
  const post = (p, fn, opts = {}) => route('POST', p, opts, fn);
  const get = (p, fn, opts = {}) => route('GET', p, opts, fn);
  const guest = { local: false };

  // guests
  post('/api/guest/join', async ({ body, req, addr }) => {
    limitAddr(addr, 'join', 30, 60_000);
    const gid = req.headers['x-tavro-guest'];
    const r = wall.join(typeof gid === 'string' ? gid : '', body, addr);
    await save();
    return { ok: true, ...r };
  }, guest);
  // Without an id the page gets the public part (what is open, the rules, the look) to show before joining.
  get('/api/guest/state', (ctx) => (ctx.req.headers['x-tavro-guest'] === undefined
    ? wall.guestState(null, ctx.addr)
    : wall.guestState(guestOf(ctx), ctx.addr)), guest);
  post('/api/guest/post', async (ctx) => {
    const g = guestOf(ctx);
    wall.requireCanPost(g, ctx.addr);
    const again = wall.repeatOf(g, ctx.body);
    if (again) return { ok: true, ...again };
    limit(`post:${g.gid}`, 6, 60_000);
    limitAddr(ctx.addr, 'post', 20, 60_000);
    const b = ctx.body;
    let photo = '';
    if (b.photo !== undefined && b.photo !== null && b.photo !== '') {
      if (!wall.settings.allowPhotos) throw new HttpError(403, 'Photos are closed right now.');
      photo = await storePhoto(b.photo, 5 * MB, 4096);
    }
    const r = wall.guestPost(g, ctx.addr, b, photo);
    await save();
    return { ok: true, ...r };
  }, { local: false, limit: 8 * MB });
  post('/api/guest/request', async (ctx) => {
    const g = guestOf(ctx);
    wall.requireCanPost(g, ctx.addr);
    const again = wall.repeatOf(g, ctx.body);
    if (again) return { ok: true, ...again };
    limit(`post:${g.gid}`, 6, 60_000);
    limitAddr(ctx.addr, 'post', 20, 60_000);
    const r = wall.guestRequest(g, ctx.addr, ctx.body);
    await save();
    return { ok: true, ...r };
  }, guest);
  post('/api/guest/react', async (ctx) => {
    const g = guestOf(ctx);
    limit(`react:${g.gid}`, 30, 60_000);
    wall.react(g, ctx.addr, ctx.body);
    await save();
    return { ok: true };
  }, guest);
  post('/api/guest/vote', async (ctx) => {
    const g = guestOf(ctx);
    limit(`vote:${g.gid}`, 10, 60_000);
    wall.castVote(g, ctx.addr, ctx.body);
    await save();
    return { ok: true };
  }, guest);
  post('/api/guest/venue-login', async (ctx) => {
    const g = guestOf(ctx);
    limit(`pin@${ctx.addr}`, 10, 10 * 60_000, 'Too many tries. Ask the manager and wait a few minutes.');
    wall.venueLogin(g, ctx.body.pin);
    await save();
    return { ok: true };
  }, guest);

  // plug-in
  get('/api/display', () => ({ raw: display(), type: 'application/json; charset=utf-8' }));
  post('/api/settings', async ({ body }) => { wall.applySettingsBody(body); await save(); return { ok: true }; });
  post('/api/shutdown', () => {
    setImmediate(() => shutdown(0));
    return { ok: true };
  });
  post('/api/vdj-ack', ({ body }) => {
    if (typeof body.n !== 'number' || !Number.isFinite(body.n) || body.n < 0) throw new HttpError(400, 'n must be a count.');
    vdjAcks += Math.trunc(body.n);
    games.onVdjAck?.(Math.trunc(body.n));
    return { ok: true, acks: vdjAcks };
  });
  post('/api/music-verify', async ({ body }) => {
    if (typeof body.id !== 'string' || typeof body.ok !== 'boolean') throw new HttpError(400, 'id and ok are needed.');
    if (wall.musicVerify?.id === body.id) { wall.musicVerify = null; wall.touch(); }
    games.onMusicVerify({ id: body.id, ok: body.ok, filepath: cleanLine(body.filepath ?? '', 1024), title: cleanLine(body.title ?? '', 300) });
    await save();
    return { ok: true };
  });
  post('/api/music-meter', ({ body }) => {
    const d3 = Number(body.d3);
    const d4 = Number(body.d4);
    if (!Number.isFinite(d3) || !Number.isFinite(d4)) throw new HttpError(400, 'd3 and d4 must be numbers.');
    meter = { d3, d4 };
    games.onMeter(d3, d4);
    return { ok: true };
  });
  post('/api/now-playing', async ({ body }) => {
    if (typeof body.title !== 'string' || typeof body.artist !== 'string') throw new HttpError(400, 'title and artist must be text.');
    if (wall.setNowPlaying(body.title, body.artist)) await save();
    return { ok: true };
  });
  post('/api/twitch-decks', async ({ body }) => {
    if (!Array.isArray(body.decks) || body.decks.length > 8) throw new HttpError(400, 'decks must be a list.');
    const decks = body.decks.map((d) => {
      if (!d || typeof d !== 'object') throw new HttpError(400, 'Each deck must be an object.');
      return { deck: Math.trunc(Number(d.deck)) || 0, title: cleanLine(d.title ?? '', 200), artist: cleanLine(d.artist ?? '', 200) };
    });
    wall.decks = decks;
    return { ok: true };
  });
  post('/api/vdj-search', async ({ body }) => {
    if (body.clear === true) wall.vdjSearchClear();
    else wall.vdjSearchFor(idOf(body));
    await save();
    return { ok: true };
  });

  // booth
  get('/api/state', () => stateReply());
  get('/api/clients', () => ({ ok: true, clients: wall.clients() }));
  const act = (p, fn) => post(p, async (ctx) => { const r = fn(ctx.body, ctx); await save(); return { ok: true, ...(r ?? {}) }; });
  act('/api/show', (b) => wall.show(idOf(b)));
  act('/api/highlight', (b) => wall.highlight(idOf(b)));
  act('/api/remove', (b) => wall.remove(idOf(b)));
  act('/api/reject', (b) => wall.reject(idOf(b)));
  act('/api/restore', (b) => wall.restore(idOf(b)));
  act('/api/request-mark', (b) => wall.requestMark(idOf(b), b.mark));
  act('/api/drop', (b) => wall.drop(idOf(b)));
  act('/api/block', (b) => wall.block(idOf(b)));
  act('/api/unblock', (b) => wall.unblock(b));
  act('/api/client-block', (b) => wall.blockGuest(voterOf(b)));
  act('/api/client-unblock', (b) => wall.unblock({ voter: voterOf(b) }));
  act('/api/couple/mark', (b) => wall.coupleMark(b));
  act('/api/couple/drop', (b) => wall.coupleDrop(idOf(b)));
  act('/api/couple/add', (b) => wall.coupleAdd(b));
  post('/api/couple/spotify', ({ body }) => {
    if (typeof (body.mustUrl ?? body.banUrl) !== 'string') throw new HttpError(400, 'mustUrl or banUrl is needed.');
    return { httpStatus: 503, reply: { ok: false, error: NEEDS_INTERNET.spotify } };
  });
  post('/api/booth-post', async ({ body }) => {
    let photo = '';
    if (typeof body.photo === 'string' && body.photo !== '') photo = await storePhoto(body.photo, 5 * MB, 8192);
    else if (body.photo !== undefined && body.photo !== null && body.photo !== '') throw new HttpError(400, 'photo must be a data URL.');
    const id = wall.boothPost(body, photo);
    await save();
    return { ok: true, id };
  }, { limit: 8 * MB });
  act('/api/night', (b) => wall.nightAction(b));
  act('/api/next', () => wall.next());
  act('/api/skip', () => wall.skip());
  act('/api/clear', () => wall.clearFeed());
  post('/api/vote-start', async ({ body }) => {
    let photo = '';
    if (typeof body.photo === 'string' && body.photo !== '') photo = await storePhoto(body.photo, 2 * MB, 8192);
    wall.voteStart(body, photo);
    await save();
    return { ok: true };
  }, { limit: 4 * MB });
  act('/api/vote-stop', () => wall.voteStop());
  act('/api/guest-bg-looks', (b) => wall.setGuestLook(typeof b.apply === 'string' ? b.apply : 'tavro'));
  post('/api/clear-media', async () => {
    let removed = 0;
    for (const f of wall.album) {
      try { await fsp.rm(f); removed += 1; } catch { /* already gone */ }
    }
    wall.album = [];
    wall.touch();
    await save();
    return { ok: true, removed };
  });
  post('/api/brand-logo', async ({ body }) => {
    if (body.clear === true) {
      await fsp.rm(logoFile, { force: true });
      wall.touch();
      return { ok: true };
    }
    if (typeof body.png !== 'string') throw new HttpError(400, 'png must be Base64 text.');
    const bytes = Buffer.from(body.png, 'base64');
    const info = sniffImage(bytes);
    if (bytes.length > 2 * MB || !info || info.type !== 'image/png' || !withinBounds(info, 2048)) {
      throw new HttpError(415, 'Use a PNG under 2 MB.');
    }
    await writeFileAtomic(logoFile, bytes);
    wall.touch();
    return { ok: true };
  }, { limit: 4 * MB });
  get('/api/tv-profiles', () => ({ ok: true, profiles: wall.profiles.map((p) => ({ id: p.id, name: p.name })) }));
  act('/api/tv-profiles', (b) => wall.profileSave(b.name));
  act('/api/tv-profiles/load', (b) => wall.profileLoad(idOf(b)));
  act('/api/tv-profiles/delete', (b) => wall.profileDelete(idOf(b)));
  get('/api/net-check', ({ url }) => {
    const mode = Number(url.searchParams.get('mode') ?? wall.settings.netMode);
    const p = Number(url.searchParams.get('port') ?? actualPort);
    if (!Number.isInteger(p) || p < 1 || p > 65535) throw new HttpError(400, 'The port must be a number from 1 to 65535.');
    if (![0, 1, 2].includes(mode)) throw new HttpError(400, 'mode must be 0, 1 or 2.');
    const l = lanAddress();
    return {
      ok: true,
      wifi: l ? `Network: ${l.name} (${l.address})` : 'No network found. Join the venue Wi-Fi.',
      address: l ? `Guests open http://${l.address}:${p}/?v=9` : 'No address yet: join the venue Wi-Fi.',
      port: p === actualPort ? `Port ${p}: the wall is listening.` : `Port ${p}: the wall listens on ${actualPort} now; restart it to use ${p}.`,
      internet: mode === 1 ? 'Online mode needs the internet, which this wall does not use here.' : 'Not needed: guests use the venue network.',
      firewall: 'Allow incoming connections for node if guests cannot open the page.',
    };
  });
  post('/api/online-code', () => ({ httpStatus: 503, reply: { ok: false, error: NEEDS_INTERNET.online } }));
  post('/api/go-live', ({ body }) => {
    if (typeof body.on !== 'boolean') throw new HttpError(400, 'on must be true or false.');
    if (!body.on) return { ok: true };
    return { httpStatus: 503, reply: { ok: false, error: NEEDS_INTERNET.live } };
  });

  // Twitch
  get('/api/twitch', ({ url }) => {
    const list = url.searchParams.get('list');
    if (list !== null) {
      if (!['restricted', 'allowed', 'restricted-catalog'].includes(list)) throw new HttpError(400, 'Unknown list.');
      return { ok: true, ...twitch.list(list, url.searchParams.get('q') ?? '') };
    }
    const decks = wall.decks.map((d) => {
      const status = d.title ? twitch.statusText(d.artist, d.title) : '';
      const song = d.artist ? `${d.artist} - ${d.title}` : d.title;
      return { ...d, status, line: d.title ? `Deck ${d.deck}: ${song} · ${status}` : `Deck ${d.deck}: empty` };
    });
    return { ok: true, decks };
  });
  get('/api/twitch-search', ({ url }) => {
    const status = url.searchParams.get('status') ?? 'all';
    if (!['all', 'safe', 'unsafe', 'unknown'].includes(status)) throw new HttpError(400, 'Unknown status filter.');
    return { ok: true, songs: twitch.search(url.searchParams.get('q') ?? '', status, songsKnown()) };
  });
  get('/api/twitch-export-library', () => ({ raw: twitch.exportCsv(songsKnown()), type: 'text/csv; charset=utf-8', headers: { 'Content-Disposition': 'attachment; filename="tavro-library-twitch-check.csv"' } }));
  post('/api/twitch-catalog-mark', async ({ body }) => { twitch.mark(body); await saveCatalog(); return { ok: true }; });
  post('/api/twitch-restricted', async ({ body }) => { twitch.restrictedAction(body); await saveCatalog(); return { ok: true }; });
  post('/api/twitch-catalog-import', async ({ body }) => {
    if (body.clear === true) twitch.clearCatalog();
    else if (typeof body.csv === 'string') {
      const n = twitch.importCsv(body.csv);
      await saveCatalog();
      return { ok: true, count: n };
    } else throw new HttpError(400, 'csv must be text.');
    await saveCatalog();
    return { ok: true };
  }, { limit: 16 * MB });

  // games seam
  post('/api/game-start', async ({ body }) => { const r = await games.start(body); return r; });
  post('/api/game-action', async ({ body }) => { const r = await games.action(body); return r; });

  // ---- HTTP plumbing ----------------------------------------------------------------------------------
  function send(res, status, body, type, headers = {}) {
    if (res.headersSent) return;
    const buf = Buffer.isBuffer(body) ? body : Buffer.from(body);
    res.writeHead(status, { 'Content-Type': type, 'Content-Length': buf.length, 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff', ...headers });
    res.end(buf);
  }
  const sendJson = (res, status, obj) => send(res, status, JSON.stringify(obj), 'application/json; charset=utf-8');
  const fail = (res, status, error) => sendJson(res, status, { ok: false, error });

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

  async function handle(req, res) {
    const addr = peerOf(req);
    let url;
    try {
      url = new URL(req.url, 'http://wall.invalid');
    } catch {
      return fail(res, 400, 'Bad address.');
    }
    const p = url.pathname;
    const local = isLoopback(addr);
    const localCaller = local && isLocalHost(req.headers.host) && isLocalOrigin(req.headers.origin, actualPort);
    const method = req.method === 'HEAD' ? 'GET' : req.method;

    if (p.startsWith('/api/')) {
      const r = routes.get(`${method} ${p}`);
      if (!r) {
        const known = routes.has(`GET ${p}`) || routes.has(`POST ${p}`);
        return fail(res, known ? 405 : 404, known ? 'Wrong method.' : 'No such endpoint.');
      }
      if (r.local && !localCaller) return fail(res, 403, NOT_LOCAL);
      let body = {};
      if (method === 'POST') {
        let raw;
        try {
          raw = await readBody(req, r.limit);
        } catch (err) {
          res.setHeader('Connection', 'close');
          return fail(res, err.status ?? 400, err.message);
        }
        const text = raw.toString('utf8').trim();
        if (text !== '') {
          try {
            body = JSON.parse(text);
          } catch {
            return fail(res, 400, 'The body is not JSON.');
          }
        }
        if (!body || typeof body !== 'object' || Array.isArray(body)) return fail(res, 400, 'The body must be a JSON object.');
      }
      try {
        const out = await r.fn({ req, res, body, url, addr });
        if (out && out.raw !== undefined) return send(res, 200, out.raw, out.type, out.headers);
        if (out && out.httpStatus) return sendJson(res, out.httpStatus, out.reply);
        return sendJson(res, 200, out ?? { ok: true });
      } catch (err) {
        if (err instanceof HttpError) return fail(res, err.status, err.message);
        log(`wall: ${req.method} ${p} failed: ${err?.code ?? err?.message ?? err}`); if (process.env.TAVRO_DEBUG) log(err.stack);
        return fail(res, 500, 'The wall could not do that. Try again.');
      }
    }

    if (method !== 'GET') return fail(res, 405, 'Wrong method.');
    if (p === '/' || p === '/index.html') return serveFile(res, path.join(webDir, 'index.html'), TYPES['.html']);
    if (p === '/styles.css') return serveFile(res, path.join(webDir, 'styles.css'), TYPES['.css']);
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
    return fail(res, 404, 'Not found.');
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((err) => {
      log(`wall: request failed: ${err?.message ?? err}`);
      fail(res, 500, 'The wall could not do that. Try again.');
    });
  });
  server.keepAliveTimeout = 5000;
  server.headersTimeout = 15000;
  server.requestTimeout = 60000;

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    if (host) server.listen(port, host, resolve);
    else server.listen(port, resolve);
  });
  actualPort = server.address().port;

  const sweeper = setInterval(() => limiter.sweep(), 60_000);
  sweeper.unref();
  let watcher = null;
  if (starterPid > 0) {
    watcher = setInterval(() => {
      try {
        process.kill(starterPid, 0);
      } catch (err) {
        if (err.code === 'ESRCH') {
          log(`wall: starter ${starterPid} is gone; stopping`);
          shutdown(0);
        }
      }
    }, 2000);
    watcher.unref();
  }

  let closing = null;
  async function close() {
    if (closing) return closing;
    closing = (async () => {
      clearInterval(sweeper);
      if (watcher) clearInterval(watcher);
      await new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections?.();
      });
      await stateFile.flush();
      await catalogFile.flush();
    })();
    return closing;
  }

  let onShutdown = null;
  function shutdown(code) {
    if (onShutdown) onShutdown(code);
    else close();
  }

  return {
    server, wall, twitch, port: actualPort, close,
    queueVdj: (job) => { vdjQueue.push(String(job).replace(/[\r\n]/g, ' ')); wall.touch(); },
    onShutdown(fn) { onShutdown = fn; },
  };
}

async function main() {
  const starterPid = Number.parseInt(process.argv[2] ?? '0', 10) || 0;
  let port = Number.parseInt(process.argv[3] ?? '8787', 10);
  if (!(port >= 1 && port <= 65535)) port = 8787;
  const dataDir = process.env.TAVRO_DATA || path.resolve(HERE, '..');
  let wall;
  try {
    wall = await startWall({ dataDir, port, starterPid, host: process.env.TAVRO_LISTEN_HOST || undefined });
  } catch (err) {
    console.log(`wall: could not start on port ${port}: ${err.code ?? err.message}`);
    process.exit(1);
  }
  console.log(`wall: listening on port ${wall.port}, data in ${dataDir}`);
  const stop = async (code) => {
    const t = setTimeout(() => process.exit(code), 3000);
    t.unref();
    try { await wall.close(); } finally { process.exit(code); }
  };
  wall.onShutdown(stop);
  process.on('SIGTERM', () => stop(0));
  process.on('SIGINT', () => stop(0));
}

function runAsScript() {
  try {
    return !!process.argv[1] && import.meta.url === pathToFileURL(fs.realpathSync(process.argv[1])).href;
  } catch {
    return false;
  }
}

if (runAsScript()) main();
