// The ticket game views in headless Chromium: two guests play a 30-ball bingo to a line and a full house,
// and a music bingo card shows song titles and its claim. Each view is mounted for each guest on a stub
// page, its taps go to the games seam in this process, and every reply refreshes both views (as the guest
// page's poll would).
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeGames, startBody } from './fixture.js';
import { openStub, SKIP } from './view-stub.js';
import { until } from '../web-browser.js';
import { cardWins } from '../../server/games/tickets/numbers.js';
import { makeLibrary } from './musicbingo-fixture.js';



test('bingo view: two guests play 30 balls to a line and a full house', { timeout: 300_000 }, async (t) => {
  const gids = ['ann', 'bob'];
  const h = makeGames();
  await h.start(startBody('bingo', { balls: 30, autoSec: 0, hostStart: true, freeSingles: 1, freeStrips: 1, markCalled: true, autoDab: false, autoCall: false, autoArrange: true }));
  const stub = await openStub(t, 'bingo', gids, h);
  if (!stub) { t.skip(SKIP); return; }
  const { page, refresh } = stub;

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
  // the dab reaches the seam after the click returns; the cell shows it at the update after that
  await until(async () => { await refresh(); return (await cell.getAttribute('data-dab')) === '1'; }, 'the dab shown');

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

test('music bingo view: a card of song titles, dabs and a claim', { timeout: 300_000 }, async (t) => {
  const lib = makeLibrary();
  t.after(() => lib.remove());
  const h = makeGames();
  await h.act('music-playlist-build', { type: 'list', list: 'Friday Mix', songCount: 30 });
  for (let i = 0; i < 60 && h.rec.verify.length; i += 1) {
    const v = h.rec.verify.shift();
    const file = h.rec.vdj.at(-1).slice(`deck ${v.deck} load `.length + 1, -1);
    h.games.onMusicVerify({ id: v.id, ok: true, filepath: file, title: 'x' });
  }
  await h.start(startBody('musicbingo', { lobbyMin: 1, playSec: 8, gapSec: 2, freeSingles: 1, autoCall: false, markCalled: true }));
  const stub = await openStub(t, 'musicbingo', ['ann'], h);
  if (!stub) { t.skip(SKIP); return; }
  const { page, refresh } = stub;
  await page.click('#v-ann button:has-text("Join the game")');
  await page.waitForFunction(() => document.querySelector('#v-ann [data-role=msg]').textContent === 'You are in.');
  h.tick(60_000);
  h.state();
  await refresh();
  const now = h.state().game.played[0];
  assert.equal((await page.textContent('#v-ann .tb-last')).trim(), `${now.title} · ${now.artist}`);
  const texts = await page.locator('#v-ann .tb-cell').allTextContents();
  assert.equal(texts.filter(Boolean).length, 15, 'fifteen songs on the card');
  const card = h.view('ann').cards[0];
  for (let i = 0; i < 40 && !cardWins(card, 'line', new Set(h.view('ann').called)); i += 1) await h.act('next');
  await refresh();
  assert.ok(await page.locator('#v-ann .tb-cell[data-called="1"]').count() >= 5);
  await page.click('#v-ann button:has-text("Claim 1 line")');
  await page.waitForFunction(() => document.querySelector('#v-ann .tb-outcome').textContent === 'Your claim is with the host.');
  assert.match(h.state().gameStatus, /CLAIM/);
});
