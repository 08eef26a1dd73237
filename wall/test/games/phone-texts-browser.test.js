// What phones say and show in the game views, in headless Chromium at phone size: every answer to a tap in the
// wall's language, no answer left over from an earlier step, no way to join a closed registration, texts in
// their own direction on a right-to-left page, and song cards a guest can read.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeGames, startBody } from './fixture.js';
import { openStub, SKIP } from './view-stub.js';
import { fillQuiz } from './quiz-fixture.js';
import { placeDataDir } from './place-fixture.js';
import { makeLibrary } from './musicbingo-fixture.js';
import { READY_MS } from '../../server/games/quiz.js';
import { cardWins } from '../../server/games/tickets/numbers.js';

const LANG = JSON.parse(fs.readFileSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'lang.json'), 'utf8')).guest;
const plain = (s) => String(s ?? '').replace(/[\u2066-\u2069]/g, '');

/** A music bingo seam with a built list of `songs` songs (titles from `titles` when given). */
async function musicGames(t, songCount = 30) {
  const lib = makeLibrary();
  t.after(() => lib.remove());
  const h = makeGames();
  await h.act('music-playlist-build', { type: 'list', list: 'Friday Mix', songCount });
  for (let i = 0; i < 80 && h.rec.verify.length; i += 1) {
    const v = h.rec.verify.shift();
    const file = h.rec.vdj.at(-1).slice(`deck ${v.deck} load `.length + 1, -1);
    h.games.onMusicVerify({ id: v.id, ok: true, filepath: file, title: 'x' });
  }
  return h;
}

/** A quiz seam with a typed list of two questions, started with `extra`, the guests [gid, name] joined, the clock moved on by `ms`. */
async function quizGames(extra = {}, guests = [], ms = 0) {
  const h = makeGames();
  await fillQuiz((a, b) => h.act(a, b), { rounds: 1, amount: 2 });
  await h.start(startBody('quiz', { amount: 2, ...extra }));
  for (const [gid, name] of guests) await h.guest(gid, 'join', { name });
  h.tick(ms);
  return h;
}

// Each answer to a tap, in German, as lang.json has it. One case per view and tap.
test('phones: the answer to every game tap is in the wall\'s language', { timeout: 300_000 }, async (t) => {
  const de = LANG.de;
  const cases = [
    {
      kind: 'bingo', said: 'You are in.', line: '[data-role=msg]',
      setup: async () => { const h = makeGames(); await h.start(startBody('bingo', { freeSingles: 1 })); return h; },
      tap: async (page) => page.click(`#v-ann button:has-text("${de['Join the game']}")`),
    },
    {
      kind: 'musicbingo', said: 'You are in the team.', line: 'section:first-child > .tg-msg',
      setup: async () => {
        const h = await musicGames(t);
        await h.start(startBody('musicbingo', { mode: 'teams', freeSingles: 1 }));
        await h.guest('ann', 'join', { name: 'Ann' });
        return h;
      },
      tap: async (page) => {
        await page.fill('#v-ann input[aria-label]', 'Owls');
        await page.click(`#v-ann button:has-text("${de['Make a team']}")`);
      },
    },
    {
      kind: 'quiz', said: 'You are in the quiz.',
      setup: () => quizGames(),
      tap: async (page) => page.click(`#v-ann button:has-text("${de['Join the quiz']}")`),
    },
    {
      kind: 'quiz', said: 'Team created.',
      setup: () => quizGames({ mode: 'teams' }, [['ann', 'Ann']]),
      tap: async (page) => {
        await page.fill('#v-ann input', 'Owls');
        await page.click(`#v-ann button:has-text("${de['Create team']}")`);
      },
    },
    {
      kind: 'quiz', said: 'Answer sent.',
      setup: () => quizGames({ lobbyMin: 1 }, [['ann', 'Ann'], ['bob', 'Bob']], 60_000 + READY_MS),
      tap: async (page) => page.click('#v-ann .tq-opt >> nth=0'),
    },
    {
      kind: 'place', said: 'You are in.',
      setup: async () => {
        const h = makeGames({ dataDir: placeDataDir().dir });
        const r = await h.start(startBody('place', { rounds: 1 }));
        assert.equal(r.ok, true, r.error);
        return h;
      },
      tap: async (page) => page.click(`#v-ann button:has-text("${de['Join the game']}")`),
    },
  ];
  for (const c of cases) {
    const h = await c.setup();
    const stub = await openStub(t, c.kind, ['ann', 'bob'], h, { lang: 'de' });
    if (!stub) { t.skip(SKIP); return; }
    await c.tap(stub.page);
    const want = de[c.said];
    assert.ok(want && want !== c.said, `lang.json has "${c.said}" in German`);
    const line = `#v-ann ${c.line ?? '.tg-msg'}`;
    await stub.page.waitForFunction((sel) => /good|bad/.test(document.querySelector(sel)?.className ?? ''), line);
    assert.equal(plain(await stub.page.textContent(line)), want, `${c.kind}: "${c.said}"`);
  }
});

test('phones: an answer belongs to its question, a claim\'s line ends with the result, a closed registration offers no join', { timeout: 300_000 }, async (t) => {
  // the quiz: "Answer sent." is gone when the next question comes
  const q = await quizGames({ lobbyMin: 1, seconds: 20, revealSec: 6 }, [['ann', 'Ann'], ['bob', 'Bob']], 60_000 + READY_MS);
  const quiz = await openStub(t, 'quiz', ['ann'], q);
  if (!quiz) { t.skip(SKIP); return; }
  await quiz.page.click('#v-ann .tq-opt >> nth=0');
  await quiz.page.waitForFunction(() => document.querySelector('#v-ann .tg-msg').textContent === 'Answer sent.');
  await new Promise((r) => setTimeout(r, 3100)); // older than the few seconds a tap's answer is kept through a change
  q.tick(20_000 + 6_000);
  await quiz.refresh();
  assert.equal(await quiz.page.textContent('#v-ann .tq-q'), 'Question 1.2?');
  assert.equal(await quiz.page.textContent('#v-ann .tg-msg'), '', 'the next question starts with an empty line');

  // bingo: "Your claim is with the host." goes when the host has answered
  const b = makeGames();
  await b.start(startBody('bingo', { balls: 30, autoSec: 0, hostStart: true, freeSingles: 1, autoDab: true, autoCall: false }));
  await b.guest('ann', 'join', { name: 'Ann' });
  await b.act('begin');
  const card = b.view('ann').cards[0];
  for (let i = 0; i < 30 && !cardWins(card, 'line', new Set(b.view('ann').called)); i += 1) await b.act('next');
  const bingo = await openStub(t, 'bingo', ['ann'], b);
  await bingo.page.click('#v-ann .tb-claim');
  await bingo.page.waitForFunction(() => document.querySelector('#v-ann .tb-outcome').textContent === 'Your claim is with the host.');
  await b.act('confirm-claim', { voter: 'ann' });
  await bingo.refresh();
  const lines = await bingo.page.$$eval('#v-ann .tg-msg', (els) => els.map((e) => e.textContent));
  assert.ok(lines.includes('You won 1 line!'), lines.join(' | '));
  assert.ok(!lines.includes('Your claim is with the host.'), `no line still says the claim waits: ${lines.join(' | ')}`);

  // an event game whose registration is closed: the note, and no join button
  const view = { ...b.view('bob'), step: 'lobby', phase: 'lobby', canJoin: true, closed: true, joined: false, cards: [] };
  await bingo.page.evaluate((v) => window.refresh({ ann: v }), view);
  assert.equal(await bingo.page.isVisible('#v-ann button:has-text("Join the game")'), false);
  assert.equal(await bingo.page.isVisible('#v-ann p:has-text("New registrations are closed")'), true);
});

test('phones in Arabic: the bingo card reads left to right, English texts keep their own direction', { timeout: 300_000 }, async (t) => {
  const b = makeGames();
  await b.start(startBody('bingo', { freeSingles: 1 }));
  await b.guest('ann', 'join', { name: 'Ann' });
  const bingo = await openStub(t, 'bingo', ['ann'], b, { lang: 'ar' });
  if (!bingo) { t.skip(SKIP); return; }
  const first = await bingo.page.$$eval('#v-ann .tb-card:first-child .tb-cell', (cells) => cells.slice(0, 2).map((c) => c.getBoundingClientRect().x));
  assert.ok(first[0] < first[1], `the first cell of a row stands on the left (${first})`);
  // and so does a song card's
  const mb = await musicGames(t);
  await mb.start(startBody('musicbingo', { freeSingles: 1 }));
  await mb.guest('ann', 'join', { name: 'Ann' });
  const music = await openStub(t, 'musicbingo', ['ann'], mb, { lang: 'ar' });
  const songs = await music.page.$$eval('#v-ann .tb-card:first-child .tb-cell', (cells) => cells.slice(0, 2).map((c) => c.getBoundingClientRect().x));
  assert.ok(songs[0] < songs[1], `the first song of a line stands on the left (${songs})`);

  const q = await quizGames({ lobbyMin: 1 }, [['ann', 'Ann']], 60_000 + READY_MS);
  const quiz = await openStub(t, 'quiz', ['ann'], q, { lang: 'ar' });
  assert.equal(await quiz.page.textContent('#v-ann .tq-q'), 'Question 1.1?');
  assert.equal(await quiz.page.$eval('#v-ann .tq-q', (e) => e.matches(':dir(ltr)')), true, 'an English question reads left to right');
  assert.equal(await quiz.page.$eval('#v-ann .tq-opt .tq-text', (e) => e.matches(':dir(ltr)')), true, 'and so do its answers');
  assert.equal(await quiz.page.$eval('#v-ann .tg-big', (e) => e.matches(':dir(rtl)')), true, 'the page itself stays right to left');
});

test('phones: a song card and the songs played read at phone size, a long one-word title shrinks and breaks with a hyphen', { timeout: 300_000 }, async (t) => {
  const h = await musicGames(t);
  await h.start(startBody('musicbingo', { lobbyMin: 1, freeSingles: 1, autoCall: false, showPlayed: true }));
  await h.guest('ann', 'join', { name: 'Ann' });
  h.tick(60_000);
  for (let i = 0; i < 4; i += 1) await h.act('next');
  const stub = await openStub(t, 'musicbingo', ['ann'], h);
  if (!stub) { t.skip(SKIP); return; }
  const { page } = stub;
  // real titles are longer than the library's: put some of the longest common words on the card, then titles
  // of one word too long for a line
  const view = h.view('ann');
  const common = [['Californication', 'Red Hot Chili Peppers'], ['Bohemian Rhapsody', 'Queen'], ['Unbelievable', 'EMF'],
    ['Don\'t Stop Believin\'', 'Journey'], ['Smells Like Teen Spirit', 'Nirvana'], ['Wonderwall', 'Oasis']];
  const long = [['Supercalifragilisticexpialidocious', 'Julie Andrews'], ['Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch', 'Côr'],
    ['Достопримечательности', 'Кино'], ['Rindfleischetikettierungsüberwachung', 'Kraftwerk']];
  const ids = view.cards[0].rows.flat().filter(Boolean);
  const played = [...view.called].reverse();
  // the titles chosen for the card go on songs not played yet: a played song on the card takes the played list's
  const unplayed = ids.filter((id) => !played.includes(id));
  [...common, ...long].forEach((song, i) => { view.songs[unplayed[i]] = song; });
  long.forEach((song, i) => { view.songs[played[i]] = song; });
  view.last = played[0];
  await page.evaluate((v) => window.refresh({ ann: v }), view);
  // each word of a line of text: where it goes on to a new line, and whether a hyphen shows there
  const readLines = (els) => els.map((el) => {
    const text = el.firstChild;
    const words = [];
    for (const m of (text?.data ?? '').matchAll(/\S+/g)) {
      const cuts = [];
      let top = null;
      for (let i = 0; i < m[0].length; i += 1) {
        const r = document.createRange();
        r.setStart(text, m.index + i);
        r.setEnd(text, m.index + i + 1);
        const box = [...r.getClientRects()][0];
        if (!box) continue;
        // a break at a soft hyphen shows a hyphen (the soft hyphen itself may be measured on either line)
        if (top !== null && box.top > top + 2) cuts.push({ at: i, hyphen: m[0][i - 1] === '\u00AD' || m[0][i] === '\u00AD' });
        top = box.top;
      }
      words.push({ word: m[0].replace(/\u00AD/g, ''), cuts });
    }
    const cell = el.closest('.tb-cell, .tb-call, .tb-last');
    return {
      text: el.textContent.replace(/\u00AD/g, ''), words, size: parseFloat(getComputedStyle(el).fontSize),
      overflow: cell.scrollWidth > cell.clientWidth + 1,
    };
  });
  const cells = await page.$$eval('#v-ann .tb-cell:not(.tb-blank)', (bs, fn) => bs.map((b) => (0, eval)(fn)([...b.children])), readLines.toString());
  assert.equal(cells.length, 15, 'fifteen songs on the card');
  assert.deepEqual(cells.map((c) => c.map((x) => x.text)), ids.map((id) => view.songs[id].slice(0, 2)), 'title and artist apart');
  const isLong = (word) => long.some(([title]) => title === word);
  const listLines = await page.$$eval('#v-ann .tb-called .tb-call', (els, fn) => els.map((e) => (0, eval)(fn)([...e.children])), readLines.toString());
  assert.deepEqual(listLines.map((c) => c.map((x) => x.text)), played.map((id) => view.songs[id].slice(0, 2)), 'one song a line, newest first');
  const lastLine = await page.$$eval('#v-ann .tb-last > span', (els, fn) => (0, eval)(fn)(els), readLines.toString());
  assert.equal(lastLine[0].text, `${long[0][0]} · ${long[0][1]}`);
  for (const [where, lines] of [['card', cells.flat()], ['played list', listLines.flat()], ['last call', lastLine]]) {
    for (const line of lines) {
      const what = `${where}: ${line.text}`;
      assert.equal(line.overflow, false, `${what} fits`);
      for (const w of line.words) {
        if (isLong(w.word)) assert.deepEqual(w.cuts.filter((c) => !c.hyphen), [], `${what}: a long word breaks only where a hyphen shows`);
        else assert.deepEqual(w.cuts, [], `${what}: ${w.word} does not break inside`);
      }
    }
  }
  // common titles keep their size; a long word's line gets smaller, down to a floor
  for (const [title, artist] of cells) {
    const floor = title.words.some((w) => isLong(w.word)) ? 12 : 13;
    assert.ok(title.size >= floor && artist.size >= 11, `${title.text}: ${title.size} / ${artist.size} px`);
  }
  const cellOf = (id) => cells[ids.indexOf(id)];
  assert.ok(cellOf(unplayed[0])[0].size >= 15, 'a title whose words fit keeps the card size');
  assert.ok(cellOf(unplayed[common.length])[0].size < 15, 'a long word is drawn smaller');
});
