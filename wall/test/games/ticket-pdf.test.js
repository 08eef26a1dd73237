// Music ticket PDFs: song titles print in every script the wall takes (their letters drawn, not empty boxes),
// with the second font embedded only for a batch that needs it, and a title is cut only when its cell has no
// room for it at any size.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { buildTicketsPdf, songCellLines, ticketFonts } from '../../server/games/tickets/pdf.js';

const require = createRequire(import.meta.url);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-tickets-'));
process.once('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
const poppler = (() => { try { execFileSync('pdftoppm', ['-v'], { stdio: 'ignore' }); return true; } catch { return false; } })();

/** A one-ticket music PDF whose fifteen cells all hold `title` over `artist`; returns its file. */
async function ticket(name, title, artist = 'Band') {
  const cells = [0, 1, 2].map(() => Array(5).fill(`${title}\n${artist}`));
  const { bytes } = await buildTicketsPdf({ tickets: [{ heading: 'Music Bingo · ticket 1 of 1', cells }], title: 'Music Bingo', wide: false, big: false, batch: 'T1' });
  const file = path.join(dir, `${name}.pdf`);
  fs.writeFileSync(file, bytes);
  return file;
}

/** Dark pixels of the PDF's first page at 72 dots an inch. */
function ink(file) {
  const pgm = execFileSync('pdftoppm', ['-r', '72', '-gray', '-f', '1', '-l', '1', file]);
  const [, w, h] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40));
  const head = pgm.length - Number(w) * Number(h);
  let n = 0;
  for (let i = head; i < pgm.length; i += 1) if (pgm[i] < 128) n += 1;
  return n;
}

const fonts = (file) => execFileSync('pdffonts', [file]).toString().split('\n').slice(2).filter(Boolean).map((l) => l.split(/\s+/)[0].replace(/^[A-Z]+\+/, '').replace(/-\d+$/, ''));

test('music tickets: titles in every script print their letters', { skip: !poppler && 'needs poppler-utils' }, async () => {
  const blank = ink(await ticket('blank', ' '));
  const cases = [
    { script: 'Japanese', title: '夜の海', font: 'NotoSansCJKjp-Regular' },
    { script: 'Chinese', title: '月亮代表我的心', font: 'NotoSansCJKjp-Regular' },
    { script: 'Korean', title: '사랑해', font: 'NotoSansCJKjp-Regular' },
    { script: 'Greek', title: 'Καλημέρα', font: null },
    { script: 'Cyrillic', title: 'Ночь в городе', font: null },
    { script: 'Arabic', title: 'نور', font: null },
    { script: 'Latin', title: 'Oíche Mhaith', font: null },
  ];
  for (const c of cases) {
    const file = await ticket(c.script, c.title);
    const drawn = ink(file) - blank;
    assert.ok(drawn > 15 * 12, `${c.script}: the title's letters are drawn (${drawn} dark pixels over the blank ticket)`);
    assert.match(execFileSync('pdftotext', [file, '-']).toString().replace(/\s+/g, ''), new RegExp(c.title.replace(/\s+/g, '')), c.script);
    assert.deepEqual(fonts(file), c.font ? ['DejaVuSans', c.font] : ['DejaVuSans'], `${c.script}: the fonts embedded`);
  }
});

test('music tickets: a title is set whole when its cell has room, wrapped at the largest size that fits', async () => {
  const { PDFDocument, fontkit } = { ...require('../../server/vendor/pdf-lib.min.cjs'), fontkit: require('../../server/vendor/fontkit.min.cjs') };
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  const set = await ticketFonts(doc, ['夜の海']);
  // a cell of the two-column A4 page: 51 by 76 points, 47 by 70 inside
  const [w, h] = [47, 70];
  const cases = [
    { title: 'Smells Like Teen Spirit', artist: 'Nirvana', whole: true },
    { title: 'Bohemian Rhapsody', artist: 'Queen', whole: true },
    { title: 'Don\'t Stop Believin\'', artist: 'Journey', whole: true },
    { title: '夜の海はとても静かで美しい', artist: 'Kiko', whole: true },
    { title: 'A', artist: '', whole: true },
    { title: 'The Longest Title Anyone Ever Gave A Song In The History Of All Music Ever Made Here '.repeat(3), artist: 'Someone', whole: false },
  ];
  for (const c of cases) {
    const lines = songCellLines(set, c.title, c.artist, w, h);
    const text = lines.map((l) => l.text).join(' ');
    for (const l of lines) assert.ok(set.width(l.text, l.size) <= w + 0.01, `"${l.text}" fits the cell's width`);
    const used = lines.reduce((sum, l) => sum + l.size + 1 + (l.gap ?? 0), 0);
    assert.ok(used <= h + 0.01, `${c.title}: ${used} of ${h} points high`);
    if (c.whole) {
      assert.equal(text.replace(/\s+/g, ''), `${c.title}${c.artist}`.replace(/\s+/g, ''), `${c.title}: set whole`);
      assert.ok(!text.includes('…'));
      assert.ok(lines[0].size >= 7, `${c.title}: at ${lines[0].size} points`);
    } else {
      assert.ok(text.includes('…'), 'a title with no room is cut, and says so');
      assert.equal(lines[0].size, 5);
    }
  }
  // printed: every word of the titles is on the page, none cut
  if (!poppler) return;
  const file = await ticket('long', 'Smells Like Teen Spirit', 'Nirvana');
  const printed = execFileSync('pdftotext', [file, '-']).toString();
  for (const word of ['Smells', 'Like', 'Teen', 'Spirit', 'Nirvana']) assert.match(printed, new RegExp(word));
  assert.ok(!printed.includes('…'), 'no title is cut');
});
