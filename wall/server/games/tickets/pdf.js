// Paper tickets as a PDF in the data folder (tickets/<kind>-tickets-<stamp>.pdf), six tickets a page, with
// subsets of two fonts embedded so names and song titles print in the scripts the wall takes: DejaVu Sans
// (Latin, Greek, Cyrillic, Arabic, Hebrew) and, only for a batch that needs it, a cut of Noto Sans CJK (kana,
// kanji, hanzi, hangul). Each run of text is set in the first font that has its letters. The PDF library and
// the fonts travel inside server/ (vendor/, fonts/), so a venue needs no install step. A batch is built in a
// worker thread, and drawn there in slices that yield, so /api/display keeps answering during a large one.
import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { ok, fail } from '../framework.js';
import { dealCards, STRIP_SIZE } from './numbers.js';

const require = createRequire(import.meta.url);
const HERE = path.dirname(fileURLToPath(import.meta.url));
const FONT_FILE = path.resolve(HERE, '..', '..', 'fonts', 'DejaVuSans.ttf');
const CJK_FONT_FILE = path.resolve(HERE, '..', '..', 'fonts', 'NotoSansCJK-tickets.ttf.gz');

export const PDF_MAX = 1000;
const PER_PAGE = 6;
const A4 = [595.28, 841.89];
const MARGIN = 28;

const SLICE_MS = 6; // longest stretch of drawing between two yields to the event loop

const pause = () => new Promise((resolve) => setImmediate(resolve));

/** A yield point: gives the event loop back once the current slice has run SLICE_MS. */
function slicer() {
  let since = performance.now();
  return async () => {
    if (performance.now() - since < SLICE_MS) return;
    await pause();
    since = performance.now();
  };
}

let lib = null;
function pdfLib() {
  lib ??= { ...require('../../vendor/pdf-lib.min.cjs'), fontkit: require('../../vendor/fontkit.min.cjs') };
  return lib;
}

/**
 * The batch's fonts: DejaVu Sans first, then the CJK cut, embedded only when one of `texts` has a letter that
 * DejaVu Sans lacks. width(text, size) measures and draw(page, text, {x, y, size, color}) sets a text run by
 * run, each run in the first font that has its letters.
 */
export async function ticketFonts(doc, texts) {
  const main = await doc.embedFont(fs.readFileSync(FONT_FILE), { subset: true });
  const has = new Set(main.getCharacterSet());
  const lacking = (t) => { for (const ch of String(t)) if (!has.has(ch.codePointAt(0)) && ch.codePointAt(0) >= 0x2e80) return true; return false; };
  let cjk = null;
  let cjkHas = new Set();
  if (texts.some(lacking)) {
    cjk = await doc.embedFont(zlib.gunzipSync(fs.readFileSync(CJK_FONT_FILE)), { subset: true });
    cjkHas = new Set(cjk.getCharacterSet());
  }
  /** The text in runs of one font each. */
  const runs = (text) => {
    const out = [];
    for (const ch of String(text)) {
      const cp = ch.codePointAt(0);
      const font = !has.has(cp) && cjkHas.has(cp) ? cjk : main;
      const last = out.at(-1);
      if (last && last.font === font) last.text += ch;
      else out.push({ font, text: ch });
    }
    return out;
  };
  return {
    width: (text, size) => runs(text).reduce((w, r) => w + r.font.widthOfTextAtSize(r.text, size), 0),
    draw(page, text, { x, y, size, color }) {
      let at = x;
      for (const r of runs(text)) {
        page.drawText(r.text, { x: at, y, size, font: r.font, color });
        at += r.font.widthOfTextAtSize(r.text, size);
      }
    },
  };
}

/** Cut text so it fits `width` at `size` (an ellipsis marks the cut). */
function fit(fonts, text, size, width) {
  let t = String(text);
  if (fonts.width(t, size) <= width) return t;
  while (t.length > 1 && fonts.width(`${t}…`, size) > width) t = Array.from(t).slice(0, -1).join('');
  return `${t}…`;
}

// Letters of the scripts written without spaces between words: a line may break after any of them.
const OPEN_SCRIPT = /[\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef]/u;

/** The text's words (with their following blank) and, in CJK text, its single letters, in order. */
function pieces(text) {
  const out = [];
  for (const word of String(text).match(/\S+\s*/gu) ?? []) {
    let cur = '';
    for (const ch of word) {
      if (OPEN_SCRIPT.test(ch)) {
        if (cur) out.push(cur);
        out.push(ch);
        cur = '';
      } else cur += ch;
    }
    if (cur) out.push(cur);
  }
  return out;
}

/**
 * The text in lines of at most `width` at `size`, broken between words (and CJK letters); a word longer than
 * a line breaks between its letters. `whole` is false when a word had to break.
 */
function wrap(fonts, text, size, width) {
  const lines = [];
  let whole = true;
  let line = '';
  const push = () => { if (line.trim()) lines.push(line.trimEnd()); line = ''; };
  for (const p of pieces(text)) {
    if (fonts.width((line + p).trimEnd(), size) <= width) { line += p; continue; }
    push();
    if (fonts.width(p.trimEnd(), size) <= width) { line = p; continue; }
    whole = false;
    for (const ch of p) {
      if (line && fonts.width((line + ch).trimEnd(), size) > width) push();
      line += ch;
    }
  }
  push();
  return { lines, whole };
}

/**
 * A song cell's title over its artist, at the largest size from 9 down to 5 points at which both fit the cell
 * whole (the title wrapped over as many lines as it takes, the artist a point smaller). Only a text that fits
 * at no size is cut, at the smallest. Returns [{text, size}] from the top.
 */
export function songCellLines(fonts, title, artist, width, height) {
  for (let size = 9; size >= 5; size -= 0.5) {
    const t = wrap(fonts, title, size, width);
    const a = artist ? wrap(fonts, artist, size - 1, width) : { lines: [], whole: true };
    const used = t.lines.length * (size + 1) + a.lines.length * size + (a.lines.length ? 2 : 0);
    if (used <= height && t.whole && a.whole) {
      return [...t.lines.map((text) => ({ text, size })), ...a.lines.map((text, i) => ({ text, size: size - 1, gap: i ? 0 : 2 }))];
    }
  }
  const size = 5;
  const rows = Math.max(1, Math.floor(height / (size + 1)));
  const t = wrap(fonts, title, size, width).lines;
  const a = artist ? [fit(fonts, artist, size - 1, width)] : [];
  const room = Math.max(1, rows - a.length);
  const kept = t.slice(0, room);
  if (t.length > room) kept[room - 1] = fit(fonts, `${kept[room - 1]}…`, size, width);
  return [...kept.map((text) => ({ text, size })), ...a.slice(0, Math.max(0, rows - kept.length)).map((text) => ({ text, size: size - 1, gap: 0 }))];
}

/**
 * Draw one ticket in the box (x, y from the bottom left, w, h): a heading line and the grid.
 * cells: rows of texts ('' for a blank cell); big: one short number a cell, else up to two lines of text.
 */
function drawTicket(page, fonts, { x, y, w, h }, heading, cells, big, rgb) {
  const headH = 16;
  page.drawRectangle({ x, y, width: w, height: h, borderColor: rgb(0.2, 0.2, 0.25), borderWidth: 1 });
  fonts.draw(page, fit(fonts, heading, 9, w - 8), { x: x + 4, y: y + h - 12, size: 9, color: rgb(0.15, 0.15, 0.2) });
  const rows = cells.length;
  const cols = cells[0].length;
  const gw = w - 8;
  const gh = h - headH - 6;
  const cw = gw / cols;
  const ch = gh / rows;
  for (let r = 0; r < rows; r += 1) {
    for (let c = 0; c < cols; c += 1) {
      const cx = x + 4 + c * cw;
      const cy = y + 4 + (rows - 1 - r) * ch;
      const text = cells[r][c];
      page.drawRectangle({
        x: cx, y: cy, width: cw, height: ch, borderColor: rgb(0.55, 0.55, 0.6), borderWidth: 0.6,
        color: text ? undefined : rgb(0.9, 0.9, 0.93),
      });
      if (!text) continue;
      if (big) {
        const size = Math.min(ch * 0.55, cw * 0.5, 22);
        const tw = fonts.width(text, size);
        fonts.draw(page, text, { x: cx + (cw - tw) / 2, y: cy + (ch - size * 0.7) / 2, size, color: rgb(0, 0, 0) });
      } else {
        const [title, artist = ''] = String(text).split('\n');
        let top = cy + ch - 3;
        for (const line of songCellLines(fonts, title, artist, cw - 4, ch - 6)) {
          top -= line.size + 1 + (line.gap ?? 0);
          fonts.draw(page, line.text, { x: cx + 2, y: top + 1, size: line.size, color: rgb(0, 0, 0) });
        }
      }
    }
  }
}

/** Ticket boxes of one A4 page: a column of six for wide cards (90 balls), else two columns of three. */
function boxes(wide) {
  const [W, H] = A4;
  const out = [];
  const cols = wide ? 1 : 2;
  const rows = PER_PAGE / cols;
  const gap = 10;
  const bw = (W - 2 * MARGIN - (cols - 1) * gap) / cols;
  const bh = (H - 2 * MARGIN - 14 - (rows - 1) * gap) / rows;
  for (let r = 0; r < rows; r += 1) {
    for (let c = 0; c < cols; c += 1) out.push({ x: MARGIN + c * (bw + gap), y: H - MARGIN - 14 - (r + 1) * bh - r * gap, w: bw, h: bh });
  }
  return out;
}

/**
 * The PDF bytes of a batch. tickets: [{heading, cells}] (already made), or for number bingo `balls` and
 * `count` (dealt here in whole strips). Returns {bytes, count}.
 */
export async function buildTicketsPdf({ balls, count, tickets, title, wide, big = true, batch }) {
  const { PDFDocument, rgb, fontkit } = pdfLib();
  let list = tickets;
  const slice = slicer();
  if (!list) {
    const strip = STRIP_SIZE[balls] || 1;
    const cards = [];
    const seen = new Set();
    while (cards.length < count) {
      // whole strips where they fit, so each strip of paper holds every number once
      const n = Math.min(strip, count - cards.length);
      cards.push(...(n === strip && strip > 1 ? dealCards(balls, 0, 1, seen) : dealCards(balls, n, 0, seen)));
      await slice();
    }
    list = cards.map((c, i) => ({
      heading: `${title || 'Bingo'} · ${balls} balls · ticket ${i + 1} of ${count} · batch ${batch}`,
      cells: c.rows.map((r) => r.map((n) => (n ? String(n) : ''))),
    }));
    wide = balls === 90;
  }
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  doc.setTitle(`${title || 'Bingo'} tickets`);
  doc.setCreator('Tavro wall');
  const fonts = await ticketFonts(doc, [title ?? '', ...list.flatMap((tk) => [tk.heading, ...tk.cells.flat()])]);
  const spots = boxes(!!wide);
  let page = null;
  for (let i = 0; i < list.length; i += 1) {
    if (i % PER_PAGE === 0) {
      page = doc.addPage(A4);
      const head = `${title || 'Bingo'} · page ${i / PER_PAGE + 1} of ${Math.ceil(list.length / PER_PAGE)}`;
      fonts.draw(page, head, { x: MARGIN, y: A4[1] - MARGIN - 4, size: 10, color: rgb(0.3, 0.3, 0.35) });
    }
    drawTicket(page, fonts, spots[i % PER_PAGE], list[i].heading, list[i].cells, big, rgb);
    await slice();
  }
  return { bytes: await doc.save({ objectsPerTick: 10 }), count: list.length };
}

/** Build in a worker thread (the wall keeps answering whatever the font work costs); in this thread if none starts. */
function buildOffThread(job) {
  return new Promise((resolve, reject) => {
    let worker;
    try {
      worker = new Worker(new URL('./pdf-worker.js', import.meta.url), { workerData: job });
    } catch {
      buildTicketsPdf(job).then(resolve, reject);
      return;
    }
    worker.once('message', (m) => (m.error ? reject(new Error(m.error)) : resolve({ bytes: m.bytes, count: m.count })));
    worker.once('error', reject);
    worker.once('exit', (code) => { if (code !== 0) reject(new Error(`the PDF worker stopped (${code})`)); });
  });
}

/**
 * Write a PDF of tickets into <dataDir>/tickets and reply {ok, file, count} or {error}.
 * The batch is built off the event loop; the file appears whole (written beside it, then renamed).
 */
export async function writeTicketsPdf({ dataDir, kind, balls, count, tickets, title, now = Date.now(), wide, big = true }) {
  const batch = crypto.randomBytes(2).toString('hex').toUpperCase();
  let built;
  try {
    built = await buildOffThread({ balls, count, tickets, title, wide, big, batch });
  } catch (err) {
    return fail(`The ticket PDF could not be made: ${err.message}`, 500);
  }
  const dir = path.join(dataDir, 'tickets');
  const stamp = new Date(now).toISOString().replace(/[-:]/g, '').replace(/\..*/, '').replace('T', '-');
  const file = path.join(dir, `${kind}-tickets-${stamp}-${batch}.pdf`);
  const temp = `${file}.${process.pid}.part`;
  try {
    await fs.promises.mkdir(dir, { recursive: true });
    await fs.promises.writeFile(temp, built.bytes);
    await fs.promises.rename(temp, file);
  } catch (err) {
    await fs.promises.rm(temp, { force: true }).catch(() => {});
    return fail(`The ticket PDF could not be written: ${err.code ?? err.message}`, 500);
  }
  return ok({ file, count: built.count });
}
