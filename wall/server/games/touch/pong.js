// Pong: the crowd's paddle (four cells, column 1) against the house paddle (three cells, column n-2). The
// ball moves one cell across and one cell up or down per step and bounces off the top and bottom rows.
// Up and down votes move the crowd's paddle one cell; any other vote, or none, leaves it standing. A
// return scores 1 point, a ball past the house paddle 3 points (and a new serve towards the crowd). The
// round is lost when the ball gets past the crowd's paddle. The house paddle follows the ball, but on a
// seeded share of steps it hesitates, so it can be beaten. Pure: step() returns a new state.
import { rand, randBelow } from './rng.js';
import { boardSize, clamp } from './board.js';

export const mode = 'pong';
export const title = 'Pong';
export const hint = 'Up and down move the paddle.';
export const dirs = ['up', 'down'];
export const stepMs = 400;

export const CROWD_LEN = 4;
export const HOUSE_LEN = 3;
const HOUSE_HESITATES = 0.3;

/** opts: {size} (board cells a side, 9..24, default 12). */
export function create(seed, opts = {}) {
  const n = boardSize(opts.size);
  const s = {
    mode, n, rng: seed >>> 0, left: Math.floor((n - CROWD_LEN) / 2), right: Math.floor((n - HOUSE_LEN) / 2),
    ball: [0, 0], dx: -1, dy: 1, score: 0, returns: 0, points: 0, steps: 0, over: false, end: '',
  };
  serve(s);
  return s;
}

function serve(s) {
  s.ball = [Math.floor(s.n / 2), 1 + randBelow(s, s.n - 2)];
  s.dx = -1;
  s.dy = rand(s) < 0.5 ? -1 : 1;
}

const covers = (top, len, row) => row >= top && row < top + len;

/** One step with the crowd's direction ('up', 'down', anything else = stand). */
export function step(state, dir) {
  if (state.over) return state;
  const s = { ...state, ball: [...state.ball], steps: state.steps + 1 };
  const n = s.n;
  if (dir === 'up') s.left = Math.max(0, s.left - 1);
  if (dir === 'down') s.left = Math.min(n - CROWD_LEN, s.left + 1);
  if (s.dx > 0 && rand(s) >= HOUSE_HESITATES) {
    const centre = s.right + 1;
    if (s.ball[1] < centre) s.right -= 1;
    else if (s.ball[1] > centre) s.right += 1;
    s.right = clamp(s.right, 0, n - HOUSE_LEN);
  }

  const [c, r] = s.ball;
  let nc = c + s.dx;
  if (s.dx < 0 && nc === 1 && (covers(s.left, CROWD_LEN, r) || covers(s.left, CROWD_LEN, r + s.dy))) {
    s.dx = 1;
    s.dy = rand(s) < 0.5 ? -1 : 1;
    nc = c + 1;
    s.returns += 1;
    s.score += 1;
  } else if (s.dx > 0 && nc === n - 2 && (covers(s.right, HOUSE_LEN, r) || covers(s.right, HOUSE_LEN, r + s.dy))) {
    s.dx = -1;
    nc = c - 1;
  }
  let nr = r + s.dy;
  if (nr < 0 || nr > n - 1) {
    s.dy = -s.dy;
    nr = r + s.dy;
  }
  s.ball = [nc, nr];
  if (nc <= 0) {
    s.over = true;
    s.end = 'loss';
  } else if (nc >= n - 1) {
    s.points += 1;
    s.score += 3;
    serve(s);
  }
  return s;
}

/** The board records the TV reads for this game. */
export function pack(s) {
  return [
    `TGRID\t${s.n}`,
    `TPONG\t${s.n}\t${s.left}\t${CROWD_LEN}\t${s.right}\t${s.ball[0]}\t${s.ball[1]}`,
  ];
}
