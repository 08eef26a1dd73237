// The guest page's game container: the live game's module is loaded, mounted, kept current through the
// event stream (or a 1 s poll when the stream fails), acts through /api/guest/game and is unmounted when
// the game ends. The game endpoints are the web front's stand-ins; everything else is the real wall.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall } from './helpers.js';
import { startWebFront } from './web-front.js';
import { browserKit, openBrowser, newPage, until } from './web-browser.js';

// A game module written to the contract in wall/web/games/index.js.
const QUIZ = `
export function mount(el, ctx) {
  const head = document.createElement('h3');
  const btn = document.createElement('button');
  btn.id = 'answerBtn';
  btn.textContent = ctx.t('Send');
  btn.addEventListener('click', async () => {
    try { el.dataset.reply = (await ctx.act({ action: 'answer', pick: 2 })).got; }
    catch (e) { el.dataset.error = e.status + ' ' + e.message; }
  });
  el.append(head, btn);
  window.gameLog = (window.gameLog || []).concat('mount ' + ctx.name + ' ' + ctx.lang + ' ' + (ctx.gid ? 'gid' : 'none'));
  return {
    update(view) { head.textContent = view.phase + ' ' + view.rev; },
    unmount() { window.gameLog.push('unmount'); },
  };
}`;

async function guestWithGame(t, opts) {
  const chromium = await browserKit();
  if (!chromium) return null;
  const w = await startTestWall();
  const front = await startWebFront(w, { modules: { 'quiz.js': QUIZ, 'bingo.js': 'export function mount() { throw new Error("broken"); }' }, ...opts });
  t.after(async () => { await front.stop(); await w.stop(); });
  const browser = await openBrowser(t, chromium);
  const page = await newPage(browser);
  await page.goto(front.base + '/');
  await page.fill('#joinName', 'Ann');
  await page.click('#joinBtn');
  await page.waitForSelector('#app:not(.hidden)');
  return { w, front, page };
}

test('a live game mounts its module, follows the event stream and unmounts when it ends', { timeout: 300_000 }, async (t) => {
  const g = await guestWithGame(t);
  if (!g) return t.skip('needs playwright-core and /usr/bin/chromium');
  const { front, page } = g;
  // idle night: no stream is opened and the game is never fetched
  await new Promise((r) => setTimeout(r, 3500));
  assert.equal(front.streams.size, 0);
  assert.equal(front.gameGets, 0);
  assert.ok(await page.$eval('#gameCard', (el) => el.classList.contains('hidden')));

  front.setGame({ kind: 'quiz', active: true, phase: 'question', rev: 1 });
  await page.waitForFunction(() => document.querySelector('#gameCard .game-quiz h3')?.textContent === 'question 1');
  await until(() => front.streams.size === 1, 'the event stream');
  const btn = await page.$('#answerBtn');

  // a change reaches the page through the stream, and the module updates in place
  const gets = front.gameGets;
  front.setGame({ kind: 'quiz', active: true, phase: 'reveal', rev: 2 });
  await page.waitForFunction(() => document.querySelector('#gameCard h3')?.textContent === 'reveal 2');
  assert.equal(front.gameGets, gets + 1, 'one fetch per change');
  assert.ok(await btn.evaluate((b) => b.isConnected), 'the same button stays');

  await btn.click();
  await page.waitForFunction(() => document.querySelector('.game-quiz')?.dataset.reply === 'answer');
  assert.equal(front.actions.length, 1);
  assert.deepEqual(front.actions[0].body, { action: 'answer', pick: 2 });
  assert.ok(front.actions[0].guest, 'acts as the guest');

  front.setGame(null);
  await page.waitForFunction(() => document.getElementById('gameCard').classList.contains('hidden'));
  assert.deepEqual(await page.evaluate(() => window.gameLog), ['mount Ann en gid', 'unmount']);
  await until(() => front.streams.size === 0, 'the stream closed');
  assert.equal(await page.$eval('#gameCard', (el) => el.children.length), 0);
  assert.deepEqual(page.errors, []);
});

test('without the event stream the page polls the live game; a broken or unknown module shows a note', { timeout: 300_000 }, async (t) => {
  const g = await guestWithGame(t, { stream: false });
  if (!g) return t.skip('needs playwright-core and /usr/bin/chromium');
  const { front, page } = g;
  front.setGame({ kind: 'quiz', active: true, phase: 'question', rev: 1 });
  await page.waitForFunction(() => document.querySelector('#gameCard h3')?.textContent === 'question 1');
  front.game = { kind: 'quiz', active: true, phase: 'reveal', rev: 2 }; // no event: only the poll can see it
  await page.waitForFunction(() => document.querySelector('#gameCard h3')?.textContent === 'reveal 2');

  for (const kind of ['bingo', 'darts']) {
    front.setGame({ kind, active: true, phase: 'open', rev: 3 });
    await page.waitForFunction(() => document.querySelector('#gameCard .note')?.textContent === 'This game cannot be played on this page.');
  }
  assert.deepEqual(await page.evaluate(() => window.gameLog), ['mount Ann en gid', 'unmount']);
});
