// Raffle: paper tickets in the room, by colour and number range; the host draws winners one by one.
// Phases: "ready" (waiting view) → next → "draw" (the bar runs raffleSec) → "show" → next → "draw" … With
// slips, each colour range is cut into slips of raffleSlip consecutive numbers and a draw picks a slip.
// Draws never repeat; when nothing is left the raffle is finished and `next` is refused.
import { ok, fail, readInt, readFlag, readText, readColor, setPhase, remainMs, randInt, isObj, isText, arrayOf, intIn, isFlag, soundFields } from './framework.js';

export const PALETTE = {
  '#E11D48': 'Red', '#2563EB': 'Blue', '#EAB308': 'Gold', '#FACC15': 'Yellow', '#16A34A': 'Green', '#7C3AED': 'Purple',
  '#EA580C': 'Orange', '#DB2777': 'Pink', '#0D9488': 'Teal', '#F8FAFC': 'White', '#1E3A8A': 'Navy', '#92400E': 'Brown',
};

const num = (v) => (typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN);

/** The draw units of one ticket: numbers, or slips of `slip` numbers. */
function units(t, cfg) {
  const n = t.to - t.from + 1;
  return cfg.slips ? Math.ceil(n / cfg.slip) : n;
}

/** Unit i of ticket t as {number (text), from, to}. */
function unitOf(t, i, cfg) {
  if (!cfg.slips) return { number: String(t.from + i) };
  const from = t.from + i * cfg.slip;
  const to = Math.min(t.to, from + cfg.slip - 1);
  return { number: from === to ? String(from) : `${from}-${to}` };
}

function totalUnits(cfg) {
  return cfg.tickets.reduce((s, t) => s + units(t, cfg), 0);
}

/** A drawn entry as shown: {number, color, name, label}. */
function shown(cfg, d) {
  const t = cfg.tickets[d.t];
  const { number } = unitOf(t, d.i, cfg);
  return { number, color: t.color, name: t.name };
}

function revealed(g) {
  // the draw in progress stays hidden until its bar ends
  return g.phase === 'draw' ? g.s.drawn.slice(0, -1) : g.s.drawn;
}

export default {
  kind: 'raffle',
  title: 'Raffle',
  phases: ['ready', 'draw', 'show'],

  readStart(body) {
    const list = body.tickets;
    if (!Array.isArray(list) || list.length < 1) return { error: 'Add at least one ticket.' };
    if (list.length > 6) return { error: 'Use at most six tickets.' };
    const tickets = [];
    for (const t of list) {
      if (t === null || typeof t !== 'object') return { error: 'Each ticket needs a colour and numbers from 1 to 999.' };
      const a = num(t.from);
      const b = num(t.to);
      if (!Number.isFinite(a) || !Number.isFinite(b)) return { error: 'Each ticket needs numbers from 1 to 999.' };
      const lo = Math.min(999, Math.max(1, Math.round(Math.min(a, b))));
      const hi = Math.min(999, Math.max(1, Math.round(Math.max(a, b))));
      const color = readColor(t.color, '#EAB308');
      const name = readText(t, 'name', 16) || PALETTE[color] || 'Ticket';
      tickets.push({ name, color, from: lo, to: hi });
    }
    for (let i = 0; i < tickets.length; i += 1) {
      for (let j = i + 1; j < tickets.length; j += 1) {
        const x = tickets[i];
        const y = tickets[j];
        if (x.color === y.color && x.from <= y.to && y.from <= x.to) return { error: 'Two tickets of one colour share numbers.' };
      }
    }
    return {
      cfg: {
        tickets,
        sec: readInt(body, 'raffleSec', 1, 30, 1),
        slips: readFlag(body, 'raffleSlips', false),
        slip: readInt(body, 'raffleSlip', 2, 20, 5),
        showCalled: readFlag(body, 'raffleShowCalled', true),
        showLeft: readFlag(body, 'raffleShowLeft', true),
        prize: readText(body, 'prize', 60),
      },
    };
  },

  begin(g, e) {
    g.s = { drawn: [], finished: false };
    setPhase(g, 'ready', e.now);
  },

  onDeadline(g, at, e) {
    if (g.phase !== 'draw') return;
    setPhase(g, 'show', at);
    const d = shown(g.cfg, g.s.drawn.at(-1));
    e.chat(`Raffle: ${d.name} ${d.number}`);
  },

  actions: {
    next(g, body, e) {
      if (g.phase === 'draw') return fail('A draw is running.', 409);
      const left = totalUnits(g.cfg) - g.s.drawn.length;
      if (g.s.finished || left <= 0) return fail(g.cfg.slips ? 'No slips left.' : 'No tickets left.', 409);
      // a uniform pick among the units not drawn yet
      const taken = new Set(g.s.drawn.map((d) => `${d.t}:${d.i}`));
      let r = randInt(left);
      let pick = null;
      for (let t = 0; t < g.cfg.tickets.length && !pick; t += 1) {
        const n = units(g.cfg.tickets[t], g.cfg);
        for (let i = 0; i < n; i += 1) {
          if (taken.has(`${t}:${i}`)) continue;
          if (r === 0) { pick = { t, i }; break; }
          r -= 1;
        }
      }
      g.s.drawn.push(pick);
      g.s.finished = left - 1 <= 0;
      setPhase(g, 'draw', e.now, g.cfg.sec * 1000);
      return ok();
    },
    'raffle-tally'(g, body) {
      g.cfg.showCalled = readFlag(body, 'showCalled', g.cfg.showCalled);
      g.cfg.showLeft = readFlag(body, 'showLeft', g.cfg.showLeft);
      return ok();
    },
  },

  stateKeys(g) {
    const cfg = g.cfg;
    const seen = revealed(g).map((d) => shown(cfg, d));
    const left = totalUnits(cfg) - seen.length;
    const word = cfg.slips ? 'slips' : 'tickets';
    let status = `Raffle · ${seen.length} called · ${left} left`;
    if (g.phase === 'draw') status = 'Raffle · drawing';
    else if (g.s.finished) status = `Raffle · all ${word} called`;
    return {
      game: { finished: g.s.finished && g.phase !== 'draw', slips: cfg.slips, prize: cfg.prize, called: seen.length, left, drawn: seen },
      status,
    };
  },

  display(g, e) {
    const cfg = g.cfg;
    const seen = revealed(g).map((d) => shown(cfg, d));
    const left = totalUnits(cfg) - seen.length;
    const rows = [
      ['RAFFLE', g.phase, cfg.slips ? '1' : '0'],
      ['COUNTS', cfg.showCalled ? '1' : '0', cfg.showLeft ? '1' : '0', seen.length, left],
      ['HOST'],
    ];
    if (g.phase === 'draw') {
      const total = g.phaseMs;
      rows.push(g.paused ? ['CLOCK', 'hold', remainMs(g, e.now), total] : ['CLOCK', e.wallAt(g.deadline), total]);
    }
    if (g.phase === 'show' && seen.length) {
      const w = seen.at(-1);
      rows.push(['TICKET', w.number, w.color, `${w.name} ${w.number}`]);
    }
    for (const d of seen) rows.push(['CALLED', d.number, d.color, d.name]);
    return { headline: cfg.prize, sub: '', records: rows, remain: false, players: 0 };
  },

  guestView(g) {
    const cfg = g.cfg;
    const seen = revealed(g).map((d) => shown(cfg, d));
    return {
      slips: cfg.slips, prize: cfg.prize, drawing: g.phase === 'draw', finished: g.s.finished && g.phase !== 'draw',
      winner: g.phase === 'show' ? seen.at(-1) ?? null : null,
      drawn: seen, left: totalUnits(cfg) - seen.length,
    };
  },

  restore(g, log) {
    soundFields(g.cfg, [['sec', intIn(1, 30), 1], ['slips', isFlag, false], ['slip', intIn(2, 20), 5], ['showCalled', isFlag, true],
      ['showLeft', isFlag, true], ['prize', isText, '']], log, 'raffle');
    const ticket = (t) => isObj(t) && intIn(1, 999)(t.from) && intIn(t.from, 999)(t.to) && isText(t.color) && isText(t.name);
    return arrayOf(g.cfg.tickets, ticket) && arrayOf(g.s.drawn, (d) => isObj(d) && Number.isInteger(d.t) && Number.isInteger(d.i) && d.t < g.cfg.tickets.length)
      && arrayOf(g.cfg.tickets, isObj) && g.cfg.tickets.length > 0;
  },
};
