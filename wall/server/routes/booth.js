// The booth: the night's state, moderation, votes, profiles, the logo and the network check.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import { MB } from '../route-table.js';
import { sniffImage, withinBounds } from '../images.js';
import { writeFileAtomic } from '../persist.js';
import { boothState } from '../booth-state.js';
import { HttpError } from '../wall.js';
import { netCheckLines, readDefaultRoute } from '../net-check.js';

const NEEDS_INTERNET = {
  spotify: 'Importing a Spotify playlist needs the internet. Add songs by hand on the booth page.',
  online: 'A new online code needs the internet. The wall works on the venue network only here.',
  live: 'Going live needs the internet. The wall works on the venue network only here.',
};

// The port a wall is started on when no custom port is set.
const STANDARD_PORT = 8787;

/**
 * The network mode and port this server really serves: any port but the standard one is a custom port (mode 2);
 * on the standard port the mode is standard (0) unless a custom port of 8787 was set. The online link (mode 1)
 * is not served here, so it never shows.
 */
function servedNet(port, settingMode) {
  return { port, mode: port !== STANDARD_PORT || settingMode === 2 ? 2 : 0 };
}

const idOf = (b) => (typeof b.id === 'string' ? b.id : '');
const voterOf = (b) => (typeof b.voter === 'string' ? b.voter : '');

export function registerBoothRoutes(routes, app) {
  const { wall, items, games } = app;
  const state = boothState(wall);

  function stateReply() {
    const url = app.joinUrl();
    const now = app.now();
    const g = games.stateKeys(now);
    return state({
      head: {
        joinUrl: url,
        net: servedNet(app.port(), wall.settings.netMode),
        guestReach: { lanIp: app.lanIp() },
        pinLock: app.guard.pinLock(),
      },
      tail: {
        nowPlaying: items.nowPlaying,
        brand: { customLogo: fs.existsSync(app.logoFile) },
        ...g,
        gameStatus: g.gameStatus || 'No game running.',
        vdjSearch: items.vdjSearch,
        musicMeter: items.meter,
        twitchDecks: items.decks,
      },
    }, now);
  }

  routes.get('/api/state', () => ({ raw: stateReply(), type: 'application/json; charset=utf-8' }));
  routes.get('/api/clients', () => ({ ok: true, clients: wall.clients() }));
  // A booth action on the night: stored before the answer.
  const act = (p, fn) => routes.post(p, async (ctx) => {
    const r = fn(ctx.body, ctx);
    await app.save();
    return { ok: true, ...(r ?? {}) };
  });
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
  routes.post('/api/couple/spotify', () => ({ httpStatus: 503, reply: { ok: false, error: NEEDS_INTERNET.spotify } }),
    { body: [{ mustUrl: 'string' }, { banUrl: 'string' }], message: 'mustUrl or banUrl is needed.' });
  routes.post('/api/booth-post', async ({ body }) => {
    const again = wall.boothRepeat(body); // the same shout-out sent again: answer the first one
    if (again) return { ok: true, id: again };
    const photo = typeof body.photo === 'string' && body.photo !== '' ? await app.storePhoto(body.photo, 5 * MB, 8192) : '';
    const id = wall.boothPost(body, photo);
    await app.save();
    return { ok: true, id };
  }, { limit: 8 * MB, body: { photo: 'string?', cid: 'string?' }, message: 'photo must be a data URL.' });
  act('/api/night', (b) => wall.nightAction(b));
  act('/api/next', () => wall.next());
  act('/api/skip', () => wall.skip());
  act('/api/clear', () => wall.clearFeed());
  routes.post('/api/vote-start', async ({ body }) => {
    const photo = typeof body.photo === 'string' && body.photo !== '' ? await app.storePhoto(body.photo, 2 * MB, 8192) : '';
    wall.voteStart(body, photo);
    await app.save();
    return { ok: true };
  }, { limit: 4 * MB });
  act('/api/vote-stop', () => wall.voteStop());
  act('/api/guest-bg-looks', (b) => wall.setGuestLook(typeof b.apply === 'string' ? b.apply : 'tavro'));
  routes.post('/api/clear-media', async () => {
    let removed = 0;
    const files = wall.takeAlbum();
    await app.save(); // the list is saved empty before any copy goes, so a failed save keeps both
    for (const f of files) {
      try { await fsp.rm(f); removed += 1; } catch { /* already gone */ }
    }
    return { ok: true, removed };
  });
  routes.post('/api/brand-logo', async ({ body }) => {
    if (body.clear === true) {
      await fsp.rm(app.logoFile, { force: true });
      wall.touch();
      return { ok: true };
    }
    const bytes = Buffer.from(body.png, 'base64');
    const info = sniffImage(bytes);
    if (bytes.length > 2 * MB || !info || info.type !== 'image/png' || !withinBounds(info, 2048)) {
      throw new HttpError(415, 'Use a PNG under 2 MB.');
    }
    await writeFileAtomic(app.logoFile, bytes);
    wall.touch();
    return { ok: true };
  }, { limit: 4 * MB, body: [{ clear: 'true' }, { png: 'string' }], message: 'png must be Base64 text.' });
  routes.get('/api/tv-profiles', () => ({ ok: true, profiles: wall.profiles.map((p) => ({ id: p.id, name: p.name })) }));
  act('/api/tv-profiles', (b) => wall.profileSave(b.name));
  act('/api/tv-profiles/load', (b) => wall.profileLoad(idOf(b)));
  act('/api/tv-profiles/delete', (b) => wall.profileDelete(idOf(b)));
  routes.get('/api/net-check', ({ url }) => {
    const mode = Number(url.searchParams.get('mode') ?? wall.settings.netMode);
    const p = Number(url.searchParams.get('port') ?? app.port());
    if (!Number.isInteger(p) || p < 1 || p > 65535) throw new HttpError(400, 'The port must be a number from 1 to 65535.');
    if (![0, 1, 2].includes(mode)) throw new HttpError(400, 'mode must be 0, 1 or 2.');
    const lines = netCheckLines({
      mode, port: p, servedPort: app.port(), listenHost: app.listenHost, lan: app.lanAddress(), route: readDefaultRoute(),
    });
    return { ok: true, ...lines };
  });
  routes.post('/api/online-code', () => ({ httpStatus: 503, reply: { ok: false, error: NEEDS_INTERNET.online } }));
  routes.post('/api/go-live', ({ body }) => (body.on
    ? { httpStatus: 503, reply: { ok: false, error: NEEDS_INTERNET.live } }
    : { ok: true }), { body: { on: 'boolean' }, message: 'on must be true or false.' });
}
