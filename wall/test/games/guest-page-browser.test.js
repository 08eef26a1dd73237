// The game views on the real guest page against the real wall server, on a settable clock: three phones
// race and the winner's phone shows the code, a phone becomes the box player and takes a deal, and two
// phones steer a snake. Everything between the phone and the game is the product's own (page, event
// stream, /api/guest/game, the games registry).
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startTestWall, call } from '../helpers.js';
import { browserKit, openBrowser, newPage, until } from '../web-browser.js';
import { startBody, parsePacked } from './fixture.js';
import { timing } from '../../server/games/boxes.js';
import { stepMs } from '../../server/games/touch/snake.js';

const SKIP = 'needs playwright-core and /usr/bin/chromium (make test installs both)';
// The page sets a filled-in value apart as its own direction run; texts are compared without the marks.
const plain = (s) => String(s ?? '').replace(/[\u2066-\u2069]/g, '');

async function setup(t) {
  const chromium = await browserKit();
  if (!chromium) return null;
  const clock = { t: Date.now() };
  const w = await startTestWall({ now: () => clock.t });
  t.after(() => w.stop());
  const booth = {
    start: async (kind, extra) => (await call(w.base, 'POST', '/api/game-start', startBody(kind, extra))).json,
    act: async (action, body = {}) => (await call(w.base, 'POST', '/api/game-action', { action, ...body })).json,
    state: async () => (await call(w.base, 'GET', '/api/state')).json,
    display: async () => JSON.parse((await call(w.base, 'GET', '/api/display')).text),
  };
  /** A phone (its own browser profile) that joined the wall as `name`. */
  const phone = async (name) => {
    const page = await newPage(await openBrowser(t, chromium));
    await page.goto(w.base + '/');
    await page.fill('#joinName', name);
    await page.click('#joinBtn');
    await page.waitForSelector('#app:not(.hidden)');
    page.name = name;
    return page;
  };
  // The clock moves; the phones hear it through the event stream (the wall compares the revision every 125 ms).
  const tick = async (ms) => { clock.t += ms; await new Promise((r) => setTimeout(r, 300)); };
  return { w, clock, booth, phone, tick };
}

const textOf = async (page, sel) => plain(await page.$eval(sel, (e) => e.textContent).catch(() => ''));
const waitText = (page, sel, want) => until(async () => (await textOf(page, sel)) === want, `${page.name}: ${sel} = ${want}`);

test('real page: three phones join a race, pick runners, and the winner\'s phone shows the code', { timeout: 300_000 }, async (t) => {
  const s = await setup(t);
  if (!s) return t.skip(SKIP);
  const { booth, phone, tick } = s;
  const phones = [await phone('Ann'), await phone('Bob'), await phone('Cat')];
  // four runners and three phones: a race nobody picked the winner of is run again
  for (let race = 1; race <= 6; race += 1) {
    assert.deepEqual(await booth.start('horserace', { horses: 4, lobbyMin: 1, betSec: 15, raceSec: 10, prize: 'A pint' }), { ok: true });
    for (const p of phones) {
      await p.click('#gameCard button:has-text("Join the race")');
      await waitText(p, '#gameCard .tg-msg', 'You are in.');
      await waitText(p, '#gameCard .tg-big', 'Odds open next, then pick a runner');
    }
    await tick(60_000);
    for (const [i, p] of phones.entries()) {
      await waitText(p, '#gameCard .tg-big', 'Pick a runner');
      await p.click(`#gameCard .tg-lane >> nth=${i}`);
      await waitText(p, '#gameCard .tg-msg', 'Runner picked. You can change it until betting closes.');
      await waitText(p, '#gameCard .tg-big', 'Your runner is picked');
    }
    assert.deepEqual((await booth.display()).gamePhase, 'bets');
    await tick(15_000);
    await waitText(phones[0], '#gameCard .tg-big', 'They are off! Watch the screen');
    assert.equal(await phones[0].isEnabled('#gameCard .tg-lane >> nth=3'), false, 'no picks while they run');
    await new Promise((r) => setTimeout(r, 3000)); // the pick's answer is old news by the results
    await tick(1_000 + 10_000);
    const st = (await booth.state()).game;
    assert.equal(st.step, 'results');
    const winners = st.runners.filter((r) => r.win);
    for (const [i, p] of phones.entries()) {
      await until(async () => (await textOf(p, '#gameCard .tg-big')).startsWith('Winner:'), `${p.name} sees the winner`);
      await waitText(p, '#gameCard .tg-msg', '');
      const mine = st.runners.find((r) => r.name === p.name);
      if (i + 1 === st.winner) {
        await waitText(p, '#gameCard .tg-code', mine.code);
        assert.match(mine.code, /^\d{5}$/);
        assert.equal(await p.isVisible('#gameCard .tg-code'), true);
      } else {
        assert.equal(await p.isVisible('#gameCard .tg-code'), false, `${p.name} did not win`);
      }
    }
    if (winners.length) {
      await booth.act('confirm-winner', { voter: winners[0].voter });
      const p = phones[st.winner - 1];
      await until(() => p.isVisible('#gameCard p.note:has-text("Prize collected.")'), 'prize collected');
      for (const q of phones) assert.deepEqual(q.errors, []);
      await booth.act('end');
      await until(async () => !(await phones[0].isVisible('#gameCard .tg-race')), 'the race view goes');
      return;
    }
    await booth.act('end');
  }
  assert.fail('no phone picked the winner in six races');
});

test('real page: a wrong code is refused in words, the right one makes the player, who takes a deal', { timeout: 300_000 }, async (t) => {
  const s = await setup(t);
  if (!s) return t.skip(SKIP);
  const { booth, phone, tick } = s;
  const ann = await phone('Ann');
  const bob = await phone('Bob');
  assert.deepEqual(await booth.start('boxes', { boxCount: 6, offerEvery: 2, prizes: ['£1', '£5', '£10', '£20', '£50', '£100'] }), { ok: true });
  const code = (await booth.state()).game.box.code;

  await bob.waitForSelector('#gameCard input');
  await bob.fill('#gameCard input', code === '11111' ? '22222' : '11111');
  await bob.click('#gameCard button:has-text("Enter code")');
  await waitText(bob, '#gameCard .tg-msg', 'That code is not right.');
  await ann.fill('#gameCard input', code);
  await ann.click('#gameCard button:has-text("Enter code")');
  await waitText(ann, '#gameCard .tg-msg', 'You are the player!');
  await waitText(bob, '#gameCard .tg-big', 'Waiting for the player');
  assert.equal(await bob.isVisible('#gameCard input'), false, 'the code entry closes for everyone');

  await ann.click('#gameCard .tg-box >> nth=5');
  await waitText(ann, '#gameCard .tg-msg', 'That is your box.');
  assert.deepEqual(await booth.act('box-continue'), { ok: true });
  await waitText(ann, '#gameCard .tg-big', 'Pick a box to open');
  const w = timing({ openSec: 2, popSec: 2 }).w;
  for (const n of [0, 1]) {
    await until(() => ann.isEnabled(`#gameCard .tg-box >> nth=${n}`), `box ${n + 1} can be opened`);
    await ann.click(`#gameCard .tg-box >> nth=${n}`);
    await until(async () => (await ann.$$('#gameCard .tg-box[data-open="1"]')).length === n + 1, 'the box opens');
    await tick(w);
  }
  await waitText(bob, '#gameCard .tg-big', 'Offer coming');
  assert.deepEqual(await booth.act('box-offer', { offer: '£45' }), { ok: true });
  await waitText(bob, '#gameCard .tg-big >> nth=1', 'The offer: £45');
  assert.equal(await bob.isVisible('#gameCard button:has-text("No deal")'), false, 'only the player answers');
  await ann.click('#gameCard button:text-is("Deal")');
  await waitText(ann, '#gameCard .tg-msg', 'Deal!');
  await waitText(ann, '#gameCard p.tg-code', 'You won £45');
  await waitText(bob, '#gameCard p.tg-code', 'Ann won £45');
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bob.errors, []);
});

test('real page: two phones steer the snake; the TV body follows their votes', { timeout: 300_000 }, async (t) => {
  const s = await setup(t);
  if (!s) return t.skip(SKIP);
  const { booth, phone, tick } = s;
  const ann = await phone('Ann');
  const bob = await phone('Bob');
  assert.deepEqual(await booth.start('touch', { touchGame: 'snake' }), { ok: true });
  await until(async () => (await textOf(ann, '#gameCard .tp-state')).startsWith('The game starts in'), 'the intro on the phone');
  assert.equal(await textOf(ann, '#gameCard .tp-title'), 'Snake');
  assert.equal(await ann.isEnabled('#gameCard button[data-dir="up"]'), false, 'no taps in the intro');
  assert.deepEqual(await booth.act('begin'), { ok: true });
  await until(async () => (await textOf(bob, '#gameCard .tp-state')).startsWith('Step '), 'play on the phone');

  const headOf = async () => parsePacked((await booth.display()).gamePacked).TBODY[0][0].split(';')[0].split(',').map(Number);
  const start = await headOf();
  await ann.click('#gameCard button[data-dir="down"]');
  await bob.click('#gameCard button[data-dir="down"]');
  await until(async () => (await textOf(ann, '#gameCard .tp-mark')).startsWith('Your tap counts in step'), 'Ann\'s tap counted');
  await until(async () => (await textOf(bob, '#gameCard .tp-mark')).startsWith('Your tap counts in step'), 'Bob\'s tap counted');
  assert.deepEqual(parsePacked((await booth.display()).gamePacked).TVOTES[0].map(Number), [0, 0, 2, 0, 0]);
  // a second tap in the same step waits for the next one
  await ann.click('#gameCard button[data-dir="left"]');
  await until(async () => (await textOf(ann, '#gameCard .tp-mark')).startsWith('Your tap waits for step'), 'the held tap');

  await tick(stepMs);
  assert.deepEqual(await headOf(), [start[0], start[1] + 1], 'the snake turned down');
  await until(async () => (await textOf(ann, '#gameCard .tp-mark')).startsWith('Your tap counts in step'), 'the held tap counts now');
  await tick(stepMs);
  assert.deepEqual(await headOf(), [start[0] - 1, start[1] + 1], 'then left');

  await ann.click('#gameCard button[data-dir="up"]');
  await ann.click('#gameCard button[data-dir="up"]');
  await until(async () => (await textOf(ann, '#gameCard .tp-mark')).startsWith('Your tap waits for step'), 'a held tap');
  assert.deepEqual(await booth.act('end'), { ok: true });
  await until(async () => (await textOf(bob, '#gameCard .tp-state')).startsWith('Game over. Score'), 'the score on the phone');
  await until(async () => (await textOf(ann, '#gameCard .tp-mark')) === '', 'no tap waits once the game is over');
  assert.equal(await bob.isEnabled('#gameCard button[data-dir="down"]'), false);
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bob.errors, []);
});

test('real page: the wall switches language mid-game and the game panel follows without a reload', { timeout: 300_000 }, async (t) => {
  const s = await setup(t);
  if (!s) return t.skip(SKIP);
  const { w, booth, phone } = s;
  assert.deepEqual(await booth.start('horserace', { horses: 4, lobbyMin: 2 }), { ok: true });
  const p = await phone('Ann');
  await p.waitForSelector('#gameCard button:has-text("Join the race")');
  await p.evaluate(() => { window.notReloaded = true; });
  const de = JSON.parse(fs.readFileSync(new URL('../../web/lang.json', import.meta.url), 'utf8')).guest.de;
  assert.equal((await call(w.base, 'POST', '/api/settings', { lang: 'de' })).json.ok, true);
  await p.waitForSelector(`#gameCard button:has-text("${de['Join the race']}")`);
  assert.equal(await textOf(p, '#gameCard h2'), de['Race Game']);
  assert.equal(await p.evaluate(() => window.notReloaded), true);
  await p.click(`#gameCard button:has-text("${de['Join the race']}")`);
  await waitText(p, '#gameCard .tg-msg', de['You are in.']);
  assert.deepEqual(p.errors, []);
});
