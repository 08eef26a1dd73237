// The guests' touch pad in headless Chromium: two phones steer one snake. The pad module is served as it
// ships; a small loopback server stands in for the wall's guest game routes around a real touch session.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from '../helpers.js';
import { CHROMIUM, browserKit as loadPlaywright, until } from '../web-browser.js';
import { createTouchSession } from '../../server/games/touch/session.js';

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');

const PAGE = `<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/styles.css"></head>
<body><main><div id="game"></div></main><script type="module">
import { mount } from '/games/touch.js';
const gid = new URLSearchParams(location.search).get('gid');
const post = (p, body) => fetch(p, { method: 'POST', headers: { 'X-Tavro-Guest': gid }, body: JSON.stringify(body) }).then((r) => r.json());
const pad = mount(document.getElementById('game'), { gid, name: gid, lang: 'en', t: (s, v = {}) => Object.entries(v).reduce((a, [k, x]) => a.split('{' + k + '}').join(String(x)), s), act: (body) => post('/game', body) });
window.pad = pad;
async function poll() { try { pad.update(await post('/view', {})); } catch {} setTimeout(poll, 100); }
poll();
</script></body></html>`;

function standIn(session) {
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const send = (type, body) => { res.writeHead(200, { 'Content-Type': type }); res.end(body); };
      const gid = String(req.headers['x-tavro-guest'] ?? '');
      if (req.url.startsWith('/pad')) return send('text/html', PAGE);
      const mod = /^\/games\/([a-z0-9-]+\.js)$/.exec(req.url); // the pad and the kit it imports
      if (mod) return send('text/javascript', fs.readFileSync(path.join(WEB, 'games', mod[1])));
      if (req.url === '/styles.css') return send('text/css', fs.readFileSync(path.join(WEB, 'styles.css')));
      if (req.url === '/view') return send('application/json', JSON.stringify(session.guestView(gid, Date.now())));
      if (req.url === '/game') {
        let body = {};
        try { body = JSON.parse(Buffer.concat(chunks).toString() || '{}'); } catch { /* empty body */ }
        return send('application/json', JSON.stringify(session.guestAction(gid, body, Date.now())));
      }
      res.writeHead(404);
      res.end();
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

test('two phones steer a snake from the touch pad', { timeout: 300_000 }, async (t) => {
  const chromium = await loadPlaywright();
  if (!chromium || !fs.existsSync(CHROMIUM)) {
    t.skip('needs playwright-core and /usr/bin/chromium (make test installs both)');
    return;
  }
  const session = createTouchSession();
  session.start({ touchGame: 'snake', touchMin: 0, touchUnlimited: false }, Date.now());
  const server = await standIn(session);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = tempDir('tavro-chromium-');
  let browser = null;
  t.after(async () => {
    await browser?.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, timeout: 60_000, viewport: { width: 390, height: 844 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-sync'],
  });
  const phones = [browser.pages()[0] ?? await browser.newPage(), await browser.newPage()];
  await phones[0].goto(`${base}/pad?gid=ann`);
  await phones[1].goto(`${base}/pad?gid=bob`);

  for (const p of phones) {
    await p.waitForSelector('.tp-hint');
    assert.equal(await p.textContent('.tp-hint'), 'Arrows steer. Centre boosts.');
    assert.equal(await p.locator('.tp-pad button').count(), 5);
    await until(async () => /starts in/.test(await p.textContent('.tp-state')), 'the intro countdown');
    assert.equal(await p.locator('.tp-pad button[data-dir="up"]').isDisabled(), true, 'no taps before play');
  }
  session.action('begin', {}, 'booth', Date.now());
  for (const p of phones) await p.waitForSelector('.tp-pad button[data-dir="up"]:not([disabled])');

  const heading = () => session.snapshot().board.heading;
  assert.equal(heading(), 'right');
  await phones[0].click('.tp-pad button[data-dir="up"]');
  await phones[1].click('.tp-pad button[data-dir="up"]');
  const mark = await until(async () => {
    const m = await phones[0].textContent('.tp-mark');
    return /^Your (tap counts in|tap waits for|last tap counted in) step \d+\.$/.test(m) && m;
  }, 'the mark of the step the tap counted for');
  assert.ok(mark);
  await until(() => heading() === 'up', 'the snake to turn up');

  await phones[0].click('.tp-pad button[data-dir="left"]');
  await phones[1].click('.tp-pad button[data-dir="left"]');
  await until(() => heading() === 'left', 'the snake to turn left');

  // The standing shows on the pad while a step is open: tap and read the count back before the step closes.
  await until(async () => {
    await phones[1].click('.tp-pad button[data-dir="down"]');
    const n = await phones[0].textContent('.tp-pad button[data-dir="down"] .tp-n');
    return n === '1';
  }, 'the vote standing on the other phone');

  session.action('pause', {}, 'booth', Date.now());
  await until(async () => (await phones[0].textContent('.tp-state')) === 'Paused', 'the paused pad');
  assert.equal(await phones[0].locator('.tp-pad button[data-dir="up"]').isDisabled(), true);
});
