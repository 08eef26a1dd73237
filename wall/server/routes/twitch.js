// Twitch music safety: the decks' status, the catalog lists, search, export, marks and imports.
import { MB } from '../route-table.js';
import { HttpError } from '../wall.js';

export function registerTwitchRoutes(routes, app) {
  const { wall, items, twitch } = app;

  const songsKnown = () => [
    ...[...wall.requests.values()].map((r) => ({ artist: r.artist, title: r.text })),
    ...items.decks.map((d) => ({ artist: d.artist, title: d.title })),
    ...wall.couple.must.map((c) => ({ artist: c.artist, title: c.title })),
  ];

  routes.get('/api/twitch', ({ url }) => {
    const list = url.searchParams.get('list');
    if (list !== null) {
      if (!['restricted', 'allowed', 'restricted-catalog'].includes(list)) throw new HttpError(400, 'Unknown list.');
      return { ok: true, ...twitch.list(list, url.searchParams.get('q') ?? '') };
    }
    const decks = items.decks.map((d) => {
      const status = d.title ? twitch.statusText(d.artist, d.title) : '';
      const song = d.artist ? `${d.artist} - ${d.title}` : d.title;
      return { ...d, status, line: d.title ? `Deck ${d.deck}: ${song} · ${status}` : `Deck ${d.deck}: empty` };
    });
    return { ok: true, decks };
  });
  routes.get('/api/twitch-search', ({ url }) => {
    const status = url.searchParams.get('status') ?? 'all';
    if (!['all', 'safe', 'unsafe', 'unknown'].includes(status)) throw new HttpError(400, 'Unknown status filter.');
    return { ok: true, songs: twitch.search(url.searchParams.get('q') ?? '', status, songsKnown()) };
  });
  routes.get('/api/twitch-export-library', () => ({
    raw: twitch.exportCsv(songsKnown()), type: 'text/csv; charset=utf-8',
    headers: { 'Content-Disposition': 'attachment; filename="tavro-library-twitch-check.csv"' },
  }));
  routes.post('/api/twitch-catalog-mark', async ({ body }) => {
    twitch.mark(body);
    await app.saveCatalog();
    return { ok: true };
  });
  routes.post('/api/twitch-restricted', async ({ body }) => {
    twitch.restrictedAction(body);
    await app.saveCatalog();
    return { ok: true };
  });
  routes.post('/api/twitch-catalog-import', async ({ body }) => {
    if (body.clear === true) {
      twitch.clearCatalog();
      await app.saveCatalog();
      return { ok: true };
    }
    const count = twitch.importCsv(body.csv);
    await app.saveCatalog();
    return { ok: true, count };
  }, { limit: 16 * MB, body: [{ clear: 'true' }, { csv: 'string' }], message: 'csv must be text.' });
}
