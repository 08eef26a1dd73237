// Two guests play a place round in headless Chromium on the real guest page and the real wall: they join,
// see the photo, one taps the map, the other zooms in and taps, and both see their distance and the ranking
// after the reveal.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call } from '../helpers.js';
import { browserKit, openBrowser, newPage, until } from '../web-browser.js';
import { startBody, T0, parsePacked } from './fixture.js';
import { placeDataDir } from './place-fixture.js';

async function guest(t, chromium, base, name) {
  const browser = await openBrowser(t, chromium);
  const page = await newPage(browser);
  await page.goto(`${base}/`);
  await page.fill('#joinName', name);
  await page.click('#joinBtn');
  await page.waitForSelector('#app:not(.hidden)');
  return page;
}

/** Click the map at fractions (fx, fy) of its box. */
async function tapMap(page, fx, fy) {
  const box = await page.locator('.tg-map').boundingBox();
  await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
}

test('place browser: two guests drop pins and see their distances', { timeout: 300_000 }, async (t) => {
  const chromium = await browserKit();
  if (!chromium) { t.skip('needs playwright-core and /usr/bin/chromium'); return; }
  const clock = { t: T0 };
  const { dir } = placeDataDir();
  const w = await startTestWall({ now: () => clock.t, dataDir: dir });
  t.after(() => w.stop());
  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('place', { rounds: 1, lobbyMin: 1, seconds: 30 }))).json.ok, true);

  const ann = await guest(t, chromium, w.base, 'Ann');
  const bob = await guest(t, chromium, w.base, 'Bob');
  for (const page of [ann, bob]) {
    await page.click('.tg-place button:has-text("Join the game")');
    await page.waitForSelector('.tg-place .tg-msg.good');
  }
  await call(w.base, 'POST', '/api/game-action', { action: 'next' });
  for (const page of [ann, bob]) {
    await page.waitForSelector('.tg-place .tg-map', { state: 'visible' });
    await page.waitForFunction(() => document.querySelector('.tg-place .tg-photo')?.complete && document.querySelector('.tg-place .tg-photo').naturalWidth > 0);
  }

  // Ann taps Paris on the whole-world map; Bob zooms in twice and taps the middle (0°, 0°)
  await tapMap(ann, (2.2945 + 180) / 360, (90 - 48.8584) / 180);
  await ann.waitForSelector('.tg-place .tg-mark[data-pin="mine"]');
  await bob.click('.tg-zoom button >> nth=0');
  await bob.click('.tg-zoom button >> nth=0');
  await tapMap(bob, 0.3, 0.3);
  await tapMap(bob, 0.5, 0.5); // moved: the last tap counts
  // the clock moves on only once the wall has answered the move
  await bob.waitForFunction(() => /good/.test(document.querySelector('.tg-place .tg-msg').className));
  await until(async () => parsePacked(JSON.parse((await call(w.base, 'GET', '/api/display')).text).gamePacked).PINNED?.[0]?.[0] === '2', 'both pins');

  clock.t += 5000; // every pin is in: five more seconds
  const d = JSON.parse((await call(w.base, 'GET', '/api/display')).text);
  assert.equal(d.gamePhase, 'reveal');
  const pins = Object.fromEntries(parsePacked(d.gamePacked).PIN.map(([owner, lat, lon, km]) => [owner, { lat: Number(lat), lon: Number(lon), km: Number(km) }]));
  assert.ok(pins.Ann.km < 150, `Ann tapped near the tower (${pins.Ann.km} km)`);
  assert.ok(Math.abs(pins.Bob.lat) < 1 && Math.abs(pins.Bob.lon) < 1, `the zoomed tap lands where the finger was (${pins.Bob.lat}, ${pins.Bob.lon})`);

  for (const page of [ann, bob]) {
    await page.waitForSelector('.tg-place .tg-mark[data-pin="truth"]');
    await page.waitForFunction(() => /away\./.test(document.querySelector('.tg-place').textContent));
    assert.equal(await page.locator('.tg-place ol li').count(), 2);
  }
  assert.match(await ann.locator('.tg-place ol li >> nth=0').textContent(), /^Ann · \u2068?[\d.]+\u2069? k?m$/);
  assert.deepEqual([...ann.errors, ...bob.errors], []);
});

// Tokyo stands where the zoom buttons stood (the map's top right); Longyearbyen so far north that a pin over
// its point would leave the map. At the reveal both answers are whole in the map and clear of the buttons,
// also for a guest who had zoomed in somewhere else.
test('place browser: the answer pin shows whole at the reveal', { timeout: 300_000 }, async (t) => {
  const chromium = await browserKit();
  if (!chromium) { t.skip('needs playwright-core and /usr/bin/chromium'); return; }
  const places = [{ name: 'Tokyo', lat: 35.68, lon: 139.69 }, { name: 'Longyearbyen', lat: 78.22, lon: 15.65 }];
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t, dataDir: placeDataDir({ places }).dir });
  t.after(() => w.stop());
  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('place', { rounds: 2, lobbyMin: 1, seconds: 20, revealSec: 10 }))).json.ok, true);
  const ann = await guest(t, chromium, w.base, 'Ann');
  await ann.click('.tg-place button:has-text("Join the game")');
  await ann.waitForSelector('.tg-place .tg-msg.good');
  const inside = (a, b) => a.x >= b.x - 0.5 && a.y >= b.y - 0.5 && a.x + a.width <= b.x + b.width + 0.5 && a.y + a.height <= b.y + b.height + 0.5;
  const apart = (a, b) => a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  await call(w.base, 'POST', '/api/game-action', { action: 'next' });
  for (let round = 1; round <= 2; round += 1) {
    await ann.waitForSelector('.tg-place .tg-map', { state: 'visible' });
    await ann.waitForSelector('.tg-place p:has-text("tap to drop the pin")', { state: 'visible' }); // this place's guess is open
    await ann.click('.tg-zoom button >> nth=0');
    await ann.click('.tg-zoom button >> nth=0');
    await tapMap(ann, 0.2, 0.8); // somewhere in the zoomed-in south-west
    await ann.waitForFunction(() => /good/.test(document.querySelector('.tg-place .tg-msg').className));
    clock.t += 5_000; // every pin is in: five more seconds
    assert.equal(JSON.parse((await call(w.base, 'GET', '/api/display')).text).gamePhase, 'reveal');
    await ann.waitForSelector('.tg-place .tg-mark[data-pin="truth"]');
    await ann.waitForFunction(() => /away\./.test(document.querySelector('.tg-place').textContent));
    await new Promise((r) => setTimeout(r, 300));
    const map = await ann.locator('.tg-place .tg-map').boundingBox();
    const truth = await ann.locator('.tg-place .tg-mark[data-pin="truth"]').boundingBox();
    assert.ok(inside(truth, map), `round ${round}: the answer pin ${JSON.stringify(truth)} is whole in the map ${JSON.stringify(map)}`);
    for (const b of await ann.locator('.tg-zoom button').all()) {
      const box = await b.boundingBox();
      assert.ok(apart(truth, box), `round ${round}: the answer pin is clear of the zoom button ${JSON.stringify(box)}`);
    }
    clock.t += 10_000; // the next place
    await call(w.base, 'GET', '/api/display');
  }
  assert.deepEqual(ann.errors, []);
});
