// Race game: guests join in the lobby, pick a runner while the odds board shows, then watch the race.
// Phases: "lobby" (lobbyMin minutes) → "bets" (betSec) → "race" (starts 1 s later, lasts raceSec) → "results"
// (kept until the host ends the game, so the winners' codes stay on the booth). The odds are fixed when the
// game starts; the finishing order is drawn when the race starts, weighted by the odds, from the crypto
// source. Guests who picked the winner get a five-digit code, shown only on their phone and in the booth.
import { ok, fail, readInt, readText, setPhase, randInt, randUnit, weightedIndex, newCode, player, kick, isObj, isText, isNum, arrayOf, mapOf, intIn, soundFields } from './framework.js';

export const LANE_COLORS = ['#E11D48', '#2563EB', '#EAB308', '#16A34A', '#7C3AED', '#EA580C', '#DB2777', '#0D9488'];
const NAMES = ['Thunder', 'Lightning', 'Blaze', 'Comet', 'Shadow', 'Rocket', 'Storm', 'Dash'];
const ODDS = [1, 2, 3, 4, 5, 6, 8, 10]; // n to 1
const LEAD_MS = 1000; // the race starts this long after betting closes, so the TV sees the start

const oddsText = (n) => (n === 1 ? 'Evens' : `${n}/1`);

function winnerLane(g) {
  return g.s.order ? g.s.order[0] : 0;
}

function betCount(g, lane) {
  return g.roster.filter((p) => g.s.bets[p.voter] === lane).length;
}

/** The finishing order (lanes, winner first): weighted draws without replacement, weight 1/(odds+1). */
function drawOrder(runners) {
  const left = runners.slice();
  const order = [];
  while (left.length) {
    const i = weightedIndex(left.map((r) => 1 / (r.odds + 1)));
    order.push(left[i].lane);
    left.splice(i, 1);
  }
  return order;
}

export default {
  kind: 'horserace',
  title: 'Race Game',
  phases: ['lobby', 'bets', 'race', 'results'],
  lobbyPhase: 'lobby',
  joinPhases: ['lobby', 'bets'],
  guestParts: ['bets'], // g.s.bets: one pick per guest; a guest's action touches only its own

  readStart(body) {
    const horses = readInt(body, 'horses', 4, 8, 6);
    const faces = Array.isArray(body.emojis) ? body.emojis : [];
    const emojis = [];
    for (let i = 0; i < horses; i += 1) emojis.push(readText(faces, i, 16) || '🐎');
    return {
      cfg: {
        prize: readText(body, 'prize', 60),
        lobbyMin: readInt(body, 'lobbyMin', 1, 10, 2),
        betSec: readInt(body, 'betSec', 15, 90, 45),
        raceSec: readInt(body, 'raceSec', 10, 120, 16),
        horses,
        emojis,
      },
    };
  },

  begin(g, e) {
    const runners = [];
    for (let i = 0; i < g.cfg.horses; i += 1) {
      runners.push({ lane: i + 1, name: NAMES[i], color: LANE_COLORS[i], odds: ODDS[randInt(ODDS.length)], seed: Math.floor(randUnit() * 6283), face: g.cfg.emojis[i] });
    }
    g.s = { runners, bets: {}, order: null, raceStart: 0, winCodes: {}, confirmed: {} };
    setPhase(g, 'lobby', e.now, g.cfg.lobbyMin * 60_000);
  },

  onDeadline(g, at, e) {
    if (g.phase === 'lobby') {
      setPhase(g, 'bets', at, g.cfg.betSec * 1000);
      e.chat('Race: pick your runner');
    } else if (g.phase === 'bets') {
      g.s.order = drawOrder(g.s.runners);
      g.s.raceStart = at + LEAD_MS;
      const win = winnerLane(g);
      for (const p of g.roster) if (g.s.bets[p.voter] === win) g.s.winCodes[p.voter] = newCode(g);
      setPhase(g, 'race', at, LEAD_MS + g.cfg.raceSec * 1000);
      e.chat('Race starts');
    } else if (g.phase === 'race') {
      setPhase(g, 'results', at);
      const w = g.s.runners[winnerLane(g) - 1];
      e.chat(`Race won by ${w.name}`);
    }
  },

  onResume(g, shift) {
    if (g.phase === 'race') g.s.raceStart += shift;
  },

  actions: {
    'remove-runner'(g, body) {
      const voter = typeof body.voter === 'string' ? body.voter : '';
      if (!kick(g, voter)) return fail('That guest is not in this race.');
      delete g.s.bets[voter];
      delete g.s.winCodes[voter];
      delete g.s.confirmed[voter];
      return ok();
    },
    'confirm-winner'(g, body) {
      const voter = typeof body.voter === 'string' ? body.voter : '';
      if (g.phase !== 'results' || !g.s.winCodes[voter] || !player(g, voter)) return fail('That guest did not win.');
      g.s.confirmed[voter] = true;
      return ok();
    },
  },

  guestActions: {
    bet(g, voter, body) {
      if (g.phase !== 'bets') return fail(g.phase === 'lobby' ? 'Betting opens after the lobby.' : 'Betting is closed.', 409);
      if (!player(g, voter)) return fail('Join the race first.', 403);
      const lane = typeof body.horse === 'string' && /^\d{1,2}$/.test(body.horse) ? Number(body.horse) : body.horse;
      if (!Number.isInteger(lane) || lane < 1 || lane > g.s.runners.length) return fail('Pick one of the runners.');
      g.s.bets[voter] = lane;
      return ok({ horse: lane });
    },
  },

  stateKeys(g) {
    const results = g.phase === 'results';
    const win = winnerLane(g);
    const runners = g.roster.map((p) => {
      const horse = g.s.bets[p.voter] ?? 0;
      const won = results && horse > 0 && horse === win;
      return { voter: p.voter, name: p.name || 'Guest', code: won ? g.s.winCodes[p.voter] ?? '' : '', bet: horse > 0, win: won, confirmed: !!g.s.confirmed[p.voter], horse };
    });
    const picked = runners.filter((r) => r.bet).length;
    let status = `Race · lobby · ${g.roster.length} joined`;
    if (g.phase === 'bets') status = `Race · bets · ${picked} of ${g.roster.length} picked`;
    else if (g.phase === 'race') status = 'Race · running';
    else if (results) status = `Race · lane ${win} won · ${runners.filter((r) => r.win).length} winning`;
    return {
      game: {
        runners, prize: g.cfg.prize, winner: results ? win : 0,
        horses: g.s.runners.map((r) => ({ lane: r.lane, name: r.name, face: r.face, odds: oddsText(r.odds), bets: betCount(g, r.lane) })),
      },
      status,
    };
  },

  display(g, e) {
    const order = g.s.order;
    const rows = g.s.runners.map((r) => {
      const pos = order ? order.indexOf(r.lane) : r.lane - 1;
      return ['HORSE', r.lane, r.name, r.color, oddsText(r.odds), Math.max(0, pos), r.seed, r.face, betCount(g, r.lane)];
    });
    if (g.phase === 'race' || g.phase === 'results') rows.push(['RACE', e.wallAt(g.s.raceStart), g.cfg.raceSec * 1000, g.phase]);
    return { headline: g.cfg.prize, sub: '', records: rows, remain: g.phase === 'lobby' || g.phase === 'bets' };
  },

  guestView(g, voter, e) {
    const results = g.phase === 'results';
    const mine = g.s.bets[voter] ?? 0;
    const won = results && mine > 0 && mine === winnerLane(g);
    return {
      prize: g.cfg.prize,
      runners: g.s.runners.map((r) => ({ lane: r.lane, name: r.name, face: r.face, color: r.color, odds: oddsText(r.odds), bets: betCount(g, r.lane) })),
      horse: mine,
      raceStart: g.phase === 'race' ? e.wallAt(g.s.raceStart) : 0,
      raceMs: g.cfg.raceSec * 1000,
      order: results ? g.s.order : null,
      winner: results ? winnerLane(g) : 0,
      won,
      code: won ? g.s.winCodes[voter] ?? '' : '',
      confirmed: won && !!g.s.confirmed[voter],
    };
  },

  restore(g, log) {
    if (isObj(g.s?.bets)) {
      for (const [voter, lane] of Object.entries(g.s.bets)) {
        if (!Number.isInteger(lane)) { delete g.s.bets[voter]; log?.('games: a damaged bet of the saved race dropped'); }
      }
    }
    soundFields(g.cfg, [['prize', isText, ''], ['lobbyMin', intIn(1, 10), 2], ['betSec', intIn(15, 90), 45], ['raceSec', intIn(10, 120), 16]], log, 'race');
    const runners = g.s?.runners;
    const lanes = Array.isArray(runners) ? runners.map((_, i) => i + 1) : [];
    // the finish order names every runner once (a race that has not run has none)
    const order = g.s?.order === null ? !['race', 'results'].includes(g.phase)
      : Array.isArray(g.s?.order) && g.s.order.length === lanes.length && lanes.every((l) => g.s.order.includes(l));
    if (!order) log?.('games: the saved race has a damaged finish order');
    return arrayOf(runners, (r, i) => isObj(r) && r.lane === i + 1 && isText(r.name) && isNum(r.odds) && isText(r.color) && isNum(r.seed) && isText(r.face)) && runners.length >= 4
      && order && isNum(g.s.raceStart) && mapOf(g.s.bets, Number.isInteger) && mapOf(g.s.winCodes, isText) && isObj(g.s.confirmed);
  },
};
