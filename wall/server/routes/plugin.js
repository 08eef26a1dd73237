// The plug-in: the display body it polls, the settings it posts, and what it reports about the decks.
import { buildDisplay } from '../display.js';
import { MAX_DECKS } from '../plugin-items.js';
import { cleanLine } from '../text.js';

/**
 * The display body as a Buffer ready to send, cached while the wall's version, the games' revision and the
 * body's own expiry hold.
 */
function displayFeed(app) {
  const { wall, items, games } = app;
  let cache = { version: '', until: 0, body: Buffer.alloc(0) };
  return () => {
    const t = app.now();
    const job = items.takeJobs();
    wall.advance(); // the featured post moves on here, never while the body is built
    const url = app.joinUrl();
    // a game move with no deadline (a draw, a pick) changes only the games' revision
    const version = `${wall.version}:${games.rev()}`;
    if (!job && cache.version === version && t < cache.until) return cache.body;
    const { body, until } = buildDisplay(wall, games, items, { now: t, joinUrl: url, port: app.port(), vdjJob: job });
    cache = { version: job ? '' : version, until, body: Buffer.from(body) };
    return cache.body;
  };
}

export function registerPluginRoutes(routes, app) {
  const { wall, items, games } = app;
  const display = displayFeed(app);

  routes.get('/api/display', () => ({ raw: display(), type: 'application/json; charset=utf-8' }));
  // The settings as they stand, with the revision they belong to: the plug-in reads them when settingsRev moved.
  routes.get('/api/settings', () => ({ ok: true, settings: wall.settings, settingsRev: wall.settingsRev }));
  routes.post('/api/settings', async ({ body }) => {
    wall.applySettingsBody(body);
    await app.save();
    return { ok: true };
  });
  routes.post('/api/shutdown', () => {
    setImmediate(() => app.shutdown(0));
    return { ok: true };
  });
  routes.post('/api/vdj-ack', ({ body }) => {
    const n = Math.trunc(body.n);
    const acks = items.ack(n);
    games.onVdjAck?.(n);
    return { ok: true, acks };
  }, { body: { n: 'count' }, message: 'n must be a count.' });
  routes.post('/api/music-verify', async ({ body }) => {
    items.musicVerified(body.id);
    games.onMusicVerify({ id: body.id, ok: body.ok, filepath: cleanLine(body.filepath ?? '', 1024), title: cleanLine(body.title ?? '', 300) });
    await app.save();
    return { ok: true };
  }, { body: { id: 'string', ok: 'boolean' }, message: 'id and ok are needed.' });
  routes.post('/api/music-meter', ({ body }) => {
    const d3 = Number(body.d3);
    const d4 = Number(body.d4);
    items.setMeter(d3, d4);
    games.onMeter(d3, d4);
    return { ok: true };
  }, { body: { d3: 'numeric', d4: 'numeric' }, message: 'd3 and d4 must be numbers.' });
  routes.post('/api/now-playing', async ({ body }) => {
    if (items.setNowPlaying(body.title, body.artist)) await app.save();
    return { ok: true };
  }, { body: { title: 'string', artist: 'string' }, message: 'title and artist must be text.' });
  // Sent every few seconds: kept in memory, saved with the next change of the night.
  routes.post('/api/twitch-decks', ({ body }) => {
    items.setDecks(body.decks);
    return { ok: true };
  }, { body: { decks: 'list' }, message: 'decks must be a list.', check: (b) => b.decks.length <= MAX_DECKS });
  routes.post('/api/vdj-search', async ({ body }) => {
    if (body.clear === true) items.searchClear();
    else items.searchFor(typeof body.id === 'string' ? body.id : '');
    await app.save();
    return { ok: true };
  });
}
