// Local wall server: node server.js <starter pid> <port>, data folder in TAVRO_DATA.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { JsonFile, writeFileAtomic, removeStaleTemps, keepAside } from './persist.js';
import { Wall, HttpError, nightEnded, freshNight } from './wall.js';
import { StateStore, SavedText, readNight } from './store/state-store.js';
import { Findings, checkState, checkCatalog } from './store/shape.js';
import { lockDataFolder, FolderTaken } from './store/folder-lock.js';
import { Twitch } from './twitch.js';
import { PluginItems } from './plugin-items.js';
import { Guard, ConnectionGate } from './guard.js';
import { GameEvents } from './game-events.js';
import { RouteTable } from './route-table.js';
import { makeHandler, fail, BodyBudget, BODY_BUDGET } from './http-handler.js';
import { createGames as createRegisteredGames } from './games/index.js';
import { createClock, sameClock } from './clock.js';
import { sniffImage, withinBounds, decodeDataUrl } from './images.js';
import { registerGuestRoutes } from './routes/guest.js';
import { registerPluginRoutes } from './routes/plugin.js';
import { registerBoothRoutes } from './routes/booth.js';
import { registerTwitchRoutes } from './routes/twitch.js';
import { registerGameRoutes } from './routes/games.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
/** The exit status of a wall that found its data folder in use by another wall. */
export const FOLDER_TAKEN_EXIT = 3;
export const SAVE_FAILED = 'The wall could not save that, so nothing changed. Try again.';

/** A save that failed answers 503 with SAVE_FAILED (the store has already undone the change). */
const answerable = (commit) => (opts) => commit(opts).catch((err) => {
  throw Object.assign(new HttpError(503, SAVE_FAILED), { cause: err });
});

const UPLOAD_NAME = /^p[A-Za-z0-9_-]{1,63}\.(jpg|png|webp)$/; // as storePhoto names them

/** Photos in uploads/ that nothing saved refers to (left by a save that failed or a night that ended) go. */
function sweepUploads(uploads, wall, log) {
  const used = new Set();
  for (const p of wall.posts.values()) if (p.photo) used.add(path.basename(p.photo));
  if (wall.vote?.photo) used.add(path.basename(wall.vote.photo));
  let removed = 0;
  for (const name of fs.readdirSync(uploads)) {
    if (used.has(name) || !UPLOAD_NAME.test(name)) continue;
    try { fs.rmSync(path.join(uploads, name), { force: true }); removed += 1; } catch { /* left for the next start */ }
  }
  if (removed) log(`wall: removed ${removed} photos no post refers to`);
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

/** Store a photo sent as a data URL under a name the server picks. Returns the name. */
async function storePhoto(uploads, dataUrl, maxBytes, maxSide) {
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

/** A copy of each shown guest photo in the album folder (the media folder, or ~/Pictures/TAVRO). */
function albumHook(wall, uploads) {
  return (p) => {
    if (!p.photo || p.booth) return;
    try {
      const dir = wall.settings.mediaDir || path.join(os.homedir(), 'Pictures', 'TAVRO');
      if (!path.isAbsolute(dir)) return;
      const src = path.join(uploads, path.basename(p.photo));
      const dest = path.join(dir, `tavro-${p.id}${path.extname(src)}`);
      fs.mkdirSync(dir, { recursive: true });
      fs.copyFileSync(src, dest, fs.constants.COPYFILE_EXCL);
      wall.noteAlbumCopy(dest);
    } catch { /* the album is a convenience; the post stays on screen */ }
  };
}

/** The join address, looked up again at most every 10 s (steady ms); a new address marks the wall changed. */
function joinAddress(wall, now, port) {
  let lan = null;
  let lanAt = 0;
  return {
    url() {
      if (now() - lanAt > 10_000) {
        const next = lanAddress();
        if (next?.address !== lan?.address) wall.touch();
        lan = next;
        lanAt = now();
      }
      return lan ? `http://${lan.address}:${port()}/?v=9` : '';
    },
    lanIp: () => lan?.address ?? '',
  };
}

/**
 * The saved night, checked record by record; a file with faults is kept aside and what is sound is used. The
 * clock's timeline continues from the night's last save.
 */
function loadNight(dataDir, clock, log) {
  const now = clock.wall;
  const found = new Findings();
  const read = readNight(dataDir, { log, found });
  let saved = read.state && checkState(read.state, found);
  if (found.any) {
    const kept = read.files.map((f) => path.basename(keepAside(f)));
    log(`wall: the saved night had faults (${found}); kept what was sound; the files as they were are kept as ${kept.join(', ')}`);
  }
  const newNight = !!saved && nightEnded(read.savedAt, now());
  if (newNight) {
    log(`wall: the last change was saved ${Math.round((now() - read.savedAt) / 3_600_000)} h ago; a new night starts`);
    saved = freshNight(saved);
  }
  clock.resume(read.resumeAt);
  return { saved, savedAt: read.savedAt || now(), newNight };
}

function loadCatalog(file, log) {
  const found = new Findings();
  const saved = checkCatalog(file.load(), found);
  if (found.any) log(`wall: ${path.basename(file.file)} had faults (${found}); kept what was sound; the file as it was is kept as ${path.basename(keepAside(file.file))}`);
  return saved;
}

/**
 * Start the wall. Tests may hand in createGames (a games module of their own), eventLimits (see
 * game-events.js), bodyBudget (body bytes in flight over all requests), connectionLimits (see
 * CONNECTION_LIMITS in guard.js) and storeIo / compactMinBytes (see store/state-store.js). now: one settable
 * time for every clock; clock: a clock of clock.js (its wall time may step while its timeline runs on).
 * Returns {server, port, close(), wall, items, games, twitch, events, store, queueVdj, askMusicVerify, onShutdown}. */
export async function startWall({ dataDir, port = 8787, host, starterPid = 0, webDir = path.resolve(HERE, '..', 'web'), now: fixedNow, clock: givenClock, log = console.log, peerOf = (req) => req.socket.remoteAddress ?? '', eventLimits = {}, createGames = createRegisteredGames, bodyBudget = BODY_BUDGET, connectionLimits = {}, storeIo, compactMinBytes } = {}) {
  // Before anything in the folder is read or written: a second wall on it stops here (FolderTaken).
  const folderLock = await lockDataFolder(dataDir);
  const uploads = path.join(dataDir, 'uploads');
  fs.mkdirSync(uploads, { recursive: true });
  removeStaleTemps(dataDir);
  removeStaleTemps(uploads);
  const clock = givenClock ?? (fixedNow ? sameClock(fixedNow) : createClock());
  const { saved, savedAt, newNight } = loadNight(dataDir, clock, log);
  const now = clock.now; // steady ms: every duration, deadline, limit and wait
  const wall = new Wall({ saved, now: clock.wall, steady: now });
  const items = new PluginItems({ wall, saved });
  sweepUploads(uploads, wall, log);
  const commit = answerable((opts) => store.commit(opts));
  const store = new StateStore({
    dir: dataDir, now: clock.wall, steady: now, log, io: storeIo, compactMinBytes,
    source: {
      // A games module that keeps its saved record as text (snapshotText()) spares every save a copy of it.
      tops: () => ({ ...wall.tops(), ...items.snapshot(), games: games.snapshotText ? new SavedText(games.snapshotText()) : games.snapshot() }),
      keyed: () => wall.keyed(),
      value: (kind, id) => wall.recordOf(kind, id),
      takeDirty: () => wall.takeDirty(),
      reload: (state) => { wall.reload(state); items.reload(state); },
    },
  });
  const catalogFile = new JsonFile(path.join(dataDir, 'wall-catalog.json'), () => twitch.snapshot(), {
    log, restore: (s) => { const version = twitch.version + 1; Object.assign(twitch, new Twitch(checkCatalog(s, new Findings())), { version }); },
  });
  const twitch = new Twitch(loadCatalog(catalogFile, log));
  let actualPort = port;
  const games = createGames({
    now, toWall: clock.toWall, wall, saved: saved?.games ?? null, newNight,
    commit,
    queueVdj: (job) => items.queueVdj(job),
    askMusicVerify: (id, deck) => items.askMusicVerify(id, deck),
    recentPlays: () => items.played,
    lang: () => wall.settings.lang,
    guestName: (gid) => wall.guest(gid)?.name ?? '',
    chat: (text) => (wall.settings.gameChat ? wall.gameNote(text) !== '' : false),
    dataDir,
    log,
  });
  await store.start(savedAt); // the night as loaded (the venue PIN and settings from the first start) in a new snapshot
  wall.setAlbumHook(albumHook(wall, uploads));

  const join = joinAddress(wall, now, () => actualPort);
  const events = new GameEvents({ rev: () => games.rev(), now, limits: eventLimits });
  const app = {
    wall, items, twitch, games, events, now,
    guard: new Guard({ wall, now, toWall: clock.toWall }),
    logoFile: path.join(dataDir, 'brand-logo.png'),
    port: () => actualPort,
    joinUrl: join.url,
    lanIp: join.lanIp,
    lanAddress,
    listenHost: host ?? '',
    save: commit,
    saveCatalog: answerable(() => catalogFile.commit()),
    storePhoto: (dataUrl, maxBytes, maxSide) => storePhoto(uploads, dataUrl, maxBytes, maxSide),
    shutdown: (code) => shutdown(code),
  };
  const routes = new RouteTable();
  for (const register of [registerGuestRoutes, registerPluginRoutes, registerBoothRoutes, registerTwitchRoutes, registerGameRoutes]) {
    register(routes, app);
  }
  const handle = makeHandler({ routes, webDir, uploads, logoFile: app.logoFile, port: app.port, peerOf, log, budget: new BodyBudget(bodyBudget) });

  // Time-outs are checked every second (Node's default is every 30 s): a slow head costs a descriptor 8 s at
  // most; a slow body (a photo on poor Wi-Fi) may take a minute.
  const gate = new ConnectionGate({ peerOf: (socket) => peerOf({ socket, headers: {} }), limits: connectionLimits, log });
  const server = http.createServer({ connectionsCheckingInterval: 1000, headersTimeout: 8000, requestTimeout: 60000 }, (req, res) => {
    gate.headed(req.socket);
    handle(req, res).catch((err) => {
      log(`wall: request failed: ${err?.message ?? err}`);
      fail(res, 500, 'The wall could not do that. Try again.');
    });
  });
  server.keepAliveTimeout = 5000;
  server.headersTimeout = 8000;
  server.requestTimeout = 60000;
  server.on('connection', (socket) => gate.admit(socket));

  try {
    await new Promise((resolve, reject) => {
      server.once('error', reject);
      if (host) server.listen(port, host, resolve);
      else server.listen(port, resolve);
    });
  } catch (err) {
    // A taken port: the folder is free for a wall started on another one.
    await store.close().catch(() => {});
    await folderLock.release();
    throw err;
  }
  actualPort = server.address().port;

  const sweeper = setInterval(() => app.guard.sweep(), 60_000);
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
      events.closeAll();
      await new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections?.();
      });
      await store.close();
      await catalogFile.flush();
      await folderLock.release();
    })();
    return closing;
  }

  let onShutdown = null;
  function shutdown(code) {
    if (onShutdown) onShutdown(code);
    else close();
  }

  return {
    server, wall, items, games, twitch, events, store, port: actualPort, close,
    queueVdj: (job) => items.queueVdj(job),
    askMusicVerify: (id, deck) => items.askMusicVerify(id, deck),
    recentPlays: () => items.played,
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
    if (err instanceof FolderTaken) {
      console.log(`wall: ${err.message}; this one stops without touching it`);
      process.exit(FOLDER_TAKEN_EXIT);
    }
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
