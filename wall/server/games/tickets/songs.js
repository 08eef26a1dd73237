// Music bingo tickets: 3 rows × 5 cells of song ids (1-based positions in the game's song list; 0 = blank).
// Every card, single or in a strip, holds 15 different songs, so a line is always 5 songs and a full house
// 15 on every card (a game's list has at least 16 songs). A strip of `stripSize(n)` cards holds every song of
// the list at least once (up to 90 songs); when the list does not fill the strip's cards, the cards are
// topped up with songs from the other cards of the strip (never a song twice on one card).
import { shuffle } from '../framework.js';

const CELLS = 15;

/** Cards in a strip for n songs: enough to hold them all at 15 a card, 2 to 6. */
export function stripSize(n) {
  return Math.min(6, Math.max(2, Math.ceil(n / CELLS)));
}

function cardFrom(ids) {
  const cells = [...ids, ...Array(CELLS - ids.length).fill(0)];
  return { rows: [cells.slice(0, 5), cells.slice(5, 10), cells.slice(10, 15)] };
}

/** One card of up to 15 songs from `ids`. */
export function songCard(ids) {
  return cardFrom(shuffle(ids).slice(0, CELLS));
}

/** A strip of stripSize(ids.length) full cards: every id at least once (up to 90), dealt evenly. */
export function songStrip(ids) {
  const k = stripSize(ids.length);
  const deck = shuffle(ids).slice(0, k * CELLS);
  const hands = Array.from({ length: k }, () => []);
  deck.forEach((id, i) => hands[i % k].push(id));
  // top each card up to 15 with songs it does not hold yet, those on the fewest cards first
  const uses = new Map(deck.map((id) => [id, 1]));
  for (const hand of hands) {
    const have = new Set(hand);
    const extra = shuffle(ids.filter((id) => !have.has(id))).sort((a, b) => (uses.get(a) ?? 0) - (uses.get(b) ?? 0));
    for (const id of extra.slice(0, CELLS - hand.length)) {
      hand.push(id);
      uses.set(id, (uses.get(id) ?? 0) + 1);
    }
  }
  return hands.map((hand) => cardFrom(shuffle(hand)));
}

/** Cards for `singles` singles and `strips` strips, no card twice (against `seen`, a Set of keys). */
export function dealSongCards(ids, singles, strips, seen = new Set()) {
  const keyOf = (c) => c.rows.map((r) => r.join(',')).join('/');
  const out = [];
  const fresh = (cards) => cards.every((c) => !seen.has(keyOf(c)));
  const keep = (cards, strip) => cards.forEach((c) => { seen.add(keyOf(c)); out.push({ ...c, strip }); });
  for (let i = 0; i < strips; i += 1) {
    let s = songStrip(ids);
    for (let tries = 0; !fresh(s) && tries < 50; tries += 1) s = songStrip(ids);
    keep(s, true);
  }
  for (let i = 0; i < singles; i += 1) {
    let c = songCard(ids);
    for (let tries = 0; !fresh([c]) && tries < 50; tries += 1) c = songCard(ids);
    keep([c], false);
  }
  return out;
}
