// Breakout: a wall of bricks in rows 1 to 3 (the top row of bricks takes two hits), a three-cell paddle on
// the last row and a ball moving one cell across and one cell up or down per step. Left and right votes
// move the paddle one cell; any other vote, or none, leaves it standing. Every brick hit scores 1 point.
// The ball bounces off the side walls, the top and the bricks, and leaves the paddle to the left when it
// lands on the paddle's left cell, to the right on its right cell, and straight on from the middle. The
// round is lost when the ball reaches the last row beside the paddle; it ends with the wall down when the
// last brick breaks. The ball never enters a brick or leaves the board. Pure: step() returns a new state.
import { rand } from './rng.js';
import { boardSize, clamp } from './board.js';

export const mode = 'break';
export const title = 'Breakout';
export const hint = 'Left and right move the paddle. Clear the bricks.';
export const dirs = ['left', 'right'];
export const stepMs = 400;

export const PADDLE_LEN = 3;
const BRICK_ROWS = [[1, 2], [2, 1], [3, 1]];   // [row, hits]

/** opts: {size} (board cells a side, 9..24, default 12). */
export function create(seed, opts = {}) {
  const n = boardSize(opts.size);
  const s = {
    mode, n, rng: seed >>> 0, pad: Math.floor((n - PADDLE_LEN) / 2), ball: [0, n - 2], dx: 1, dy: -1,
    bricks: [], score: 0, steps: 0, over: false, end: '',
  };
  for (const [row, hits] of BRICK_ROWS) for (let c = 0; c < n; c++) s.bricks.push([c, row, hits]);
  s.ball[0] = s.pad + 1;
  s.dx = rand(s) < 0.5 ? -1 : 1;
  return s;
}

/** One step with the crowd's direction ('left', 'right', anything else = stand). */
export function step(state, dir) {
  if (state.over) return state;
  const s = { ...state, ball: [...state.ball], bricks: state.bricks.map((b) => [...b]), steps: state.steps + 1 };
  const n = s.n;
  if (dir === 'left') s.pad = Math.max(0, s.pad - 1);
  if (dir === 'right') s.pad = Math.min(n - PADDLE_LEN, s.pad + 1);

  const [c, r] = s.ball;
  const inside = (col, row) => col >= 0 && col < n && row >= 0;
  if (c + s.dx < 0 || c + s.dx > n - 1) s.dx = -s.dx;
  if (r + s.dy < 0) s.dy = 1;
  if (hit(s, c, r + s.dy)) s.dy = -s.dy;
  if (hit(s, c + s.dx, r)) s.dx = -s.dx;
  else if (hit(s, c + s.dx, r + s.dy)) s.dy = -s.dy;
  let nc = c + s.dx;
  let nr = r + s.dy;
  // A flip can still point into a wall or a brick in a corner: the ball then waits a step in place.
  if (!inside(nc, nr) || brickAt(s, nc, nr) >= 0) {
    nc = c;
    nr = r;
  }
  if (s.dy > 0 && nr === n - 1) {
    if (nc >= s.pad && nc < s.pad + PADDLE_LEN) {
      const at = nc - s.pad;
      s.dx = at === 0 ? -1 : at === PADDLE_LEN - 1 ? 1 : s.dx;
      s.dy = -1;
      nr = r;
      nc = clamp(nc, 0, n - 1);
    } else {
      s.over = true;
      s.end = 'loss';
    }
  }
  s.ball = [nc, nr];
  if (!s.over && s.bricks.length === 0) {
    s.over = true;
    s.end = 'cleared';
  }
  return s;
}

function brickAt(s, col, row) {
  return s.bricks.findIndex(([bc, br]) => bc === col && br === row);
}

/** Hits the brick at (col, row) if there is one: one point, and the brick breaks at its last hit. */
function hit(s, col, row) {
  const i = brickAt(s, col, row);
  if (i < 0) return false;
  s.score += 1;
  s.bricks[i][2] -= 1;
  if (s.bricks[i][2] <= 0) s.bricks.splice(i, 1);
  return true;
}

/** The board records the TV reads for this game. */
export function pack(s) {
  const wallDown = s.end === 'cleared' ? 1 : 0;
  return [
    `TGRID\t${s.n}`,
    `TBRICK\t${s.bricks.map(([c, r, h]) => `${c},${r},${h}`).join(';')}`,
    `TBREAK\t${s.n}\t${s.pad}\t${PADDLE_LEN}\t${s.ball[0]}\t${s.ball[1]}\t${wallDown}`,
  ];
}
