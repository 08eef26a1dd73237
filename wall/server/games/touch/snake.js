// Snake on a square board that wraps at its edges. The crowd's winning vote steers: an arrow turns the
// head (a reversal into the neck is ignored and the snake goes straight on), the centre boosts (two cells
// straight on in one step), no vote goes straight on. Eating food grows the snake by one cell and scores
// one point. The round is lost when the head runs into the body; it also ends when the snake fills the
// board. Pure: step() returns a new state and never changes the one it is given.
import { randBelow } from './rng.js';
import { boardSize } from './board.js';

export const mode = 'snake';
export const title = 'Snake';
export const hint = 'Arrows steer. Centre boosts.';
export const dirs = ['up', 'left', 'down', 'right', 'centre'];
export const stepMs = 450;

const DELTA = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] };
const OPPOSITE = { up: 'down', down: 'up', left: 'right', right: 'left' };

/** opts: {size} (board cells a side, 9..24, default 12). */
export function create(seed, opts = {}) {
  const n = boardSize(opts.size);
  const r = Math.floor(n / 2);
  const c = Math.floor(n / 2);
  const s = {
    mode, n, rng: seed >>> 0, heading: 'right', body: [[c, r], [c - 1, r], [c - 2, r]],
    food: [0, 0], score: 0, steps: 0, over: false, end: '',
  };
  s.food = placeFood(s);
  return s;
}

/** One step with the crowd's direction ('up', 'left', 'down', 'right', 'centre' or '' for none). */
export function step(state, dir) {
  if (state.over) return state;
  const s = { ...state, body: state.body.map((p) => [...p]), food: [...state.food], steps: state.steps + 1 };
  if (DELTA[dir] && dir !== OPPOSITE[s.heading]) s.heading = dir;
  const moves = dir === 'centre' ? 2 : 1;
  for (let i = 0; i < moves && !s.over; i++) advance(s);
  return s;
}

function advance(s) {
  const [dc, dr] = DELTA[s.heading];
  const head = [wrap(s.body[0][0] + dc, s.n), wrap(s.body[0][1] + dr, s.n)];
  const eats = head[0] === s.food[0] && head[1] === s.food[1];
  // The tail moves away in the same step unless the snake grows, so the head may take its cell.
  const blocking = eats ? s.body : s.body.slice(0, -1);
  if (blocking.some(([c, r]) => c === head[0] && r === head[1])) {
    s.over = true;
    s.end = 'loss';
    return;
  }
  s.body.unshift(head);
  if (!eats) {
    s.body.pop();
    return;
  }
  s.score += 1;
  if (s.body.length >= s.n * s.n) {
    s.over = true;
    s.end = 'full';
    return;
  }
  s.food = placeFood(s);
}

function placeFood(s) {
  const taken = new Set(s.body.map(([c, r]) => r * s.n + c));
  const free = s.n * s.n - taken.size;
  let k = randBelow(s, free);
  for (let i = 0; i < s.n * s.n; i++) {
    if (taken.has(i)) continue;
    if (k === 0) return [i % s.n, Math.floor(i / s.n)];
    k -= 1;
  }
  return [0, 0];
}

/** The board records the TV reads for this game. */
export function pack(s) {
  return [
    `TGRID\t${s.n}`,
    `TFOOD\t${s.food[0]}\t${s.food[1]}`,
    `TBODY\t${s.body.map(([c, r]) => `${c},${r}`).join(';')}`,
  ];
}

function wrap(v, n) {
  return ((v % n) + n) % n;
}
