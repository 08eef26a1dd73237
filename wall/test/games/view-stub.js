// A stub page for the guest game views in headless Chromium: the view of `kind` is mounted for each guest,
// its taps go to the games seam of this process (settable clock), and every reply refreshes all views, as the
// guest page's poll would. ctx.act keeps the page's contract: a refusal rejects with the wall's text and status.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserKit, openBrowser } from '../web-browser.js';

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'games');
const ORIGIN = 'http://game.test';

export const SKIP = 'needs playwright-core and /usr/bin/chromium';

const LANG_FILE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'lang.json');

// In English the phrases stand as written; in another language they come from lang.json's guest pack, a
// filled-in value set apart as its own direction run, as the page's translator does.
const PAGE = (kind, gids, lang) => `<!doctype html><html lang="${lang}" dir="${lang === 'ar' ? 'rtl' : 'ltr'}"><meta charset="utf-8">
<body>${gids.map((g) => `<div id="v-${g}"></div>`).join('')}
<script type="module">
  import { mount } from '/games/${kind}.js';
  const pack = ${lang === 'en' ? 'null' : JSON.stringify(JSON.parse(fs.readFileSync(LANG_FILE, 'utf8')).guest[lang])};
  const t = pack
    ? (s, vars = {}) => (pack[s] || s).replace(/\\{(\\w+)\\}/g, (m, k) => (vars[k] === undefined ? m : '\\u2068' + vars[k] + '\\u2069'))
    : (s, vars = {}) => s.replace(/\\{(\\w+)\\}/g, (m, k) => vars[k] ?? m);
  const views = {};
  window.refresh = (all) => { for (const [gid, v] of Object.entries(all)) views[gid].update(v); };
  for (const gid of ${JSON.stringify(gids)}) {
    views[gid] = mount(document.getElementById('v-' + gid), {
      gid, name: gid.toUpperCase(), lang: '${lang}', t,
      act: async (body) => {
        const r = await window.gameAct(gid, body);
        window.refresh(r.views);
        if (!r.reply.ok) throw Object.assign(new Error(r.reply.error), { status: r.status });
        return r.reply;
      },
    });
  }
  window.ready = true;
</script>`;

/**
 * The stub page with the `kind` view mounted for each guest over the seam `h` (fixture.js); null without
 * Chromium. opts.lang: the wall's language (lang.json's guest pack; "ar" lays the page out right to left).
 */
export async function openStub(t, kind, gids, h, opts = {}) {
  const lang = opts.lang ?? 'en';
  const chromium = await browserKit();
  if (!chromium) return null;
  const browser = await openBrowser(t, chromium);
  const page = browser.pages()[0] ?? await browser.newPage();
  page.setDefaultTimeout(60_000);
  await page.route(`${ORIGIN}/**`, (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === '/') return route.fulfill({ contentType: 'text/html', body: PAGE(kind, gids, lang) });
    const file = path.join(WEB, path.basename(url.pathname));
    if (!url.pathname.startsWith('/games/') || !fs.existsSync(file)) return route.fulfill({ status: 404, body: '' });
    return route.fulfill({ contentType: 'text/javascript', body: fs.readFileSync(file) });
  });
  const views = () => Object.fromEntries(gids.map((g) => [g, h.view(g)]));
  await page.exposeFunction('gameAct', async (gid, body) => {
    const r = await h.games.guestAction(gid, body, h.clock.t);
    return { reply: r.reply ?? r, status: r.httpStatus ?? 200, views: views() };
  });
  await page.goto(`${ORIGIN}/`);
  await page.waitForFunction(() => window.ready === true);
  const refresh = () => page.evaluate((v) => window.refresh(v), views());
  await refresh();
  return { page, refresh };
}
