// Ticket generators per ball count: card shapes, number ranges, column rules, strips that hold every number
// once, no repeated card in a large batch, and the line check.
import test from 'node:test';
import assert from 'node:assert/strict';
import { makeCard, makeStrip, dealCards, cardKey, cardNumbers, cardWins, cardProgress, ballCount, STRIP_SIZE } from '../../server/games/tickets/numbers.js';

// shape [rows, cols], numbers a card, the column of a number (null: any place)
const LAYOUTS = [
  { balls: 15, shape: [3, 3], per: 9, col: null },
  { balls: 30, shape: [3, 5], per: 15, col: (n) => Math.floor((n - 1) / 6) },
  { balls: 75, shape: [5, 5], per: 25, col: (n) => Math.floor((n - 1) / 15) },
  { balls: 90, shape: [3, 9], per: 15, col: (n) => (n === 90 ? 8 : Math.floor(n / 10)) },
];

function checkCard(card, L) {
  assert.equal(card.rows.length, L.shape[0]);
  for (const row of card.rows) assert.equal(row.length, L.shape[1]);
  const nums = cardNumbers(card);
  assert.equal(nums.length, L.per, `${L.balls}: ${L.per} numbers a card`);
  assert.equal(new Set(nums).size, nums.length, 'no number twice on a card');
  for (const n of nums) assert.ok(Number.isInteger(n) && n >= 1 && n <= L.balls, `${n} in 1..${L.balls}`);
  if (L.col) {
    card.rows.forEach((row) => row.forEach((n, c) => { if (n) assert.equal(L.col(n), c, `${n} sits in column ${c}`); }));
  }
  if (L.balls === 90) {
    for (const row of card.rows) assert.equal(row.filter((n) => n).length, 5, 'five numbers a row');
    for (let c = 0; c < 9; c += 1) {
      const col = card.rows.map((r) => r[c]).filter((n) => n);
      assert.ok(col.length >= 1 && col.length <= 3, 'one to three numbers a column');
      assert.deepEqual(col, [...col].sort((a, b) => a - b), 'a column rises downwards');
    }
  }
}

for (const L of LAYOUTS) {
  test(`tickets: ${L.balls} balls: cards and strips`, () => {
    for (let i = 0; i < 200; i += 1) checkCard(makeCard(L.balls), L);
    const size = STRIP_SIZE[L.balls];
    for (let i = 0; i < 200; i += 1) {
      const strip = makeStrip(L.balls);
      strip.forEach((c) => checkCard(c, L));
      if (!size) { assert.equal(strip.length, 1); continue; }
      assert.equal(strip.length, size);
      const all = strip.flatMap(cardNumbers).sort((a, b) => a - b);
      assert.deepEqual(all, Array.from({ length: L.balls }, (_, k) => k + 1), 'a strip holds every number once');
    }
  });
}

test('tickets: a large batch has no card twice, and strips are dropped at 15 balls', () => {
  for (const balls of [15, 30, 75, 90]) {
    const cards = dealCards(balls, 600, balls === 15 ? 5 : 100);
    const keys = new Set(cards.map(cardKey));
    assert.equal(keys.size, cards.length, `${balls}: no repeated card`);
    assert.equal(cards.length, 600 + (STRIP_SIZE[balls] || 0) * 100);
  }
  // a deal continues after what was dealt already
  const seen = new Set();
  const a = dealCards(15, 300, 0, seen);
  const b = dealCards(15, 300, 0, seen);
  assert.equal(new Set([...a, ...b].map(cardKey)).size, 600);
});

test('tickets: ball counts other than 15/30/75/90 read 90', () => {
  for (const [v, want] of [[15, 15], ['30', 30], [75, 75], [90, 90], [0, 90], [-1, 90], [100, 90], ['x', 90], [null, 90]]) {
    assert.equal(ballCount(v), want, String(v));
  }
});

test('tickets: lines, two lines and a full house against the called numbers', () => {
  const card = { rows: [[1, 0, 21, 0, 41, 0, 61, 71, 0], [0, 12, 0, 33, 0, 52, 0, 72, 80], [3, 0, 23, 0, 43, 0, 63, 0, 90]] };
  const rows = card.rows.map((r) => r.filter((n) => n));
  const cases = [
    { called: [], line: false, two: false, house: false },
    { called: rows[0].slice(0, 4), line: false, two: false, house: false },
    { called: rows[1], line: true, two: false, house: false },
    { called: [...rows[0], ...rows[2]], line: true, two: true, house: false },
    { called: [...rows[0], ...rows[1], ...rows[2].slice(1)], line: true, two: true, house: false },
    { called: [...rows.flat(), 5, 6, 7], line: true, two: true, house: true },
  ];
  for (const c of cases) {
    const set = new Set(c.called);
    assert.equal(cardWins(card, 'line', set), c.line, `line ${c.called}`);
    assert.equal(cardWins(card, 'twoline', set), c.two, `two ${c.called}`);
    assert.equal(cardWins(card, 'house', set), c.house, `house ${c.called}`);
    assert.equal(cardWins(card, 'other', set), false);
  }
  assert.equal(cardProgress(card, new Set(rows[0])).left, 10);
});
