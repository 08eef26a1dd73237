// The guest game views in headless Chromium, on a small stub page: each view is mounted for a few guests,
// its taps go to the games seam (settable clock) in this process, and every reply refreshes all views, as the
// guest page's poll would.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { openStub, SKIP } from './view-stub.js';
import { until } from '../web-browser.js';

test('views: three guests race, the winner\'s phone shows the code', { timeout: 300_000 }, async (t) => {
  const gids = ['ann', 'bob', 'cat', 'dan'];
  const h = makeGames();
  await h.start(startBody('horserace', { horses: 4, lobbyMin: 1, betSec: 30, raceSec: 10 }));
  const stub = await openStub(t, 'horserace', gids, h);
  if (!stub) { t.skip(SKIP); return; }
  const { page, refresh } = stub;

  for (const g of gids) {
    await page.click(`#v-${g} button:has-text("Join the race")`);
    await page.waitForFunction((id) => document.querySelector(`#v-${id} .tg-msg`).textContent === 'You are in.', g);
  }
  assert.deepEqual(h.state().game.runners.map((r) => r.name), ['ANN', 'BOB', 'CAT', 'DAN']);
  assert.equal(await page.isVisible('#v-ann button:has-text("Join the race")'), false);
  assert.equal(await page.isEnabled('#v-ann .tg-lane >> nth=0'), false, 'no picks before the odds open');

  h.tick(60_000);
  await refresh();
  await page.evaluate(() => { document.querySelector('#v-ann .tg-lane').dataset.marker = 'same'; });
  for (const [i, g] of gids.entries()) {
    await page.click(`#v-${g} .tg-lane >> nth=${i}`);
    await page.waitForFunction((id) => document.querySelector(`#v-${id} .tg-msg`).textContent.startsWith('Runner picked'), g);
  }
  assert.equal(await page.getAttribute('#v-ann .tg-lane >> nth=0', 'aria-pressed'), 'true');
  assert.equal(await page.getAttribute('#v-ann .tg-lane >> nth=0', 'data-marker'), 'same', 'updates never rebuild a button');
  assert.match(await page.textContent('#v-ann .tg-clock'), /^0:\d\d$/);

  h.tick(30_000);
  await refresh();
  assert.match(await page.textContent('#v-bob .tg-big'), /They are off/);
  assert.equal(await page.isEnabled('#v-bob .tg-lane >> nth=1'), false);
  h.tick(11_000);
  await refresh();
  const s = h.state();
  const winner = s.game.runners.find((r) => r.win);
  assert.ok(winner, 'one guest on every lane: someone won');
  await page.waitForSelector(`#v-${winner.voter} .tg-code`);
  assert.equal((await page.textContent(`#v-${winner.voter} .tg-code`)).trim(), winner.code);
  for (const g of gids.filter((x) => x !== winner.voter)) assert.equal(await page.isVisible(`#v-${g} .tg-code`), false);
});

test('views: a guest becomes the box player and takes a deal', { timeout: 300_000 }, async (t) => {
  const gids = ['ann', 'bob'];
  const h = makeGames();
  await h.start(startBody('boxes', { boxCount: 6, offerEvery: 2 }));
  const stub = await openStub(t, 'boxes', gids, h);
  if (!stub) { t.skip(SKIP); return; }
  const { page, refresh } = stub;
  const code = h.state().game.box.code;

  await page.fill('#v-bob input', '00000' === code ? '11111' : '00000');
  await page.click('#v-bob button:has-text("Enter code")');
  await page.waitForFunction(() => document.querySelector('#v-bob .tg-msg').textContent === 'That code is not right.');
  await page.fill('#v-ann input', code);
  await page.click('#v-ann button:has-text("Enter code")');
  await page.waitForFunction(() => document.querySelector('#v-ann .tg-msg').textContent === 'You are the player!');
  assert.equal(await page.isVisible('#v-bob input'), false, 'the code entry closes for everyone');
  assert.equal(await page.textContent('#v-bob .tg-big'), 'Waiting for the player');

  await page.click('#v-ann .tg-box >> nth=5');
  await page.waitForFunction(() => document.querySelector('#v-ann .tg-msg').textContent === 'That is your box.');
  await h.act('box-continue');
  await refresh();
  assert.equal(await page.isEnabled('#v-ann .tg-box >> nth=5'), false, 'the own box cannot be opened');
  assert.equal(await page.isEnabled('#v-bob .tg-box >> nth=0'), false, 'watchers cannot pick');
  await page.click('#v-ann .tg-box >> nth=0');
  await page.waitForFunction(() => document.querySelector('#v-ann .tg-box').dataset.open === '1');
  h.tick(7000);
  await refresh();
  await page.click('#v-ann .tg-box >> nth=1');
  await page.waitForFunction(() => document.querySelectorAll('#v-ann .tg-box[data-open="1"]').length === 2);
  h.tick(7000);
  await h.act('box-offer', { offer: '£45' });
  await refresh();
  assert.equal(await page.textContent('#v-bob .tg-big >> nth=1'), 'The offer: £45');
  assert.equal(await page.isVisible('#v-bob button:has-text("No deal")'), false, 'only the player answers');
  await page.click('#v-ann button:has-text("No deal") >> xpath=preceding-sibling::button');
  await page.waitForFunction(() => document.querySelector('#v-ann .tg-msg').textContent === 'Deal!');
  assert.equal(h.state().game.box.phase, 'taken');
  assert.match(await page.textContent('#v-ann p.tg-code'), /You won £45/);
  assert.match(await page.textContent('#v-bob p.tg-code'), /ANN won £45/);
});

test('views: every decision of the box player runs against a clock on both phones', { timeout: 300_000 }, async (t) => {
  const gids = ['ann', 'bob'];
  const h = makeGames();
  await h.start(startBody('boxes', { boxCount: 4, offerEvery: 1, prizes: ['£1', '£2', '£3', '£4'], pickSec: 20, offerSec: 25 }));
  const stub = await openStub(t, 'boxes', gids, h);
  if (!stub) { t.skip(SKIP); return; }
  const { page, refresh } = stub;
  // The phones count down on their own between updates: a slow machine may have moved a second on.
  const clocks = async () => (await Promise.all(gids.map((g) => page.textContent(`#v-${g} .tg-clock`)))).map((c) => c.replace(/^0:19$/, '0:20'));
  await page.fill('#v-ann input', h.state().game.box.code);
  await page.click('#v-ann button:has-text("Enter code")');
  await page.waitForFunction(() => document.querySelector('#v-ann .tg-msg').textContent === 'You are the player!');
  await page.click('#v-ann .tg-box >> nth=3');
  await page.waitForFunction(() => document.querySelector('#v-ann .tg-msg').textContent === 'That is your box.');
  await h.act('box-continue');
  await refresh();
  assert.deepEqual(await clocks(), ['0:20', '0:20'], 'pick a box');
  // a tap reaches the seam after the click returns: the clock moves once the box is open
  const opened = (n) => until(() => h.state().game.box.boxes.filter((b) => b.open).length === n, `${n} boxes open`);
  await page.click('#v-ann .tg-box >> nth=0');
  await opened(1);
  h.tick(7000);
  await refresh();
  assert.equal(h.state().game.box.phase, 'dealwait');
  assert.deepEqual(await clocks(), ['', ''], 'nothing to decide while the offer comes');
  await h.act('box-offer', { offer: '£2.50' });
  h.tick(5000);
  await refresh();
  assert.deepEqual(await clocks(), ['0:20', '0:20'], 'the offer');
  await page.click('#v-ann button:has-text("No deal")');
  await page.click('#v-ann .tg-box >> nth=1');
  await opened(2);
  h.tick(7000);
  await refresh();
  assert.equal(h.state().game.box.phase, 'swap');
  assert.deepEqual(await clocks(), ['0:20', '0:20'], 'swap or keep');
  await h.act('pause');
  h.tick(3000);
  await refresh();
  await new Promise((r) => setTimeout(r, 1200));
  assert.deepEqual(await clocks(), ['0:20', '0:20'], 'a paused clock stands still');
});

test('views: the raffle follows the draws in place', { timeout: 300_000 }, async (t) => {
  const h = makeGames();
  await h.start(startBody('raffle', { tickets: [{ name: 'Red', color: '#E11D48', from: 1, to: 3 }], raffleSec: 2 }));
  const stub = await openStub(t, 'raffle', ['ann'], h);
  if (!stub) { t.skip(SKIP); return; }
  const { page, refresh } = stub;
  assert.equal(await page.textContent('#v-ann .tg-big'), 'The raffle is about to start');
  await h.act('next');
  await refresh();
  assert.equal(await page.textContent('#v-ann .tg-big'), 'Drawing…');
  assert.equal(await page.isVisible('#v-ann .tg-ticket'), false, 'the ticket stays hidden while the bar runs');
  h.tick(2000);
  await refresh();
  const first = await page.textContent('#v-ann .tg-ticket');
  assert.match(first, /^Red [123]$/);
  await page.evaluate(() => { document.querySelector('#v-ann .tg-tile').dataset.marker = 'kept'; });
  await h.act('next');
  h.tick(2000);
  await refresh();
  assert.equal(await page.locator('#v-ann .tg-tile').count(), 2);
  assert.equal(await page.getAttribute('#v-ann .tg-tile >> nth=0', 'data-marker'), 'kept', 'earlier tiles stay as they are');
  await h.act('next');
  h.tick(2000);
  await refresh();
  assert.equal(await page.textContent('#v-ann .note >> nth=1'), 'Every ticket is drawn.');
});
