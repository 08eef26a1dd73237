// Number bingo tickets: one generator per ball count, strips, and the line check.
//
// A card is {rows: [[n, ...], ...]} where 0 is a blank cell (90 balls only). Layouts:
//   15 balls: 3 rows × 3, nine different numbers from 1..15 in any place; no strips.
//   30 balls: 3 rows × 5; column c holds numbers 6c+1..6c+6 (three of them, rising down the column);
//             a strip of 2 holds every number 1..30 once.
//   75 balls: 5 rows × 5, no free square; column c holds five of 15c+1..15c+15 (B I N G O) in any order;
//             a strip of 3 holds every number 1..75 once.
//   90 balls: 3 rows × 9, five numbers a row, 1..3 in every column; column 0 holds 1..9, column c 10c..10c+9,
//             column 8 80..90, rising down the column; a strip of 6 holds every number 1..90 once.
// A line is a whole row; two lines are two whole rows; a full house is every number on the card.
import { randInt, shuffle } from '../framework.js';

export const BALLS = [15, 30, 75, 90];
export const STRIP_SIZE = { 15: 0, 30: 2, 75: 3, 90: 6 };

/** The ball count as played: 15, 30, 75 or 90 (anything else reads 90). */
export function ballCount(v) {
  const n = Number(v);
  return BALLS.includes(n) ? n : 90;
}

const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

/** Columns of numbers a layout draws from. */
function columns(balls) {
  if (balls === 30) return range(0, 4).map((c) => range(6 * c + 1, 6 * c + 6));
  if (balls === 75) return range(0, 4).map((c) => range(15 * c + 1, 15 * c + 15));
  if (balls === 90) return range(0, 8).map((c) => (c === 0 ? range(1, 9) : c === 8 ? range(80, 90) : range(10 * c, 10 * c + 9)));
  return [range(1, 15)];
}

/** Rows from columns of values (each column a list top to bottom). */
function fromColumns(cols, rowCount) {
  return range(0, rowCount - 1).map((r) => cols.map((col) => col[r] ?? 0));
}

// ---- per layout --------------------------------------------------------------------------------

function card15() {
  const nums = shuffle(range(1, 15)).slice(0, 9);
  return { rows: [nums.slice(0, 3), nums.slice(3, 6), nums.slice(6, 9)] };
}

function strip30() {
  const dealt = columns(30).map((col) => shuffle(col));
  return [0, 1].map((k) => ({ rows: fromColumns(dealt.map((col) => col.slice(3 * k, 3 * k + 3).sort((a, b) => a - b)), 3) }));
}

function strip75() {
  const dealt = columns(75).map((col) => shuffle(col));
  return [0, 1, 2].map((k) => ({ rows: fromColumns(dealt.map((col) => col.slice(5 * k, 5 * k + 5)), 5) }));
}

/** How many numbers each of the six tickets takes from each column: 1..3, 15 a ticket, the column sizes in total. */
function counts90() {
  const sizes = columns(90).map((c) => c.length);
  for (;;) {
    const m = range(0, 5).map(() => Array(9).fill(1));
    let good = true;
    for (let c = 0; c < 9 && good; c += 1) {
      for (let extra = sizes[c] - 6; extra > 0; extra -= 1) {
        const open = range(0, 5).filter((t) => m[t][c] < 3 && m[t].reduce((s, x) => s + x, 0) < 15);
        if (!open.length) { good = false; break; }
        // prefer the tickets furthest from 15 so the last columns still find room
        const need = (t) => 15 - m[t].reduce((s, x) => s + x, 0);
        const most = Math.max(...open.map(need));
        const best = open.filter((t) => need(t) >= most - 1);
        m[best[randInt(best.length)]][c] += 1;
      }
    }
    if (good && m.every((row) => row.reduce((s, x) => s + x, 0) === 15)) return m;
  }
}

/** Which rows of a 3-row ticket hold a number in each column, five a row. */
function rowPlan(count) {
  for (;;) {
    const fill = [0, 0, 0];
    const plan = Array(9).fill(null);
    const order = shuffle(range(0, 8)).sort((a, b) => count[b] - count[a]);
    let good = true;
    for (const c of order) {
      const rows = shuffle([0, 1, 2]).sort((a, b) => fill[a] - fill[b]).slice(0, count[c]);
      if (rows.some((r) => fill[r] >= 5)) { good = false; break; }
      for (const r of rows) fill[r] += 1;
      plan[c] = rows.sort((a, b) => a - b);
    }
    if (good && fill.every((f) => f === 5)) return plan;
  }
}

function strip90() {
  const m = counts90();
  const dealt = columns(90).map((col) => shuffle(col));
  const taken = Array(9).fill(0);
  return m.map((count) => {
    const plan = rowPlan(count);
    const rows = [Array(9).fill(0), Array(9).fill(0), Array(9).fill(0)];
    for (let c = 0; c < 9; c += 1) {
      const nums = dealt[c].slice(taken[c], taken[c] + count[c]).sort((a, b) => a - b);
      taken[c] += count[c];
      plan[c].forEach((r, i) => { rows[r][c] = nums[i]; });
    }
    return { rows };
  });
}

// ---- public ------------------------------------------------------------------------------------

/** One strip: every number of the ball count once (30/75/90); at 15 balls a single card. */
export function makeStrip(balls) {
  const b = ballCount(balls);
  if (b === 15) return [card15()];
  if (b === 30) return strip30();
  if (b === 75) return strip75();
  return strip90();
}

/** One single card for the ball count. */
export function makeCard(balls) {
  const b = ballCount(balls);
  if (b === 15) return card15();
  if (b === 75) {
    return { rows: fromColumns(columns(75).map((col) => shuffle(col).slice(0, 5)), 5) };
  }
  if (b === 30) {
    return { rows: fromColumns(columns(30).map((col) => shuffle(col).slice(0, 3).sort((a, c) => a - c)), 3) };
  }
  const strip = strip90();
  return strip[randInt(strip.length)];
}

/** The numbers of a card (blanks left out). */
export function cardNumbers(card) {
  return card.rows.flat().filter((n) => n > 0);
}

/** A text that is the same for two cards with the same numbers in the same places. */
export function cardKey(card) {
  return card.rows.map((r) => r.join(',')).join('/');
}

/**
 * Cards for `singles` singles and `strips` strips, none the same as another in `seen` (a Set of cardKey,
 * updated). Strips are dropped at 15 balls.
 */
export function dealCards(balls, singles, strips, seen = new Set()) {
  const out = [];
  const fresh = (cards) => cards.every((c) => !seen.has(cardKey(c))) && new Set(cards.map(cardKey)).size === cards.length;
  const keep = (cards, strip) => cards.forEach((c) => { seen.add(cardKey(c)); out.push({ ...c, strip }); });
  for (let i = 0; i < strips && STRIP_SIZE[ballCount(balls)]; i += 1) {
    let s = makeStrip(balls);
    while (!fresh(s)) s = makeStrip(balls);
    keep(s, true);
  }
  for (let i = 0; i < singles; i += 1) {
    let c = makeCard(balls);
    while (!fresh([c])) c = makeCard(balls);
    keep([c], false);
  }
  return out;
}

/** Whole rows and whether every number is called, against a Set of called numbers. */
export function cardProgress(card, called) {
  let lines = 0;
  let left = 0;
  for (const row of card.rows) {
    const open = row.filter((n) => n > 0 && !called.has(n)).length;
    if (open === 0 && row.some((n) => n > 0)) lines += 1; // a row of blanks is no line
    left += open;
  }
  return { lines, house: left === 0, left };
}

/** Whether a card holds the prize of `stage` ("line", "twoline", "house") against the called numbers. */
export function cardWins(card, stage, called) {
  const p = cardProgress(card, called);
  if (stage === 'house') return p.house;
  if (stage === 'twoline') return p.lines >= 2;
  if (stage === 'line') return p.lines >= 1;
  return false;
}

/** The caller's text for a number at this ball count: "B 12" style at 75 balls, else the number. */
export function callLabel(n, balls) {
  if (ballCount(balls) !== 75) return String(n);
  return `${'BINGO'[Math.floor((n - 1) / 15)]}${n}`;
}
