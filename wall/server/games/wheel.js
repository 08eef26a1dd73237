// Prize wheel: the DJ types the wedges and spins; guests watch the TV. The winner is chosen on the server
// (uniformly, from the crypto source) and the spin is built to land on it: each spin starts from the previous
// end angle, turns 4..8 whole times plus the way to a point inside the winner's wedge (never near its edges),
// and lasts the action's spinMs. Phases: "ready" → spin → "spinning" → "results" → spin → …
import { ok, fail, readInt, readText, setPhase, randInt, randUnit, isObj, isText, isNum, arrayOf, intIn, soundFields } from './framework.js';

const MAX_WEDGES = 12;
const WEDGE_MAX = 40;
const POINTER = 270; // screen degrees: 0 = right, clockwise, 270 = up

const mod360 = (x) => ((x % 360) + 360) % 360;
const round2 = (x) => Math.round(x * 100) / 100;

/** The wedge under the pointer for a wheel turned to rho degrees (n wedges). */
export function wedgeAt(rho, n) {
  const a = 360 / n;
  return Math.floor(mod360(POINTER - rho) / a) % n;
}

/**
 * The booth's wedge texts, each trimmed and joined with "," (blanks left out). A joining comma is never
 * followed by a blank (the next text was trimmed), so a comma with a blank after it is the DJ's own:
 * "Fish, chips,Pint" is the two wedges "Fish, chips" and "Pint".
 */
export function splitWedges(text) {
  return text.split(/,(?!\s)/).filter((w) => /[^\s,]/.test(w)); // a piece of blanks and commas is no wedge
}

export default {
  kind: 'wheel',
  title: 'Prize Wheel',
  phases: ['ready', 'spinning', 'results'],

  readStart(body) {
    const raw = typeof body.wedges === 'string' ? splitWedges(body.wedges) : Array.isArray(body.wedges) ? body.wedges : [];
    const wedges = raw.map((w) => readText({ w }, 'w', WEDGE_MAX)).filter(Boolean).slice(0, MAX_WEDGES);
    if (!wedges.length) return { error: 'Type at least one prize on the wheel.' };
    return { cfg: { wedges, spinMs: readInt(body, 'spinMs', 3000, 20000, 8000) } };
  },

  begin(g, e) {
    g.s = { angle: 0, spin: null, prize: '', results: [] };
    setPhase(g, 'ready', e.now);
  },

  onDeadline(g, at, e) {
    if (g.phase !== 'spinning') return;
    const label = g.cfg.wedges[g.s.spin.winner];
    g.s.prize = label;
    g.s.results.push(label);
    setPhase(g, 'results', at);
    e.chat(`Prize wheel: ${label}`);
  },

  actions: {
    spin(g, body, e) {
      if (g.paused) return fail('The game is paused. Resume it first.', 409);
      if (g.phase === 'spinning') return fail('The wheel is spinning.', 409);
      const len = readInt(body, 'spinMs', 3000, 20000, g.cfg.spinMs);
      const n = g.cfg.wedges.length;
      const a = 360 / n;
      const winner = randInt(n);
      const u = 0.15 + 0.7 * randUnit();
      const start = g.s.angle;
      const target = mod360(POINTER - (winner + u) * a);
      const end = round2(start + 360 * (4 + randInt(5)) + mod360(target - start));
      g.s.spin = { start, end, startMs: e.now, len, winner };
      g.s.angle = round2(mod360(end));
      g.s.prize = '';
      setPhase(g, 'spinning', e.now, len);
      return ok();
    },
  },

  onResume(g, shift) {
    if (g.phase === 'spinning' && g.s.spin) g.s.spin.startMs += shift;
  },

  stateKeys(g) {
    let status = 'Prize wheel · ready to spin';
    if (g.phase === 'spinning') status = 'Prize wheel · spinning';
    else if (g.phase === 'results') status = `Prize wheel · ${g.s.results.length} spun`;
    return { game: { wheelPrize: g.phase === 'results' ? g.s.prize : '', wedges: g.cfg.wedges, results: g.s.results }, status };
  },

  display(g, e) {
    const rows = g.cfg.wedges.map((w) => ['WEDGE', w]);
    const sp = g.s.spin;
    if (sp) rows.push(['SPIN', sp.start, sp.end, e.wallAt(sp.startMs), sp.len, sp.winner]);
    return { headline: g.phase === 'results' ? g.s.prize : '', sub: '', records: rows, players: 0 };
  },

  guestView(g) {
    return { wedges: g.cfg.wedges, spinning: g.phase === 'spinning', prize: g.phase === 'results' ? g.s.prize : '' };
  },

  restore(g, log) {
    soundFields(g.cfg, [['spinMs', intIn(3000, 20000), 8000]], log, 'wheel');
    return arrayOf(g.cfg.wedges, isText) && g.cfg.wedges.length > 0 && arrayOf(g.s.results, isText) && isNum(g.s.angle)
      && (g.s.spin === null || (isObj(g.s.spin) && Number.isInteger(g.s.spin.winner) && g.s.spin.winner < g.cfg.wedges.length));
  },
};
