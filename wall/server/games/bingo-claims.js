// What bingo and music bingo share: tickets held by guests, codes for bought tickets and event passes, the
// claim queue and its judging, and the keys the booth and the phones read about them.
//
// Game state used here (inside g.s): cards {voter: [{id, rows, strip, dabs}]}, nextCard, claims [{voter,
// kind, name, card, checked, at}], wins [{voter, name, kind, prize}], outcomes {voter: {kind, result}},
// sale {latest, code}, sold [{code, what, used}], gate (code-gate.js).
import crypto from 'node:crypto';
import { ok, fail, failKeep, player, kick, readText, readFlag, readInt, sameCode, isObj, isText, arrayOf, mapOf, isFlag, intIn, soundFields } from './framework.js';
import { speak } from './speech.js';
import { uiWord } from './words.js';
import { newGate, soundGate, gateRefusal, gateMiss } from './code-gate.js';
import { cardKey } from './tickets/numbers.js';

export const PAPER = 'paper'; // the pseudo-voter of a claim the host calls for a paper ticket
export const STAGE_WORDS = { line: '1 line', twoline: '2 lines', house: 'full house' };
const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789'; // no 0/O, 1/I
const DAB_MAX = 200; // dabs kept a card

export function initTickets(s) {
  Object.assign(s, {
    cards: {}, nextCard: 1, claims: [], wins: [], outcomes: {}, sale: { latest: '', code: '' }, sold: [],
    gate: newGate(),
  });
}

/**
 * Whether the ticket state of a saved game (initTickets) is sound; `cell(n)` checks one cell of a card. A
 * guest's damaged cards, and damaged claims, wins and sold codes, go (with a log line); the rest is kept.
 */
export function soundTickets(s, cell, log = () => {}, stages = Object.keys(STAGE_WORDS)) {
  if (!isObj(s) || !isObj(s.cards) || !Number.isInteger(s.nextCard) || !isObj(s.sale) || !isObj(s.outcomes)) return false;
  s.gate = soundGate(s.gate);
  const card = (c) => isObj(c) && isText(c.id) && arrayOf(c.rows, (r) => arrayOf(r, cell)) && arrayOf(c.dabs, Number.isInteger);
  for (const [voter, cards] of Object.entries(s.cards)) {
    if (!arrayOf(cards, card)) { delete s.cards[voter]; log('games: the damaged cards of one guest of the saved game dropped'); }
  }
  const keep = (key, ok) => {
    if (!Array.isArray(s[key])) return false;
    const kept = s[key].filter(ok);
    if (kept.length !== s[key].length) log(`games: ${s[key].length - kept.length} damaged ${key} entries of the saved game dropped`);
    s[key] = kept;
    return true;
  };
  // a claim or a win is of one of this game's prizes
  return keep('claims', (c) => isObj(c) && isText(c.voter) && stages.includes(c.kind) && isText(c.name ?? ''))
    && keep('wins', (w) => isObj(w) && stages.includes(w.kind) && isText(w.name) && isText(w.prize))
    && keep('sold', (x) => isObj(x) && isText(x.code));
}

/** A ticket code: eight characters from the crypto source, unique among `taken`. */
export function ticketCode(taken) {
  for (;;) {
    let c = '';
    for (let i = 0; i < 8; i += 1) c += CODE_ALPHABET[crypto.randomInt(0, CODE_ALPHABET.length)];
    if (!taken.includes(c)) return c;
  }
}

/** The typed form of a code: upper case, no blanks or dashes. */
export const typedCode = (v) => String(v ?? '').toUpperCase().replace(/[\s-]+/g, '').slice(0, 16);

/** Give a guest cards ({rows, strip} each); returns the new cards. */
export function giveCards(g, voter, cards) {
  const mine = (g.s.cards[voter] ??= []);
  const out = cards.map((c) => ({ id: `c${g.s.nextCard++}`, rows: c.rows, strip: !!c.strip, dabs: [] }));
  mine.push(...out);
  return out;
}

export const cardsOf = (g, voter) => g.s.cards[voter] ?? [];

/** Every card dealt in this game (to find repeats before dealing more). */
export const allCards = (g) => Object.values(g.s.cards).flat();

// The keys (cardKey) of the cards dealt in a game, kept beside its cards so a deal does not go over every
// card again; built from the record after a restart or an undo that put other cards in place. A key whose card
// went again (a refused deal, a kicked guest) stays: that card is not dealt a second time.
const dealt = new WeakMap();

/** The cardKey of every card dealt in this game, as a Set the dealers add to. */
export function dealtKeys(g) {
  let seen = dealt.get(g.s.cards);
  if (!seen) {
    seen = new Set(allCards(g).map(cardKey));
    dealt.set(g.s.cards, seen);
  }
  return seen;
}

/**
 * Redeem a code typed on a phone: a sold code (single use) or an event pass (`passes` [{code, voter}],
 * bound to the first guest who types it). Returns {what, pass} or a refusal reply.
 */
export function redeem(g, voter, typed, passes, { addr, now }) {
  const refused = gateRefusal(g.s.gate, voter, addr, now);
  if (refused) return fail(refused, 429);
  const code = typedCode(typed);
  const sold = code ? g.s.sold.find((x) => sameCode(x.code, code)) : undefined;
  if (sold && !sold.used) {
    sold.used = voter;
    return { what: sold.what };
  }
  const pass = code && passes ? passes.find((x) => sameCode(x.code, code)) : undefined;
  if (pass && (!pass.voter || pass.voter === voter)) {
    if (pass.voter === voter && (g.s.passUsed ?? []).includes(voter)) return fail('Your pass already gave you tickets for this game.', 409);
    pass.voter = voter;
    return { what: 'pass' };
  }
  gateMiss(g.s.gate, voter, addr, now);
  return failKeep('That code is not right.', 403);
}

/** Toggle a dab on one of the guest's own cards. */
export function dab(g, voter, body, cells) {
  const card = cardsOf(g, voter).find((c) => c.id === String(body.card ?? ''));
  if (!card) return fail('That card is not yours.', 403);
  const n = Number(body.n);
  if (!Number.isInteger(n) || !cells(card).includes(n)) return fail('That number is not on the card.');
  const i = card.dabs.indexOf(n);
  if (i >= 0) card.dabs.splice(i, 1);
  else if (card.dabs.length < DAB_MAX) card.dabs.push(n);
  return ok();
}

// ---- claims ------------------------------------------------------------------------------------

/** Queue a claim; true when it is the first (the game pauses for it). */
export function addClaim(g, claim, now) {
  g.s.claims.push({ voter: claim.voter, kind: claim.kind, name: claim.name, card: claim.card ?? '', checked: !!claim.checked, at: now });
  delete g.s.outcomes[claim.voter];
  return g.s.claims.length === 1;
}

export const claimWaiting = (g, voter) => g.s.claims.some((c) => c.voter === voter);

/** The claim the booth judges: by voter (or the paper pseudo-voter), else the first when the booth sent none. */
export function pickClaim(g, body) {
  const voter = typeof body.voter === 'string' ? body.voter : '';
  const i = voter ? g.s.claims.findIndex((c) => c.voter === voter) : 0;
  return i >= 0 && g.s.claims.length ? i : -1;
}

/** Judge claim i: a win is recorded; returns the claim. */
export function judgeClaim(g, i, won, prize) {
  const [c] = g.s.claims.splice(i, 1);
  g.s.outcomes[c.voter] = { kind: c.kind, result: won ? 'won' : 'false' };
  if (won) g.s.wins.push({ voter: c.voter, name: c.voter === PAPER ? '' : c.name, kind: c.kind, prize: prize ?? '', card: c.card });
  return c;
}

/** `claimsWaiting` for the booth. */
export function claimsView(g) {
  return g.s.claims.map((c) => ({ voter: c.voter, kind: c.kind, name: c.name, card: c.card, checked: c.checked }));
}

/** The TV's claim line, e.g. "Ann · 1 line · card checked". */
export function claimDetail(g, words = STAGE_WORDS) {
  const c = g.s.claims[0];
  if (!c) return '';
  const more = g.s.claims.length > 1 ? `  (+${g.s.claims.length - 1})` : '';
  return `${c.name || 'Paper ticket'} · ${words[c.kind] ?? c.kind}${c.checked ? ' · card checked' : ''}${more}`;
}

/**
 * The TV's claim-check line (CLAIMDETAIL) while the game shows its paused look: the claim being checked; with
 * none, the DJ's own pause says the pause word (the TV would otherwise say its claim-check word), and the
 * winner hold says `held`. '' for nothing to send.
 */
export function claimLine(g, lang, words = STAGE_WORDS, held = '') {
  if (g.s.claims.length) return claimDetail(g, words);
  if (g.paused || g.phase === 'paused') return uiWord(lang, 'pause');
  return g.phase === 'housewait' ? held : '';
}

/** Drop a guest's cards and claims (kicked). */
export function dropGuest(g, voter) {
  delete g.s.cards[voter];
  g.s.claims = g.s.claims.filter((c) => c.voter !== voter);
}

/** The booth's roster with the ticket counts. */
export function rosterWithTickets(g, base) {
  return base.map((r) => ({ ...r, tickets: cardsOf(g, r.voter).length }));
}

/** A guest's name in this game, or "" when not joined. */
export const nameOf = (g, voter) => player(g, voter)?.name ?? '';

/**
 * The booth's `confirm-claim` (won) or `false-claim` action: judge the claim it names (nothing waits: the
 * booth's empty default, ignored), note and say a win, then `after(g, now, e)` moves the game on.
 * prize(g, kind): the prize text; words: what a prize is called ("1 line").
 */
export function judgeAction(won, { prize, words, after }) {
  return (g, body, e) => {
    const i = pickClaim(g, body);
    if (i < 0) return ok();
    const c = judgeClaim(g, i, won, won ? prize(g, g.s.claims[i].kind) : '');
    if (won) {
      const who = c.voter === PAPER ? 'A paper ticket' : c.name;
      e.chat(`${who} won ${words[c.kind]}`);
      if (g.cfg.speakWins) speak(`${who} wins ${words[c.kind]}`, e.lang);
    }
    after(g, e.now, e);
    return ok();
  };
}

/**
 * A guest's claim of the open prize `stage` in one of `phases`: with a card, only one of the guest's own
 * cards that `wins(card)` (checked before the host sees it, else `notYet`); without a card only where paper
 * tickets are played and the phone may call. `file(claim)` queues it.
 */
export function guestClaim(g, gid, body, { stage, phases, wins, notYet, file }) {
  const p = player(g, gid);
  if (!p) return fail('Join the game first.', 403);
  if (!stage || !phases.includes(g.phase)) return fail('No prize is open.', 409);
  if (body.kind !== undefined && body.kind !== stage) return fail('That prize is not open.', 409);
  if (claimWaiting(g, gid)) return fail('Your claim is with the host.', 409);
  const cards = cardsOf(g, gid);
  if (!cards.length) {
    if (!(g.cfg.paperOnly || g.cfg.mixed) || !g.cfg.phoneCall) return fail('You have no card in this game.', 403);
    file({ voter: gid, kind: stage, name: p.name, checked: false });
    return ok();
  }
  const want = body.card === undefined ? null : String(body.card);
  if (want !== null && !cards.some((c) => c.id === want)) return fail('That card is not yours.', 403);
  const card = cards.find((c) => (want === null || c.id === want) && wins(c));
  if (!card) return fail(notYet, 409);
  file({ voter: gid, kind: stage, name: p.name, card: card.id, checked: true });
  return ok();
}

/** The booth's `bingo-kick`: the player whose voter id or name (any case) was typed. */
export function kickByName(g, body) {
  const typed = readText(body, 'voter', 64) || readText(body, 'name', 64);
  if (!typed) return fail('Type the player\'s name.');
  const low = typed.toLowerCase();
  const p = g.roster.find((x) => x.voter === typed) ?? g.roster.find((x) => x.name.toLowerCase() === low);
  if (!p) return fail('Nobody in this game has that name.');
  dropGuest(g, p.voter);
  kick(g, p.voter);
  return ok();
}

/**
 * Free cards on phones with neither singles nor strips set (the booth's defaults) would leave every phone
 * without a card: each phone then gets one single card. Pay and paper games deal no free cards.
 */
export function atLeastOneCard(cfg) {
  if (!cfg.paperOnly && !cfg.mixed && !cfg.pay && !cfg.singles && !cfg.strips) cfg.singles = 1;
  return cfg;
}

/**
 * The ticket keys of a start body both games read alike: paper only (paper on, mixed off) turns the phone
 * helpers and pay off. `singles`: the default count of free single tickets.
 */
/** The ticket keys of a saved game's start keys (readTicketKeys), each damaged one set to its default. */
export function soundTicketKeys(cfg, log, what) {
  const flags = ['paperOnly', 'mixed', 'markCalled', 'autoDab', 'autoCall', 'autoArrange', 'manualCall', 'phoneCall', 'pay', 'speakWins'];
  return soundFields(cfg, [...flags.map((k) => [k, isFlag, false]), ['singles', intIn(0, 20), 0], ['strips', intIn(0, 8), 0]], log, what);
}

export function readTicketKeys(body, singles) {
  const paper = readFlag(body, 'physicalTickets', false);
  const mixed = readInt(body, 'mixedTickets', 0, 1, 0) === 1;
  const paperOnly = paper && !mixed;
  return {
    paperOnly, mixed,
    markCalled: !paperOnly && readFlag(body, 'markCalled', true),
    autoDab: !paperOnly && readFlag(body, 'autoDab', false),
    autoCall: !paperOnly && readFlag(body, 'autoCall', false),
    autoArrange: !paperOnly && readFlag(body, 'autoArrange', false),
    manualCall: paper || mixed || readFlag(body, 'manualCall', false),
    phoneCall: readFlag(body, 'phoneCall', true),
    pay: !paperOnly && readFlag(body, 'payTickets', false),
    singles: paperOnly ? 0 : readInt(body, 'freeSingles', 0, 20, singles),
    strips: paperOnly ? 0 : readInt(body, 'freeStrips', 0, 8, 0),
    speakWins: readFlag(body, 'speakWins', false),
  };
}
