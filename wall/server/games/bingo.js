// Number bingo: 15, 30, 75 or 90 balls called on the TV, tickets on phones (free, or bought with codes) and
// on paper. Steps: "lobby" (lobbyMin, or until `begin` with hostStart) → "play" (a number every autoSec
// seconds, or on `next` when calling by hand) → "paused" while claims wait (the first claim pauses; calls
// stop) → confirm opens the next prize (line → two lines → full house, among those turned on) → after the
// last prize "housewait" (the winner hold) → "results" (gameDuration) → the game is over, or an event waits
// for its next game. Phone claims are checked against the called numbers before they reach the host.
import { ok, fail, readInt, readFlag, readText, setPhase, OVER, randInt, player, rosterView, arrayOf, isObj, isText, isFlag, intIn, soundFields } from './framework.js';
import { ballCount, dealCards, cardNumbers, cardWins, cardProgress, callLabel, STRIP_SIZE } from './tickets/numbers.js';
import {
  PAPER, STAGE_WORDS, initTickets, ticketCode, giveCards, cardsOf, dealtKeys, redeem, dab, addClaim, claimWaiting,
  claimsView, claimLine, rosterWithTickets, judgeAction, guestClaim, kickByName, readTicketKeys, soundTickets, soundTicketKeys, atLeastOneCard,
} from './bingo-claims.js';
import { callWords } from './bingo-calls.js';
import { holdNote, gateHolds } from './code-gate.js';
import { speak } from './speech.js';
import { writeTicketsPdf, PDF_MAX } from './tickets/pdf.js';

export const WIN_HOLD_MS = 8000;
export const RESULTS_SEC = 20;
const STAGES = ['line', 'twoline', 'house'];
const RECENT = 5;
const EVENT_MAX = 12;
export const CLOSED = 'New registrations are closed until this event is finished';

function readEvent(body) {
  if (body.eventOn !== true || !Array.isArray(body.eventGames) || !body.eventGames.length) return null;
  const games = body.eventGames.slice(0, EVENT_MAX).map((x, i) => ({
    name: readText(x, 'name', 40) || `Game ${i + 1}`,
    singles: readInt(x, 'singles', 0, 20, 0),
    strips: readInt(x, 'strips', 0, 8, 0),
  }));
  return {
    games,
    index: readInt(body, 'eventIndex', -1, EVENT_MAX, 0),
    title: readText(body, 'eventTitle', 40),
    continue: readFlag(body, 'eventContinue', false),
  };
}

const openStage = (g) => g.cfg.stages[g.s.stage] ?? '';
const calledSet = (g) => new Set(g.s.called);
const left = (g) => g.cfg.balls - g.s.called.length;

/** A phone may hold cards: not paper only, and not pay (cards then come from codes). */
const freeCards = (cfg) => !cfg.paperOnly && !cfg.pay;

function deal(g, voter, singles, strips) {
  return giveCards(g, voter, dealCards(g.cfg.balls, singles, strips, dealtKeys(g)));
}

function callNumber(g, at, e) {
  const rest = [];
  const done = calledSet(g);
  for (let n = 1; n <= g.cfg.balls; n += 1) if (!done.has(n)) rest.push(n);
  if (!rest.length) return false;
  const n = rest[randInt(rest.length)];
  g.s.called.push(n);
  g.s.lastAt = at;
  if (g.cfg.callMode !== 'off') {
    speak(callWords(n, g.cfg.callMode, g.cfg.balls === 75 ? callLabel(n, 75)[0] : ''), e.lang);
  }
  if (g.cfg.autoCall) autoClaims(g, at);
  return true;
}

/** Claims filed for guests whose card has the open prize (the host's `autoCall`). */
function autoClaims(g, at) {
  const stage = openStage(g);
  if (!stage) return;
  const called = calledSet(g);
  for (const p of g.roster) {
    if (claimWaiting(g, p.voter) || g.s.outcomes[p.voter]?.kind === stage) continue;
    const card = cardsOf(g, p.voter).find((c) => cardWins(c, stage, called));
    if (card) fileClaim(g, { voter: p.voter, kind: stage, name: p.name, card: card.id, checked: true }, at);
  }
}

function fileClaim(g, claim, at) {
  if (addClaim(g, claim, at)) setPhase(g, 'paused', at);
}

/** Calls run again (after a claim was judged with none left waiting). */
function play(g, at) {
  setPhase(g, 'play', at, g.cfg.autoSec > 0 && left(g) > 0 ? g.cfg.autoSec * 1000 : 0);
}

function afterJudge(g, at, e) {
  if (g.s.claims.length) return; // the next waiting claim is judged first
  const stage = openStage(g);
  if (g.s.wins.some((w) => w.kind === stage)) g.s.stage += 1;
  if (g.s.stage >= g.cfg.stages.length) {
    setPhase(g, 'housewait', at, WIN_HOLD_MS);
    return;
  }
  play(g, at);
}

function prizeOf(cfg, kind) {
  return cfg.prizes[kind] || cfg.prize || '';
}

function eventOf(g, e) {
  return g.cfg.event ? e.shelf.event : null;
}

export default {
  kind: 'bingo',
  title: 'Bingo',
  phases: ['lobby', 'play', 'paused', 'housewait', 'results'],
  lobbyPhase: 'lobby',
  joinPhases: ['lobby', 'play', 'paused'],
  guestParts: ['cards'], // g.s.cards: one entry per guest; a guest's action touches only its own
  unsaved: ['dab'], // a dab is a tap on the phone: shown at once, never saved by itself

  readStart(body, e) {
    const stages = STAGES.filter((k, i) => readInt(body, ['maxLine', 'maxTwoline', 'maxHouse'][i], 0, 1, 0) > 0);
    if (!stages.length) return { error: 'Turn on at least one prize.' };
    const event = readEvent(body);
    if (event && (event.index < 0 || event.index >= event.games.length)) return { error: 'That game is not in this event.' };
    if (event?.continue) {
      const ev = e.shelf.event;
      if (!ev?.waiting) return { error: 'No bingo event is waiting for its next game.' };
      if (event.index !== ev.index + 1) return { error: 'That game is not the next one of this event.' };
    }
    const tickets = readTicketKeys(body, 0);
    const balls = ballCount(body.balls);
    const callMode = ['numbers', 'slang'].includes(body.callMode) ? body.callMode : 'off';
    return {
      cfg: atLeastOneCard({
        balls, stages, ...tickets,
        prize: readText(body, 'prize', 60),
        prizes: { line: readText(body, 'prizeLine', 60), twoline: readText(body, 'prizeTwoline', 60), house: readText(body, 'prizeHouse', 60) },
        lobbyMin: readInt(body, 'lobbyMin', 1, 30, 2),
        hostStart: readFlag(body, 'hostStart', false),
        autoSec: readInt(body, 'autoSec', 0, 20, 5),
        showRecent: readFlag(body, 'showRecent', false),
        strips: balls === 15 ? 0 : tickets.strips,
        callMode,
        event: event ? { index: event.index, title: event.title, name: event.games[event.index].name } : null,
        eventStart: event,
      }),
    };
  },

  begin(g, e) {
    g.s = { called: [], stage: 0, lastAt: 0 };
    initTickets(g.s);
    const ev = g.cfg.eventStart;
    delete g.cfg.eventStart;
    if (ev && !ev.continue) {
      e.shelf.event = { title: ev.title, games: ev.games, index: ev.index, waiting: false, players: [], passes: [] };
    } else if (ev?.continue) {
      const shelf = e.shelf.event;
      shelf.index = ev.index;
      shelf.waiting = false;
      g.s.closed = true;
      for (const p of shelf.players) {
        g.roster.push({ voter: p.voter, name: p.name, teamId: '', joinedAt: e.now });
        if (freeCards(g.cfg)) deal(g, p.voter, g.cfg.singles, g.cfg.strips);
        else if (g.cfg.pay && shelf.passes.some((x) => x.voter === p.voter)) passCards(g, e, p.voter);
      }
    } else {
      delete e.shelf.event;
    }
    setPhase(g, 'lobby', e.now, g.cfg.hostStart ? 0 : g.cfg.lobbyMin * 60_000);
  },

  joinRefusal(g, gid, e) {
    if (!g.s.closed) return '';
    return e.shelf.event?.players.some((p) => p.voter === gid) ? '' : CLOSED;
  },

  onJoin(g, p, e) {
    const ev = eventOf(g, e);
    if (ev && !ev.players.some((x) => x.voter === p.voter)) ev.players.push({ voter: p.voter, name: p.name });
    if (freeCards(g.cfg)) deal(g, p.voter, g.cfg.singles, g.cfg.strips);
  },

  onDeadline(g, at, e) {
    if (g.phase === 'lobby') {
      play(g, at);
      return;
    }
    if (g.phase === 'play') {
      callNumber(g, at, e);
      if (g.phase === 'play') play(g, at);
      return;
    }
    if (g.phase === 'housewait') {
      setPhase(g, 'results', at, RESULTS_SEC * 1000);
      return;
    }
    if (g.phase === 'results') {
      const ev = eventOf(g, e);
      if (ev && ev.index < ev.games.length - 1) {
        ev.waiting = true;
        g.s.keepEvent = true;
      }
      setPhase(g, OVER, at);
    }
  },

  onEnd(g, e) {
    if (!g.s.keepEvent) delete e.shelf.event;
  },

  actions: {
    next(g, body, e) {
      if (g.phase !== 'play') return fail(g.phase === 'paused' ? 'A claim is waiting. Judge it first.' : 'Numbers are not being called now.', 409);
      if (!callNumber(g, e.now, e)) return fail('All numbers are called.', 409);
      if (g.phase === 'play') play(g, e.now);
      return ok();
    },
    'manual-claim'(g, body, e) {
      const stage = openStage(g);
      if (!stage) return fail('No prize is open.', 409);
      if (!['play', 'paused'].includes(g.phase)) return fail('Numbers are not being called now.', 409);
      fileClaim(g, { voter: PAPER, kind: stage, name: 'Paper ticket', checked: false }, e.now);
      return ok();
    },
    'confirm-claim': judgeAction(true, { prize: (g, kind) => prizeOf(g.cfg, kind), words: STAGE_WORDS, after: afterJudge }),
    'false-claim': judgeAction(false, { prize: () => '', words: STAGE_WORDS, after: afterJudge }),
    'bingo-kick': kickByName,
    'sell-ticket'(g, body, e) { return sell(g, e, 'ticket'); },
    'sell-strip'(g, body, e) { return sell(g, e, 'strip'); },
  },

  guestActions: {
    claim(g, gid, body, e) {
      const called = calledSet(g);
      const stage = openStage(g);
      return guestClaim(g, gid, body, {
        stage, phases: ['play', 'paused'], wins: (c) => cardWins(c, stage, called),
        notYet: 'Not yet: no card of yours has that prize with the numbers called.',
        file: (claim) => fileClaim(g, claim, e.now),
      });
    },
    dab(g, gid, body) {
      return dab(g, gid, body, cardNumbers);
    },
    code(g, gid, body, e) {
      if (!player(g, gid)) return fail('Join the game first.', 403);
      if (!g.cfg.pay) return fail('This game has no tickets to buy.', 409);
      const r = redeem(g, gid, body.code, eventOf(g, e)?.passes, e);
      if (!r.what) return r;
      if (r.what === 'pass') passCards(g, e, gid);
      else if (r.what === 'strip' && STRIP_SIZE[g.cfg.balls]) deal(g, gid, 0, 1);
      else deal(g, gid, 1, 0);
      return ok();
    },
  },

  stateKeys(g, e) {
    const cfg = g.cfg;
    const stage = openStage(g);
    const ev = eventOf(g, e);
    const claimsWaiting = claimsView(g);
    let status = `Bingo · ${g.s.called.length} called · ${stage ? `${STAGE_WORDS[stage]} open` : 'no prize open'}`;
    if (g.phase === 'lobby') status = 'Bingo · players joining';
    if (claimsWaiting.length) status = `Bingo · check ${STAGE_WORDS[claimsWaiting[0].kind]}`;
    if (g.phase === 'housewait') status = 'Bingo · full house won';
    if (g.phase === 'results') status = 'Bingo · results';
    if (cfg.pay) status += holdNote(g.s.gate, e.now);
    return {
      claim: claimsWaiting.length > 0,
      status,
      game: {
        hostStart: cfg.hostStart && g.phase === 'lobby',
        lastCall: g.s.called.at(-1) ?? 0,
        balls: cfg.balls,
        called: g.s.called,
        roster: rosterWithTickets(g, rosterView(g)),
        physicalTickets: cfg.paperOnly, manualCall: cfg.manualCall, mixedTickets: cfg.mixed, phoneCall: cfg.phoneCall,
        claimsWaiting,
        openStage: g.phase === 'housewait' || g.phase === 'results' ? '' : stage,
        callReady: g.phase === 'play' && left(g) > 0,
        winHold: g.phase === 'housewait',
        ticketSale: { open: cfg.pay, eventPass: !!ev && cfg.pay, latest: g.s.sale.latest, code: g.s.sale.code },
        codeHolds: gateHolds(g.s.gate, e.now),
        winners: g.s.wins.map((w) => ({ name: w.name, kind: w.kind, prize: w.prize })),
        eventWait: false,
        eventIndex: cfg.event?.index ?? 0,
        eventNext: ev?.games[(cfg.event?.index ?? 0) + 1]?.name ?? '',
        eventTitle: cfg.event?.title ?? '',
      },
    };
  },

  display(g, e) {
    const cfg = g.cfg;
    const rows = [['BALLS', cfg.balls]];
    const last = g.s.called.at(-1);
    // the left column in the paused look: the claim being checked, the DJ's pause, or the winner
    const w = g.s.wins.at(-1);
    const line = claimLine(g, e.lang, STAGE_WORDS, w ? `${w.name || 'Paper ticket'} · ${STAGE_WORDS[w.kind]}` : '');
    if (line) rows.push(['CLAIMDETAIL', line]);
    if (g.phase === 'lobby') {
      if (cfg.hostStart) rows.push(['HOST']);
      if (cfg.event) {
        if (g.s.closed) {
          rows.push(['EVENTCLOSED', 'NEXT GAME', 'Scan the QR code and open the web app', CLOSED, `${cfg.balls} numbers  ·  ${cfg.event.title || cfg.event.name}`]);
        }
        rows.push(['EVENTPACK', cfg.event.title || cfg.event.name]);
      }
      return { records: rows, title: cfg.event ? cfg.event.title || cfg.event.name : 'BINGO', remain: !cfg.hostStart };
    }
    if (g.phase === 'results') {
      for (const w of g.s.wins) rows.push(['WIN', w.name, w.prize]);
      return { records: rows, title: 'Bingo', extra: { gameDuration: RESULTS_SEC } };
    }
    rows.push(['BOARD', g.s.called.join(',')]);
    if (cfg.showRecent && g.s.called.length) rows.push(['RECENT', g.s.called.slice(-RECENT).reverse().join(',')]);
    return { records: rows, headline: last ? callLabel(last, cfg.balls) : '?', remain: false, title: 'Bingo' };
  },

  guestView(g, gid, e) {
    const cfg = g.cfg;
    const stage = openStage(g);
    const called = calledSet(g);
    const mine = cardsOf(g, gid).map((c) => ({ id: c.id, rows: c.rows, strip: c.strip, dabs: c.dabs, left: cardProgress(c, called).left }));
    const last = g.s.called.at(-1) ?? 0;
    const canClaim = !!stage && ['play', 'paused'].includes(g.phase) && !!player(g, gid) && !claimWaiting(g, gid)
      && (mine.length > 0 || ((cfg.paperOnly || cfg.mixed) && cfg.phoneCall));
    return {
      balls: cfg.balls, cards: mine, called: g.s.called, last, lastLabel: last ? callLabel(last, cfg.balls) : '',
      markCalled: cfg.markCalled, autoDab: cfg.autoDab, autoArrange: cfg.autoArrange, autoCall: cfg.autoCall,
      openStage: g.phase === 'housewait' || g.phase === 'results' ? '' : stage, canClaim,
      claimWaiting: claimWaiting(g, gid), outcome: g.s.outcomes[gid] ?? null,
      codeBox: cfg.pay, paperOnly: cfg.paperOnly, phoneCall: cfg.phoneCall,
      winners: g.s.wins.map((w) => ({ name: w.name, kind: w.kind })),
      closed: !!g.s.closed && !player(g, gid),
    };
  },

  /** Between games: an event waiting for its next game (shown, or ended by End), and paper tickets. */
  desk(ctx, shelf) {
    return {
      state({ running }) {
        const ev = shelf.event;
        if (running || !ev?.waiting) return {};
        return { game: { kind: 'bingo', eventWait: true, eventIndex: ev.index, eventNext: ev.games[ev.index + 1]?.name ?? '', eventTitle: ev.title } };
      },
      actions: {
        end() {
          if (!shelf.event?.waiting) return fail('No game is running.', 409);
          delete shelf.event;
          return ok();
        },
        async 'bingo-tickets-pdf'(body, { e }) {
          const count = readInt(body, 'count', 1, Infinity, 1);
          if (count > PDF_MAX) return fail(`Print at most ${PDF_MAX} tickets at a time.`);
          const balls = ballCount(body.balls);
          return writeTicketsPdf({ dataDir: e.dataDir, balls, count, now: e.wallAt(e.now), kind: 'bingo' });
        },
      },
    };
  },

  restore(g, log) {
    const balls = g.cfg.balls;
    const prizes = (v) => isObj(v) && STAGES.every((k) => isText(v[k]));
    soundTicketKeys(g.cfg, log, 'bingo');
    soundFields(g.cfg, [['prize', isText, ''], ['prizes', prizes, { line: '', twoline: '', house: '' }], ['lobbyMin', intIn(1, 30), 2],
      ['hostStart', isFlag, false], ['autoSec', intIn(0, 20), 5], ['showRecent', isFlag, false], ['callMode', (v) => ['numbers', 'slang', 'off'].includes(v), 'off'],
      ['event', (v) => v === null || (isObj(v) && Number.isInteger(v.index) && isText(v.title) && isText(v.name)), null]], log, 'bingo');
    return [15, 30, 75, 90].includes(balls) && arrayOf(g.cfg.stages, (k) => STAGES.includes(k)) && Number.isInteger(g.s.stage)
      && arrayOf(g.s.called, (n) => Number.isInteger(n) && n >= 1 && n <= balls) && soundTickets(g.s, Number.isInteger, log, g.cfg.stages);
  },
};

/** The cards an event pass gives in this game: the event game's singles and strips (one single when neither). */
function passCards(g, e, voter) {
  const ev = e.shelf.event?.games?.[g.cfg.event?.index ?? -1];
  deal(g, voter, ev ? Math.max(ev.singles, ev.strips ? 0 : 1) : 1, ev?.strips ?? 0);
  (g.s.passUsed ??= []).push(voter);
}

function sell(g, e, what) {
  if (!g.cfg.pay) return fail('Turn on Pay for a ticket to sell tickets.', 409);
  const ev = eventOf(g, e);
  const taken = [...g.s.sold.map((x) => x.code), ...(ev?.passes ?? []).map((x) => x.code)];
  const code = ticketCode(taken);
  if (ev) ev.passes.push({ code, voter: '' });
  else g.s.sold.push({ code, what: what === 'strip' && STRIP_SIZE[g.cfg.balls] ? 'strip' : 'ticket', used: '' });
  g.s.sale = { latest: code, code };
  return ok({ code });
}
