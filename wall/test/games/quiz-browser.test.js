// Two guests play a quiz round on the real guest page in headless Chromium, against the real wall on a
// settable clock: join the quiz, see the question in the TV's colours, answer once, see the result.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call } from '../helpers.js';
import { CHROMIUM, browserKit } from '../web-browser.js';
import { startBody, T0 } from './fixture.js';
import { fillQuiz } from './quiz-fixture.js';
import { COLORS, READY_MS } from '../../server/games/quiz.js';

test('quiz in headless Chromium: two guests answer a round', { timeout: 300_000 }, async (t) => {
  const chromium = await browserKit();
  if (!chromium) { t.skip('needs playwright-core and /usr/bin/chromium'); return; }
  const clock = { t: T0 };
  const w = await startTestWall({ now: () => clock.t });
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'] });
  t.after(async () => {
    await browser.close();
    await w.stop();
  });
  const booth = async (action, body = {}) => (await call(w.base, 'POST', '/api/game-action', { action, ...body })).json;
  await fillQuiz(booth, { rounds: 1, amount: 1 });
  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', startBody('quiz', { amount: 1, lobbyMin: 1, seconds: 30 }))).json, { ok: true });

  const pages = {};
  for (const name of ['Ann', 'Bob']) {
    const page = await (await browser.newContext({ viewport: { width: 390, height: 844 } })).newPage();
    page.setDefaultTimeout(60_000);
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    await page.goto(`${w.base}/?v=9`);
    await page.fill('#joinName', name);
    await page.click('#joinBtn');
    await page.click('.tg-quiz button:has-text("Join the quiz")');
    await page.waitForFunction(() => document.querySelector('.tg-quiz .tg-big')?.textContent === 'The quiz starts soon');
    pages[name] = page;
  }
  assert.deepEqual((await call(w.base, 'GET', '/api/state')).json.game.roster.map((r) => r.name), ['Ann', 'Bob']);

  clock.t += 60_000 + READY_MS; // lobby and the round's ready card
  for (const page of Object.values(pages)) {
    await page.waitForSelector('.tq-opt:not([disabled])');
    const colours = await page.$$eval('.tq-opt', (bs) => bs.map((b) => b.style.getPropertyValue('--tq-c')));
    assert.deepEqual(colours, COLORS, 'the TV colours on the phone');
    assert.equal(await page.textContent('.tq-q'), 'Question 1.1?');
  }
  await pages.Ann.click('.tq-opt:has-text("Right")');
  await pages.Ann.waitForFunction(() => document.querySelector('.tg-quiz .tg-msg')?.textContent === 'Answer sent.');
  assert.equal(await pages.Ann.$$eval('.tq-opt:not([disabled])', (bs) => bs.length), 0, 'one answer: the options lock');
  await pages.Bob.click('.tq-opt:not(:has-text("Right"))');

  // both answered: the reveal comes at once
  await pages.Ann.waitForFunction(() => document.querySelector('.tq-result')?.textContent.replace(/[\u2066-\u2069]/g, '') === 'Right! Score: 1');
  await pages.Bob.waitForFunction(() => document.querySelector('.tq-result')?.textContent.replace(/[\u2066-\u2069]/g, '') === 'Not this time. Score: 0');
  assert.match(await pages.Bob.textContent('.tq-opt[data-right="1"]'), /Right 1\.1/);

  clock.t += 6000 + 12_000; // the reveal, then the board
  await booth('next'); // results
  await pages.Bob.waitForFunction(() => document.querySelector('.tg-quiz h3')?.textContent === 'Final scores');
  assert.equal(await pages.Bob.textContent('.tg-quiz .tq-row[data-me="1"] .tq-name'), 'Bob');
  assert.equal(await pages.Ann.textContent('.tq-row[data-me="1"] .tq-place'), '1');
  for (const page of Object.values(pages)) assert.deepEqual(page.errors, []);
});
