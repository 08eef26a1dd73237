// Open the Box: one player, chosen by a five-digit code typed on a phone, keeps a box of their own while
// the other boxes are opened one by one, with an offer from the DJ after every `offerEvery` opens.
//
// Steps (g.phase; the TV's BOXPHASE and the booth's game.box.phase):
//   "join" (code on the booth) → right code → "choose" (player picks their box) → "ready" → box-continue →
//   "play" (pickSec to pick; at time-out a random box) → "opening" (the TV's open window) →
//     "play" again, or "dealwait" after every offerEvery opens, or "swap" when one other box is left;
//   "dealwait" → box-offer → "offer" (offerSec) → accept → "taken" (boxWait) → "theirbox" → "results";
//                                               → reject or time-out → "play";
//   "swap" → swap or keep (time-out keeps) → "swapwait" (boxWait) → "final" (both last boxes open at one
//   moment) → "results", kept until the host ends the game.
import {
  ok, fail, failKeep, readInt, readText, setPhase, randInt, shuffle, newCode, sameCode, join, player,
  isObj, isText, isNum, arrayOf, intIn, soundFields,
} from './framework.js';
import { newGate, soundGate, gateRefusal, gateMiss, gateHolds, holdNote } from './code-gate.js';

const PRIZE_MAX = 24;
const CLOCK_STEPS = ['play', 'offer', 'opening', 'swap', 'swapwait'];
const PLAYER_CLOCKS = ['play', 'offer', 'swap']; // the player's own timed choices: pick, offer, swap or keep

/** The TV's animation times: lid t1, prize stay t2, and the window a box's prize card flies (W). */
export function timing(cfg) {
  const t1 = Math.max(200, cfg.openSec * 1000);
  const t2 = Math.max(200, cfg.popSec * 1000);
  const d = Math.min(0.7 * t1, 1400);
  return { t1, t2, w: Math.round(Math.max(d + 1800 + 1800 + 1400, t1 + t2)) };
}

const label = (g, box) => g.cfg.prizes[box.prize];
// the player acts only while still in the game (the host may have taken them out)
const isPlayer = (g, voter) => !!voter && voter === g.s.player && !g.kicked.includes(voter);
const closedOthers = (g) => g.s.boxes.filter((b) => !b.open && b.n !== g.s.mine);
const boxN = (g, n) => g.s.boxes.find((b) => b.n === n);
const side = (g, prize) => (prize < Math.ceil(g.cfg.prizes.length / 2) ? '0' : '1');

function openBox(g, box, at) {
  box.open = true;
  box.openedAt = at;
  g.s.struck[box.prize] = at;
}

function toPlay(g, at) {
  setPhase(g, 'play', at, g.cfg.pickSec * 1000);
}

function afterOpen(g, at) {
  if (closedOthers(g).length <= 1) setPhase(g, 'swap', at, g.cfg.pickSec * 1000);
  else if (g.s.opens % g.cfg.offerEvery === 0) setPhase(g, 'dealwait', at);
  else toPlay(g, at);
}

function open(g, box, at) {
  openBox(g, box, at);
  g.s.opens += 1;
  setPhase(g, 'opening', at, timing(g.cfg).w);
}

function name(g) {
  return player(g, g.s.player)?.name ?? g.s.playerName;
}

function boxList(g, showPrizes) {
  return g.s.boxes.map((b) => ({ n: b.n, open: b.open, mine: b.n === g.s.mine, prize: showPrizes || b.open ? label(g, b) : '' }));
}

export default {
  kind: 'boxes',
  title: 'Open the Box',
  phases: ['join', 'choose', 'play', 'opening', 'offer', 'dealwait', 'taken', 'swap', 'swapwait', 'theirbox', 'final', 'ready', 'results'],

  readStart(body) {
    const count = readInt(body, 'boxCount', -1e9, 20, 8);
    const n = count <= 0 ? 8 : Math.max(4, count);
    const list = Array.isArray(body.prizes) ? body.prizes : [];
    if (list.length < n) return { error: 'Type a prize for every box.' };
    const prizes = list.slice(0, n).map((p, i) => readText({ p }, 'p', PRIZE_MAX) || `£${10 * (i + 1)}`);
    return {
      cfg: {
        prizes,
        offerEvery: readInt(body, 'offerEvery', 1, 10, 3),
        pickSec: readInt(body, 'pickSec', 5, 45, 15),
        openSec: readInt(body, 'openSec', 1, 6, 2),
        popSec: readInt(body, 'popSec', 1, 6, 2),
        offerSec: readInt(body, 'offerSec', 5, 45, 15),
        boxWait: readInt(body, 'boxWait', 3, 30, 8),
      },
    };
  },

  begin(g, e) {
    const order = shuffle(g.cfg.prizes.map((_, i) => i));
    g.s = {
      code: newCode(g), gate: newGate(), player: '', playerName: '', mine: 0, opens: 0,
      boxes: order.map((prize, i) => ({ n: i + 1, prize, open: false, openedAt: 0 })),
      struck: g.cfg.prizes.map(() => 0),
      offer: '', won: '', their: '', decisions: [],
    };
    setPhase(g, 'join', e.now);
  },

  onDeadline(g, at, e) {
    const w = timing(g.cfg).w;
    switch (g.phase) {
      case 'play': { // time-out: a random box opens
        const left = closedOthers(g);
        open(g, left[randInt(left.length)], at);
        break;
      }
      case 'opening':
        afterOpen(g, at);
        break;
      case 'offer':
        g.s.decisions.push({ what: 'timeout', at });
        toPlay(g, at);
        break;
      case 'taken': {
        const mine = boxN(g, g.s.mine);
        openBox(g, mine, at);
        g.s.their = label(g, mine);
        setPhase(g, 'theirbox', at, w);
        break;
      }
      case 'swap':
        g.s.decisions.push({ what: 'keep', at });
        setPhase(g, 'swapwait', at, g.cfg.boxWait * 1000);
        break;
      case 'swapwait': { // both last boxes open at the same moment
        const mine = boxN(g, g.s.mine);
        for (const b of closedOthers(g)) openBox(g, b, at);
        openBox(g, mine, at);
        g.s.their = label(g, mine);
        g.s.won = g.s.their;
        setPhase(g, 'final', at, w);
        e.chat(`Open the Box: ${name(g)} won ${g.s.won}`);
        break;
      }
      case 'theirbox':
      case 'final':
        setPhase(g, 'results', at);
        break;
      default:
        break;
    }
  },

  actions: {
    'box-continue'(g, body, e) {
      if (g.phase !== 'ready') return fail('The player has not picked their box yet.', 409);
      toPlay(g, e.now);
      return ok();
    },
    'box-open'(g, body, e) {
      if (g.phase !== 'play') return fail('Boxes open only while the player picks.', 409);
      const box = boxN(g, readInt(body, 'n', 0, 99, 0));
      if (!box || box.open || box.n === g.s.mine) return fail('That box cannot be opened.');
      open(g, box, e.now);
      return ok();
    },
    'box-offer'(g, body, e) {
      if (g.phase !== 'dealwait') return fail('No offer is due now.', 409);
      const offer = readText(body, 'offer', PRIZE_MAX);
      if (!offer) return fail('Type an offer.');
      g.s.offer = offer;
      setPhase(g, 'offer', e.now, g.cfg.offerSec * 1000);
      return ok();
    },
  },

  guestActions: {
    code(g, voter, body, e) {
      if (g.phase !== 'join') return fail('The player is already chosen.', 409);
      const refusal = gateRefusal(g.s.gate, voter, e.addr, e.now);
      if (refusal) return fail(refusal, 429);
      const typed = String(body.code ?? '').replace(/\s+/g, '');
      if (!/^\d{5}$/.test(typed) || !sameCode(typed, g.s.code)) {
        gateMiss(g.s.gate, voter, e.addr, e.now);
        return failKeep('That code is not right.', 403);
      }
      const r = join(g, voter, readText(body, 'name', 28) || e.guestName(voter), e.now);
      if (r.error) return fail(r.error, 403);
      g.s.player = voter;
      g.s.playerName = r.player.name;
      setPhase(g, 'choose', e.now);
      e.chat(`Open the Box: ${r.player.name} is playing`);
      return ok();
    },
    pick(g, voter, body, e) {
      if (!isPlayer(g, voter)) return fail('Only the player can pick a box.', 403);
      const box = boxN(g, readInt(body, 'n', 0, 99, 0));
      if (g.phase === 'choose') {
        if (!box) return fail('Pick one of the boxes.');
        g.s.mine = box.n;
        setPhase(g, 'ready', e.now);
        return ok();
      }
      if (g.phase !== 'play') return fail('Wait for your turn to pick.', 409);
      if (!box || box.open || box.n === g.s.mine) return fail('Pick a closed box that is not yours.');
      open(g, box, e.now);
      return ok();
    },
    accept(g, voter, body, e) {
      if (!isPlayer(g, voter)) return fail('Only the player can take the deal.', 403);
      if (g.phase !== 'offer') return fail('There is no offer now.', 409);
      g.s.won = g.s.offer;
      g.s.decisions.push({ what: 'deal', at: e.now });
      setPhase(g, 'taken', e.now, g.cfg.boxWait * 1000);
      e.chat(`Open the Box: ${name(g)} took the deal, ${g.s.won}`);
      return ok();
    },
    reject(g, voter, body, e) {
      if (!isPlayer(g, voter)) return fail('Only the player can answer the offer.', 403);
      if (g.phase !== 'offer') return fail('There is no offer now.', 409);
      g.s.decisions.push({ what: 'nodeal', at: e.now });
      toPlay(g, e.now);
      return ok();
    },
    swap(g, voter, body, e) {
      if (!isPlayer(g, voter)) return fail('Only the player can swap.', 403);
      if (g.phase !== 'swap') return fail('There is nothing to swap now.', 409);
      const [other] = closedOthers(g);
      g.s.mine = other.n;
      g.s.decisions.push({ what: 'swap', at: e.now });
      setPhase(g, 'swapwait', e.now, g.cfg.boxWait * 1000);
      return ok();
    },
    keep(g, voter, body, e) {
      if (!isPlayer(g, voter)) return fail('Only the player can keep the box.', 403);
      if (g.phase !== 'swap') return fail('There is nothing to keep now.', 409);
      g.s.decisions.push({ what: 'keep', at: e.now });
      setPhase(g, 'swapwait', e.now, g.cfg.boxWait * 1000);
      return ok();
    },
  },

  stateKeys(g, e) {
    const box = { phase: g.phase, code: g.s.code, player: name(g), boxes: boxList(g, true) };
    const opened = g.s.boxes.filter((b) => b.open).length;
    let status = `Open the Box · ${g.phase}`;
    if (g.phase === 'join') status = 'Open the Box · waiting for the code';
    else if (g.phase === 'results') status = 'Open the Box · finished';
    else if (opened) status = `Open the Box · ${g.phase} · ${opened} of ${g.s.boxes.length} open`;
    if (g.phase === 'join') status += holdNote(g.s.gate, e.now);
    return {
      game: {
        box, code: box.code, player: box.player, boxes: box.boxes, offer: g.s.offer, won: g.s.won, their: g.s.their,
        codeHolds: gateHolds(g.s.gate, e.now),
      },
      status,
    };
  },

  display(g, e) {
    const { t1, t2 } = timing(g.cfg);
    const half = Math.ceil(g.cfg.prizes.length / 2);
    const rows = [
      ['TIMING', t1, t2],
      ['BOXPHASE', g.phase],
    ];
    if (g.deadline && !g.paused && CLOCK_STEPS.includes(g.phase)) rows.push(['CLOCK', e.wallAt(g.deadline), g.phaseMs]);
    for (const b of g.s.boxes) {
      rows.push(['BOX', b.n, b.open ? '1' : '0', b.n === g.s.mine ? '1' : '0', b.open ? label(g, b) : '', e.wallAt(b.openedAt), side(g, b.prize), '']);
    }
    g.cfg.prizes.forEach((p, i) => rows.push(['PRIZE', p, e.wallAt(g.s.struck[i]), i < half ? '0' : '1', i]));
    const who = name(g);
    if (who) rows.push(['PLAYER', who]);
    if (g.phase === 'offer') rows.push(['OFFER', g.s.offer]);
    if (g.s.won) rows.push(['WON', g.s.won]);
    if (g.s.their) rows.push(['THEIR', g.s.their]);
    return { headline: '', sub: '', records: rows, players: who ? 1 : 0, remain: CLOCK_STEPS.includes(g.phase) };
  },

  guestView(g, voter) {
    const me = isPlayer(g, voter);
    return {
      player: name(g),
      isPlayer: me,
      canCode: g.phase === 'join' && !!voter,
      boxes: boxList(g, false),
      timed: PLAYER_CLOCKS.includes(g.phase) && g.deadline > 0, // remainMs counts down the player's choice
      prizes: g.cfg.prizes.map((p, i) => ({ label: p, gone: g.s.struck[i] > 0 })),
      offer: g.phase === 'offer' ? g.s.offer : '',
      won: g.s.won,
      their: g.s.their,
    };
  },

  restore(g, log) {
    const n = g.cfg.prizes?.length;
    soundFields(g.cfg, [['offerEvery', intIn(1, 10), 3], ['pickSec', intIn(5, 45), 15], ['openSec', intIn(1, 6), 2], ['popSec', intIn(1, 6), 2],
      ['offerSec', intIn(5, 45), 15], ['boxWait', intIn(3, 30), 8]], log, 'box game');
    if (!isObj(g.s)) return false;
    g.s.gate = soundGate(g.s.gate);
    soundFields(g.s, [['player', isText, ''], ['playerName', isText, ''], ['offer', isText, ''], ['won', isText, ''], ['their', isText, ''],
      ['mine', intIn(0, n ?? 0), 0], ['opens', intIn(0, n ?? 0), 0]], log, 'box game');
    return arrayOf(g.cfg.prizes, isText) && typeof g.s.code === 'string'
      && Array.isArray(g.s.boxes) && g.s.boxes.length === n && arrayOf(g.s.boxes, (b) => isObj(b) && Number.isInteger(b.n) && Number.isInteger(b.prize) && b.prize >= 0 && b.prize < n && typeof b.open === 'boolean' && isNum(b.openedAt))
      && arrayOf(g.s.struck, isNum) && g.s.struck.length === n && arrayOf(g.s.decisions, isObj);
  },
};
