// The guest page in a real headless browser: join, post a shout-out and a photo, see them wait, approve, see them on the TV feed.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, makePng, tempDir } from './helpers.js';
import { startWebFront } from './web-front.js';
import { CHROMIUM, browserKit as loadPlaywright, until } from './web-browser.js';

test('guest page end to end in headless Chromium', { timeout: 300_000 }, async (t) => {
  const chromium = await loadPlaywright();
  if (!chromium) {
    t.skip('needs playwright-core and /usr/bin/chromium (make test installs both)');
    return;
  }
  const w = await startTestWall();
  await call(w.base, 'POST', '/api/settings', { allowPhotos: true });
  // the page's modules come through the web front until the wall serves them itself
  const front = await startWebFront(w);
  const profile = tempDir('tavro-chromium-');
  let browser = null;
  t.after(async () => {
    await browser?.close();
    fs.rmSync(profile, { recursive: true, force: true });
    await front.stop();
    await w.stop();
  });
  // a fresh profile folder is the browser's --user-data-dir
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    timeout: 60_000,
    viewport: { width: 390, height: 844 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = browser.pages()[0] ?? await browser.newPage();
  page.setDefaultTimeout(60_000);
  const outside = [];
  page.on('request', (r) => { if (!r.url().startsWith(front.base) && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) outside.push(r.url()); });

  await page.goto(`${front.base}/?v=9`);
  await page.fill('#joinName', 'Ann');
  await page.click('#joinBtn');
  await page.waitForSelector('#app:not(.hidden)');

  await page.fill('#shoutText', 'Happy birthday Sam!');
  await page.click('#shoutBtn');
  await page.waitForFunction(() => document.getElementById('shoutMsg').textContent.startsWith('Sent'));

  await page.click('button[data-tab=photo]');
  const png = makePng(2400, 1200);
  await page.setInputFiles('#photoFile', { name: 'party.png', mimeType: 'image/png', buffer: png });
  await page.waitForSelector('#photoBtn:not([disabled])');
  await page.fill('#photoText', 'Us!');
  await page.click('#photoBtn');
  await page.waitForFunction(() => document.getElementById('photoMsg').textContent.startsWith('Sent'));

  const s = await until(async () => {
    const st = (await call(w.base, 'GET', '/api/state')).json;
    return st.pending.length === 2 ? st : null;
  }, 'two waiting posts');
  const shout = s.pending.find((p) => p.type === 'shoutout');
  const photo = s.pending.find((p) => p.type === 'photo');
  assert.equal(shout.text, 'Happy birthday Sam!');
  assert.equal(photo.text, 'Us!');
  // scaled down in the browser before upload: a JPEG whose longest side is 1600
  const stored = fs.readFileSync(path.join(w.dataDir, 'uploads', path.basename(photo.photo)));
  assert.equal(stored[0], 0xff);
  assert.equal(stored[1], 0xd8);
  assert.ok(stored.length < png.length);

  for (const p of [shout, photo]) assert.equal((await call(w.base, 'POST', '/api/show', { id: p.id })).status, 200);
  const d = JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  const lines = d.feedPacked.split('\n').map((l) => l.split('\t'));
  assert.deepEqual(lines.map((l) => l[0]), [shout.id, photo.id]);
  assert.deepEqual(lines[0].slice(1, 4), ['shoutout', 'Ann', 'Happy birthday Sam!']);
  assert.equal(lines[1][4], photo.photo);

  // the page shows what became of each post, and a refresh keeps the identity
  await page.reload();
  await page.waitForSelector('#app:not(.hidden)');
  await page.waitForFunction(() => [...document.querySelectorAll('#posts .badge')].filter((b) => b.textContent === 'on screen').length === 2);

  // a dropped connection keeps the post; it goes once the phone is back online, and only once
  await browser.setOffline(true);
  await page.click('button[data-tab=shout]');
  await page.fill('#shoutText', 'Sent from the dark corner');
  await page.click('#shoutBtn');
  await page.waitForSelector('#offline:not(.hidden)');
  assert.match(await page.textContent('#shoutMsg'), /Not sent yet/);
  assert.equal(w.wall.posts.size, 2);
  await browser.setOffline(false);
  const late = await until(async () => {
    const st = (await call(w.base, 'GET', '/api/state')).json;
    return st.pending.find((p) => p.text === 'Sent from the dark corner');
  }, 'the post sent while offline');
  assert.equal(late.name, 'Ann');
  await page.waitForFunction(() => document.getElementById('shoutText').value === '');
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(w.wall.posts.size, 3);
  assert.deepEqual(outside, [], 'no outside assets');
});

test('browser booth page approves a waiting post; the looks page applies a look', { timeout: 300_000 }, async (t) => {
  const chromium = await loadPlaywright();
  if (!chromium) {
    t.skip('needs playwright-core and /usr/bin/chromium (make test installs both)');
    return;
  }
  const w = await startTestWall();
  const profile = tempDir('tavro-chromium-');
  let browser = null;
  t.after(async () => {
    await browser?.close();
    fs.rmSync(profile, { recursive: true, force: true });
    await w.stop();
  });
  const gid = (await call(w.base, 'POST', '/api/guest/join', { name: 'Bea' })).json.gid;
  const id = (await call(w.base, 'POST', '/api/guest/post', { text: 'Approve me <b>now</b>' }, { 'X-Tavro-Guest': gid })).json.id;
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: true, timeout: 60_000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = browser.pages()[0] ?? await browser.newPage();
  page.setDefaultTimeout(60_000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${w.base}/mod`);
  await page.waitForSelector('#pending .item');
  assert.equal(await page.textContent('#pending .item .t div:nth-child(2)'), 'Approve me <b>now</b>', 'guest text shown as text');
  await page.click('#pending .item button.yes');
  await until(() => w.wall.posts.get(id).status === 'shown', 'the post shown');
  await page.waitForSelector('#feed .item');
  // Guests and rejected posts offer the one action that applies, and counts read in the singular for one.
  const buttons = (sel) => page.$$eval(`${sel} .item button`, (bs) => bs.map((b) => b.textContent));
  await page.waitForFunction(() => /1 post · 0 requests/.test(document.getElementById('clients').textContent));
  assert.deepEqual(await buttons('#clients'), ['Block']);
  await call(w.base, 'POST', '/api/reject', { id });
  await page.waitForSelector('#rejected .item');
  assert.deepEqual(await buttons('#rejected'), ['Restore', 'Block guest']);
  await page.click('#clients .item button');
  await until(() => w.wall.blocked.has(gid), 'the guest blocked');
  await page.waitForFunction(() => document.querySelector('#clients .item button')?.textContent === 'Unblock');
  assert.deepEqual(await buttons('#clients'), ['Unblock']);
  assert.deepEqual(await buttons('#rejected'), ['Restore', 'Unblock']);
  await page.goto(`${w.base}/bg`);
  await page.waitForSelector('.look');
  await page.click('.look:nth-child(3)');
  await until(() => w.wall.guestLook === 'neon', 'the neon look');
  assert.deepEqual(errors, []);
});
