// The guest page as a guest meets it, in headless Chromium against a real wall (through the web front,
// which serves the page's modules): one compose is one post, readable text in every look, every tab on a
// small phone, the limits shown while typing, the vote's outcome, and the wall's language.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, as } from './helpers.js';
import { startWebFront } from './web-front.js';
import { browserKit, openBrowser, newPage, until } from './web-browser.js';

const LOOKS = ['tavro', 'club', 'neon', 'sunset', 'ocean', 'forest', 'gold', 'love'];
const TABS = ['shout', 'photo', 'request', 'react', 'tip', 'more'];

/** A wall with every tab open, its web front, and a guest page joined as Ann. */
async function openNight(t, { viewport, lang = 'en' } = {}) {
  const chromium = await browserKit();
  if (!chromium) return null;
  const w = await startTestWall();
  await call(w.base, 'POST', '/api/settings', { allowPhotos: true, showTipsOnWall: true, tipLinks: ['https://tips.example/dj', 'https://pay.example/dj'], lang });
  const front = await startWebFront(w);
  t.after(async () => { await front.stop(); await w.stop(); });
  const browser = await openBrowser(t, chromium, viewport);
  const page = await newPage(browser);
  await page.goto(front.base + '/');
  await page.fill('#joinName', 'Ann');
  await page.click('#joinBtn');
  await page.waitForSelector('#app:not(.hidden)');
  await page.waitForFunction(() => !document.querySelector('#tabs button[data-tab=tip]').classList.contains('hidden'));
  const gid = await page.evaluate(() => JSON.parse(localStorage.getItem('tavro.guest')).gid);
  return { w, front, page, browser, gid };
}

/** Text as read, without the marks that keep filled-in values in their own direction run. */
const plain = (s) => s.replace(/[\u2066-\u2069]/g, '');
const skip = (t) => t.skip('needs playwright-core and /usr/bin/chromium');

test('one compose is one post: taps while it sends and a lost reply never post twice', { timeout: 300_000 }, async (t) => {
  const n = await openNight(t);
  if (!n) return skip(t);
  const { w, front, page } = n;
  front.holdPostsMs = 700; // a slow upload
  await page.fill('#shoutText', 'Once only');
  await page.dblclick('#shoutBtn');
  await page.click('#shoutBtn', { force: true });
  assert.ok(await page.$eval('#shoutBtn', (b) => b.disabled), 'the button holds while it sends');
  assert.equal(await page.textContent('#shoutMsg'), 'Sending…');
  await page.waitForFunction(() => document.getElementById('shoutMsg').textContent.startsWith('Sent'));
  assert.equal(w.wall.posts.size, 1);
  assert.equal(front.postCids.length, 1);
  assert.equal(await page.$eval('#shoutBtn', (b) => b.disabled), false);

  // the wall takes the post but the reply never reaches the phone: the page's resend carries the same
  // retry id, and a tap while it waits adds nothing
  front.holdPostsMs = 0;
  let lose = 1;
  await page.route('**/api/guest/post', async (route) => {
    if (lose-- <= 0) return route.continue();
    await route.fetch(); // the wall gets the post ...
    return route.abort('connectionreset'); // ... and the phone gets no reply
  });
  await page.fill('#shoutText', 'Reply lost');
  await page.click('#shoutBtn');
  await page.waitForFunction(() => document.getElementById('shoutMsg').textContent.startsWith('Not sent yet'));
  assert.equal(w.wall.posts.size, 2, 'the wall has it');
  await page.click('#shoutBtn', { force: true });
  await page.waitForFunction(() => document.getElementById('shoutMsg').textContent.startsWith('Sent'));
  assert.equal(w.wall.posts.size, 2);
  assert.equal(front.postCids.length, 3);
  assert.equal(front.postCids[1], front.postCids[2], 'the retry id stays the same');
  assert.notEqual(front.postCids[0], front.postCids[1], 'a new compose gets a new id');
  assert.equal(await page.inputValue('#shoutText'), '');
  assert.deepEqual(page.errors, []);
});

// WCAG contrast of every visible text against what is painted behind it, alpha and opacity included.
function contrastFailures() {
  const parse = (c) => {
    const m = c.match(/rgba?\(([^)]+)\)/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const over = (top, under) => top.slice(0, 3).map((v, i) => v * top[3] + under[i] * (1 - top[3])).concat(1);
  const lum = ([r, g, b]) => {
    const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  const behind = (el) => {
    const layers = [];
    for (let e = el; e; e = e.parentElement) {
      const bg = parse(getComputedStyle(e).backgroundColor);
      if (bg && bg[3] > 0) layers.push(bg);
      if (bg && bg[3] === 1) break;
    }
    let c = [0, 0, 0, 1];
    for (const l of layers.reverse()) c = over(l, c);
    return c;
  };
  const opacity = (el) => { let o = 1; for (let e = el; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity); return o; };
  const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const out = [];
  for (const el of document.querySelectorAll('body *')) {
    if (!visible(el) || ['SCRIPT', 'STYLE', 'IMG', 'OPTION'].includes(el.tagName)) continue;
    const texts = [];
    if ([...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) texts.push(['text', getComputedStyle(el).color]);
    if ((el.tagName === 'INPUT' || el.tagName === 'TEXTAREA') && el.placeholder && !el.value) texts.push(['placeholder', getComputedStyle(el, '::placeholder').color]);
    if ((el.tagName === 'INPUT' && el.type !== 'file' && el.type !== 'color' && el.value) || (el.tagName === 'SELECT')) texts.push(['value', getComputedStyle(el).color]);
    for (const [what, color] of texts) {
      const bg = behind(el);
      const fg = parse(color);
      const o = opacity(el);
      const seen = over([...fg.slice(0, 3), fg[3] * o], bg);
      const r = ratio(seen, bg);
      if (r < 4.5) out.push(`${el.tagName}#${el.id}.${el.className} ${what} "${(el.textContent || el.placeholder).trim().slice(0, 30)}" ${r.toFixed(2)}:1`);
    }
  }
  return out;
}

test('every text on the guest page reaches 4.5:1 contrast in every look', { timeout: 300_000 }, async (t) => {
  const n = await openNight(t);
  if (!n) return skip(t);
  const { w, page, gid } = n;
  // states to look at: posts waiting, on screen and refused, a vote voted in, messages good and bad
  for (const text of ['Shown', 'Refused', 'Waiting']) await call(w.base, 'POST', '/api/guest/post', { text }, as(gid));
  const ids = [...w.wall.posts.values()].map((p) => p.id);
  await call(w.base, 'POST', '/api/show', { id: ids[0] });
  await call(w.base, 'POST', '/api/reject', { id: ids[1] });
  await call(w.base, 'POST', '/api/vote-start', { title: 'Best song?', options: ['One', 'Two'], duration: 600 });
  await page.waitForSelector('#voteCard:not([hidden]) #voteOptions button');
  await page.click('#voteOptions button');
  await page.waitForFunction(() => document.getElementById('voteMine').textContent !== '');
  await page.click('#shoutBtn'); // empty: says what is missing (red)
  await page.fill('#shoutText', 'x'.repeat(178)); // the counter warns
  await page.waitForFunction(() => document.querySelectorAll('#posts .badge.on, #posts .badge.no').length === 2);
  const failures = [];
  for (const look of LOOKS) {
    w.wall.guestLook = look;
    await page.evaluate((l) => { document.body.className = 'look-' + l; }, look);
    for (const tab of TABS) {
      await page.click(`#tabs button[data-tab=${tab}]`);
      if (tab === 'react') await page.evaluate(() => document.getElementById('reactMsg').className = 'msg good');
      failures.push(...(await page.evaluate(contrastFailures)).map((f) => `${look}/${tab}: ${f}`));
    }
    await page.evaluate(() => document.getElementById('offline').classList.remove('hidden'));
    failures.push(...(await page.evaluate(contrastFailures)).map((f) => `${look}/offline: ${f}`));
    await page.evaluate(() => document.getElementById('offline').classList.add('hidden'));
  }
  assert.deepEqual(failures, []);
});

for (const lang of ['en', 'ar', 'de']) {
  test(`every tab is reachable and fully shown on a 320 px and a 390 px phone (${lang})`, { timeout: 300_000 }, async (t) => {
    const n = await openNight(t, { viewport: { width: 320, height: 640 }, lang });
    if (!n) return skip(t);
    const { page } = n;
    await page.waitForFunction((l) => document.documentElement.lang === l, lang);
    for (const width of [320, 390]) {
      await page.setViewportSize({ width, height: 700 });
      const tabs = await page.$$eval('#tabs button', (bs) => bs.map((b) => {
        const r = b.getBoundingClientRect();
        return { tab: b.dataset.tab, shown: r.width > 0, left: r.left, right: r.right, clipped: b.scrollWidth > b.clientWidth + 1 || b.scrollHeight > b.clientHeight + 1 };
      }));
      assert.equal(tabs.filter((x) => x.shown).length, TABS.length);
      for (const x of tabs) {
        assert.ok(x.left >= 0 && x.right <= width, `${width}px: ${x.tab} inside the screen (${x.left}..${x.right})`);
        assert.ok(!x.clipped, `${width}px: ${x.tab} text whole`);
      }
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), `${width}px: no sideways scrolling`);
      for (const tab of TABS) {
        await page.click(`#tabs button[data-tab=${tab}]`);
        assert.ok(await page.isVisible(`#tab-${tab}`), `${width}px: ${tab} opens`);
      }
    }
  });
}

test('the limit shows while typing', { timeout: 300_000 }, async (t) => {
  const n = await openNight(t);
  if (!n) return skip(t);
  const { page } = n;
  const fields = [['shout', 'shoutText', 180], ['request', 'reqTitle', 80], ['request', 'reqArtist', 60], ['photo', 'photoText', 180], ['more', 'venueText', 180]];
  for (const [tab, id, max] of fields) {
    await page.click(`#tabs button[data-tab=${tab}]`);
    if (id === 'venueText') await page.evaluate(() => document.getElementById('venuePost').classList.remove('hidden'));
    await page.fill(`#${id}`, 'abc');
    assert.equal(plain(await page.textContent(`#${id}Count`)), `3 / ${max}`, id);
    assert.ok(await page.isVisible(`#${id}Count`), id);
    await page.fill(`#${id}`, 'y'.repeat(max + 20));
    assert.equal(plain(await page.textContent(`#${id}Count`)), `${max} / ${max}`, `${id} stops at the limit`);
    assert.ok(await page.$eval(`#${id}Count`, (e) => e.classList.contains('near')), `${id} warns at the limit`);
  }
  // the name, before joining
  await page.click('#renameBtn');
  await page.fill('#joinName', 'Annabel');
  assert.equal(plain(await page.textContent('#joinNameCount')), '7 / 28');
});

test('after voting the guest sees the choice, and the result once the vote closes', { timeout: 300_000 }, async (t) => {
  const n = await openNight(t);
  if (!n) return skip(t);
  const { w, page } = n;
  await call(w.base, 'POST', '/api/vote-start', { title: 'Best song?', options: ['Disco Inferno', 'Valerie', 'Jolene'], duration: 600 });
  const other = (await call(w.base, 'POST', '/api/guest/join', { name: 'Bo' })).json.gid;
  await call(w.base, 'POST', '/api/guest/vote', { option: 'o2' }, as(other));
  await page.waitForSelector('#voteCard:not([hidden]) #voteOptions button');
  const valerie = await page.$('#voteOptions button:nth-child(2)');
  await valerie.click();
  await page.waitForFunction(() => document.getElementById('voteMine').textContent.replace(/[\u2066-\u2069]/g, '') === 'You voted for Valerie.');
  assert.equal(await valerie.getAttribute('aria-pressed'), 'true');
  assert.equal(plain(await valerie.textContent()), 'Valerie100%✓ Your vote');
  assert.ok(await valerie.evaluate((b) => b.isConnected), 'the options are updated in place');
  assert.ok(!(await page.isVisible('#voteResult')), 'no result while the vote runs');

  await call(w.base, 'POST', '/api/vote-stop', {});
  await page.waitForFunction(() => !document.getElementById('voteResult').classList.contains('hidden'));
  assert.equal(plain(await page.textContent('#voteResult')), 'Result: Valerie wins with 100% of the votes.');
  assert.equal(plain(await page.textContent('#voteMine')), 'You voted for Valerie.');
  assert.ok(await valerie.evaluate((b) => b.classList.contains('won') && b.disabled));
  assert.deepEqual(page.errors, []);
});

test('the page speaks the wall\'s language, right to left in Arabic, with no phrase missing', { timeout: 300_000 }, async (t) => {
  const n = await openNight(t, { lang: 'ar' });
  if (!n) return skip(t);
  const { w, page, gid } = n;
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.textContent('#tabs button[data-tab=shout]'), 'تحية');
  assert.equal(await page.getAttribute('#shoutText', 'placeholder'), 'رسالتك للشاشة');
  assert.equal(await page.$eval('#tabs button[data-tab=shout]', (b) => getComputedStyle(b).direction), 'rtl');
  const first = await page.$eval('#tabs button[data-tab=shout]', (b) => b.getBoundingClientRect().left);
  const second = await page.$eval('#tabs button[data-tab=photo]', (b) => b.getBoundingClientRect().left);
  assert.ok(first > second, 'the first tab is on the right');

  // walk every view with texts built in code
  await call(w.base, 'POST', '/api/guest/post', { text: 'hi' }, as(gid));
  await call(w.base, 'POST', '/api/vote-start', { title: 'Q', options: ['A', 'B'], duration: 600 });
  await page.waitForSelector('#voteCard:not([hidden]) #voteOptions button');
  await page.click('#voteOptions button');
  // the vote is sent in the background: close the vote once the wall has counted it
  await until(async () => (await call(w.base, 'GET', '/api/state')).json.voteSummary === 'A 1 · B 0', 'the vote counted');
  await call(w.base, 'POST', '/api/vote-stop', {});
  await page.waitForFunction(() => !document.getElementById('voteResult').classList.contains('hidden'));
  assert.equal(plain(await page.textContent('#voteResult')), 'النتيجة: فاز A بنسبة 100% من الأصوات.');
  for (const tab of TABS) await page.click(`#tabs button[data-tab=${tab}]`);
  await page.click('#tabs button[data-tab=shout]');
  await page.click('#shoutBtn');
  assert.equal(await page.textContent('#shoutMsg'), 'اكتب رسالة أولًا.');
  assert.equal(await page.textContent('#posts .badge'), 'قيد الانتظار');

  // a language change reaches an open page
  await call(w.base, 'POST', '/api/settings', { lang: 'fr' });
  await page.waitForFunction(() => document.documentElement.lang === 'fr' && document.documentElement.dir === 'ltr');
  assert.equal(await page.textContent('#tabs button[data-tab=shout]'), 'Dédicace');
  assert.equal(await page.textContent('#posts .badge'), 'en attente');
  assert.deepEqual(await page.evaluate(async () => [...(await import('/core/i18n.js')).missing]), []);
  assert.deepEqual(page.errors, []);
});

// Screenshots for a person to look at: TAVRO_SHOTS=<folder> node --test test/web-guest.test.js
test('screenshots at 390x844 and 320x640 in English and Arabic', { timeout: 300_000, skip: !process.env.TAVRO_SHOTS }, async (t) => {
  const dir = process.env.TAVRO_SHOTS;
  fs.mkdirSync(dir, { recursive: true });
  for (const lang of ['en', 'ar']) {
    for (const [width, height] of [[390, 844], [320, 640]]) {
      const n = await openNight(t, { viewport: { width, height }, lang });
      if (!n) return skip(t);
      const { w, page, gid } = n;
      await call(w.base, 'POST', '/api/guest/post', { text: 'Happy birthday Sam!' }, as(gid));
      await call(w.base, 'POST', '/api/vote-start', { title: 'Next song?', options: ['Valerie', 'Jolene'], duration: 600 });
      await page.waitForSelector('#voteCard:not([hidden]) #voteOptions button');
      await page.click('#voteOptions button');
      await page.waitForFunction(() => document.getElementById('voteMine').textContent !== '');
      await page.waitForFunction((l) => document.documentElement.lang === l, lang);
      await page.fill('#shoutText', 'See you on the dance floor!');
      await page.screenshot({ path: path.join(dir, `guest-${lang}-${width}.png`) });
      await page.click('#tabs button[data-tab=request]');
      await page.screenshot({ path: path.join(dir, `guest-${lang}-${width}-request.png`), fullPage: true });
    }
  }
});
