// Two guests play a 30-ball bingo in headless Chromium to a line and a full house: the bingo view is mounted
// for each on a stub page, its taps go to the games seam in this process, and every reply refreshes both
// views (as the guest page's poll would).
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from '../helpers.js';
import { makeGames, startBody } from './fixture.js';
import { cardWins } from '../../server/games/tickets/numbers.js';

const CHROMIUM = process.env.TAVRO_CHROMIUM || '/usr/bin/chromium';
const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'games');
const ORIGIN = 'http://game.test';

const PAGE = (gids) => `<!doctype html><meta charset="utf-8"><body>${gids.map((g) => `<div id="v-${g}"></div>`).join('')}
<script type="module">
  import { mount } from '/games/bingo.js';
  const views = {};
  window.refresh = (all) => { for (const [gid, v] of Object.entries(all)) views[gid].update(v); };
  for (const gid of ${JSON.stringify(gids)}) {
    views[gid] = mount(document.getElementById('v-' + gid), {
      gid, name: gid.toUpperCase(), lang: 'en', t: (s, vars = {}) => s.replace(/\\{(\\w+)\\}/g, (m, k) => vars[k] ?? m),
      act: async (body) => { const r = await window.gameAct(gid, body); window.refresh(r.views); if (!r.reply.ok) throw new Error(r.reply.error); return r.reply; },
    });
  }
  window.ready = true;
</script>`;

test('bingo view: two guests play 30 balls to a line and a full house', { timeout: 90_000 }, async (t) => {
  let chromium = null;
  try { chromium = (await import('playwright-core')).chromium; } catch { /* not installed */ }
  if (!chromium || !fs.existsSync(CHROMIUM)) { t.skip('needs playwright-core and /usr/bin/chromium'); return; }
  const gids = ['ann', 'bob'];
  const h = makeGames();
  await h.start(startBody('bingo', { balls: 30, autoSec: 0, hostStart: true, freeSingles: 1, freeStrips: 1, markCalled: true, autoDab: false, autoCall: false, autoArrange: true }));
  const profile = tempDir('tavro-chromium-');
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, timeout: 30_000, viewport: { width: 390, height: 844 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  const page = browser.pages()[0] ?? await browser.newPage();
  page.setDefaultTimeout(10_000);
  await page.route(`${ORIGIN}/**`, (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === '/') return route.fulfill({ contentType: 'text/html', body: PAGE(gids) });
    const file = path.join(WEB, path.basename(url.pathname));
    if (!url.pathname.startsWith('/games/') || !fs.existsSync(file)) return route.fulfill({ status: 404, body: '' });
    return route.fulfill({ contentType: 'text/javascript', body: fs.readFileSync(file) });
  });
  const views = () => Object.fromEntries(gids.map((g) => [g, h.view(g)]));
  await page.exposeFunction('gameAct', async (gid, body) => {
    const r = await h.games.guestAction(gid, body, h.clock.t);
    return { reply: r.reply ?? r, views: views() };
  });
  await page.goto(`${ORIGIN}/`);
  await page.waitForFunction(() => window.ready === true);
  const refresh = () => page.evaluate((v) => window.refresh(v), views());
  await refresh();

  for (const g of gids) {
    await page.click(`#v-${g} button:has-text("Join the game")`);
    await page.waitForFunction((id) => document.querySelector(`#v-${id} [data-role=msg]`).textContent === 'You are in.', g);
  }
  assert.equal(await page.locator('#v-ann .tb-card').count(), 3, 'a single and a strip of two');
  await h.act('begin');
  await refresh();

  // a hand dab on the first number of Ann's first card
  const first = await page.getAttribute('#v-ann .tb-card >> nth=0', 'data-card');
  const cell = page.locator(`#v-ann .tb-card[data-card="${first}"] .tb-cell >> nth=0`);
  await cell.click();
  await refresh();
  assert.equal(await cell.getAttribute('data-dab'), '1');

  for (const [stage, button] of [['line', 'Claim 1 line'], ['twoline', 'Claim 2 lines'], ['house', 'Claim full house']]) {
    const cards = () => gids.flatMap((g) => h.view(g).cards.map((c) => ({ g, c })));
    let win = null;
    while (!win) {
      await h.act('next');
      const called = new Set(h.state().game.called);
      win = cards().find(({ c }) => cardWins(c, stage, called));
    }
    await refresh();
    const last = String(h.state().game.lastCall);
    assert.equal((await page.textContent(`#v-${win.g} .tb-last`)).trim(), last);
    const called = await page.locator(`#v-${win.g} .tb-cell[data-called="1"]`).count();
    assert.ok(called > 0, 'called numbers are marked');
    // the card closest to a win comes first
    assert.equal(await page.getAttribute(`#v-${win.g} .tb-card >> nth=0`, 'data-card'), h.view(win.g).cards.sort((a, b) => a.left - b.left)[0].id);
    await page.click(`#v-${win.g} button:has-text("${button}")`);
    await page.waitForFunction((id) => document.querySelector(`#v-${id} .tb-outcome`).textContent === 'Your claim is with the host.', win.g);
    assert.match(h.state().gameStatus, /CLAIM/);
    await h.act('confirm-claim', { voter: win.g });
    await refresh();
    const prize = { line: '1 line', twoline: '2 lines', house: 'Full house' }[stage];
    assert.equal(await page.textContent(`#v-${win.g} .tb-outcome`), `You won ${prize}!`);
  }
  assert.equal(h.state().game.step, 'housewait');
  assert.equal(await page.textContent('#v-ann .tg-big'), 'Game over');
});
