// Shared helpers for every game module: reading start bodies, replies, phases with deadlines, pause, the
// lobby roster and teams, random draws and codes, and packed TV records. A game's whole state is one plain
// JSON object (`g`, below), so a snapshot is a copy and a restart resumes it with its deadlines.
//
// The game record `g` (owned by the registry, read and changed by the module):
//   kind, number (the night's game count), title, startedAt,
//   phase, deadline (ms on the steady timeline of clock.js, 0 = none), phaseMs (length of the current phase, ms),
//   paused, pausedAt, roster [{voter, name, teamId, joinedAt}], kicked [voter], teams [{id, name}],
//   nextTeam, codes [text] (every code handed out in this game), cfg (the clamped start keys), s (the module's own state).
import crypto from 'node:crypto';
import { cleanLine, packLines } from '../text.js';

export const NAME_MAX = 28;
export const TEAM_NAME_MAX = 24;

// ---- replies -------------------------------------------------------------------------------------

/** A success reply with optional extra keys. */
export function ok(extra = {}) {
  return { ok: true, ...extra };
}

/** Marks a reply whose move changed what is shown but nothing saved (a vote in an in-memory tally). */
export const SHOWN = Symbol('shown');

/** ok() for a move kept outside the game record: phones and the TV hear it, nothing is saved. */
export function okShown(extra = {}) {
  return { ok: true, ...extra, [SHOWN]: true };
}

/** A refusal: always a non-empty error text; status 400 unless given. */
export function fail(error, httpStatus = 400) {
  return { httpStatus, reply: { ok: false, error: String(error || 'That did not work.') } };
}

/**
 * A refusal that still keeps what the handler changed (and saves it): for counters that must survive a
 * refusal, such as wrong code tries.
 */
export function failKeep(error, httpStatus = 400) {
  return { ...fail(error, httpStatus), keep: true };
}

/**
 * The handler `name` names in a table of actions, looked up by the table's own names only: a name a guest or
 * the booth sends ("constructor", "__proto__", "valueOf") never reaches what every object inherits.
 */
export function ownAction(table, name) {
  if (!table || typeof name !== 'string' || !Object.hasOwn(table, name)) return undefined;
  const fn = table[name];
  return typeof fn === 'function' ? fn : undefined;
}

/** The reply object of either form (for callers that ignore the status). */
export function replyOf(r) {
  return r && typeof r === 'object' && 'reply' in r && 'httpStatus' in r ? r.reply : r;
}

// ---- reading start bodies and action bodies ------------------------------------------------------

/** An integer from body[key], clamped to min..max; `def` when absent or not a finite number. */
export function readInt(body, key, min, max, def) {
  const v = body?.[key];
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  if (!Number.isFinite(n)) return def;
  return Math.min(max, Math.max(min, Math.round(n)));
}

/** A flag: true/false, 1/0 or "1"/"0"; `def` otherwise. */
export function readFlag(body, key, def) {
  const v = body?.[key];
  if (v === true || v === 1 || v === '1') return true;
  if (v === false || v === 0 || v === '0') return false;
  return def;
}

/** One line of text (controls, TAB, CR and LF become spaces), cut to max code points. */
export function readText(body, key, max) {
  const v = body?.[key];
  if (typeof v === 'number' && Number.isFinite(v)) return cleanLine(String(v), max);
  return cleanLine(v, max);
}

/** A colour "#RRGGBB" in upper case, or `def`. */
export function readColor(v, def) {
  return typeof v === 'string' && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toUpperCase() : def;
}

// ---- phases and deadlines ------------------------------------------------------------------------

/** The phase a step enters to end the game by itself: the registry then runs `onEnd` and no game runs. */
export const OVER = 'over';

/** Enter a phase; ms > 0 sets its deadline from `at` (the moment the phase begins). */
export function setPhase(g, phase, at, ms = 0) {
  g.phase = phase;
  g.phaseMs = ms > 0 ? Math.round(ms) : 0;
  g.deadline = ms > 0 ? Math.round(at + ms) : 0;
}

/** Milliseconds left in the current phase (frozen while paused). */
export function remainMs(g, now) {
  if (!g.deadline) return 0;
  return Math.max(0, g.deadline - (g.paused ? g.pausedAt : now));
}

/** Seconds left with 0.1 s precision, rounded up so it stays above 0 until the deadline. */
export function remainSec(g, now) {
  return Math.ceil(remainMs(g, now) / 100) / 10;
}

// ---- lobby and roster ----------------------------------------------------------------------------

export function player(g, voter) {
  return g.roster.find((p) => p.voter === voter);
}

/**
 * Join (or rename) a guest. Returns {player} or {error}. A kicked guest cannot come back to this game.
 * Names are cleaned like chat names; an empty one becomes "Guest".
 */
export function join(g, voter, name, now) {
  if (!voter) return { error: 'Join the wall first.' };
  if (g.kicked.includes(voter)) return { error: 'The host took you out of this game.' };
  const clean = cleanLine(name, NAME_MAX) || 'Guest';
  let p = player(g, voter);
  if (p) {
    p.name = clean;
    return { player: p, again: true };
  }
  p = { voter, name: clean, teamId: '', joinedAt: now };
  g.roster.push(p);
  return { player: p };
}

/** Remove a guest from the roster for good (they cannot rejoin this game). */
export function kick(g, voter) {
  const i = g.roster.findIndex((p) => p.voter === voter);
  if (i < 0) return false;
  g.roster.splice(i, 1);
  if (!g.kicked.includes(voter)) g.kicked.push(voter);
  tidyTeams(g);
  return true;
}

// ---- teams ---------------------------------------------------------------------------------------

export function teamOf(g, id) {
  return g.teams.find((t) => t.id === String(id ?? ''));
}

/** `game.teams` for the booth: [{id, name, filled, size, who}]. */
export function teamsView(g) {
  const size = g.cfg.teamSize ?? 0;
  return g.teams.map((t) => {
    const who = g.roster.filter((p) => p.teamId === t.id).map((p) => p.name);
    return { id: t.id, name: t.name, filled: who.length, size, who: who.join(', ') };
  });
}

/** `game.roster` for the booth: [{voter, name, teamId, teamName}]. */
export function rosterView(g) {
  return g.roster.map((p) => ({ voter: p.voter, name: p.name || 'Guest', teamId: p.teamId, teamName: teamOf(g, p.teamId)?.name ?? '' }));
}

export function newTeam(g, name) {
  const t = { id: `t${g.nextTeam}`, name: cleanLine(name, TEAM_NAME_MAX) || `Team ${g.nextTeam}` };
  g.nextTeam += 1;
  g.teams.push(t);
  return t;
}

/** How many players are in team `id`. */
export function membersOf(g, id) {
  return g.roster.reduce((n, p) => n + (p.teamId === id ? 1 : 0), 0);
}

// Teams form in these steps of every team game; a team's points come only after them.
const FORMING = new Set(['lobby', 'teams']);

/**
 * While teams form, a team nobody is in goes: a team lives only as long as someone is in it, so one phone
 * cannot fill the list (and the TV) with empty teams. Once play begins a team that empties stays, since its
 * points still rank.
 */
export function tidyTeams(g) {
  if (FORMING.has(g.phase)) g.teams = g.teams.filter((t) => g.roster.some((p) => p.teamId === t.id));
}

/** The teams that stay when player p moves out of theirs: every team but the one p is alone in. */
export function teamsWithout(g, p) {
  const alone = p.teamId && membersOf(g, p.teamId) === 1 ? p.teamId : '';
  return g.teams.filter((t) => t.id !== alone);
}

/**
 * Player p moves into team t (null: no team). A player is in one team at a time, so a guest who makes a new
 * team while alone in their last one replaces it.
 */
export function moveToTeam(g, p, t) {
  p.teamId = t ? t.id : '';
  tidyTeams(g);
}

/**
 * At the end of team forming every teamless player goes into the emptiest team that has players and room;
 * with none, into a new team of their own (the next teamless player can then join it). A team nobody is in
 * is never where a player is put.
 */
export function fillTeams(g, size) {
  for (const p of g.roster) {
    if (p.teamId && teamOf(g, p.teamId)) continue;
    let best = null;
    let bestFill = Infinity;
    for (const t of g.teams) {
      const n = membersOf(g, t.id);
      if (n > 0 && n < size && n < bestFill) { best = t; bestFill = n; }
    }
    p.teamId = (best ?? newTeam(g, '')).id;
  }
  tidyTeams(g);
}

/**
 * The booth's team and roster actions, shared by every game with a roster. Returns a reply, or null for an
 * action that is not one of them. Ids are compared as text.
 */
export function rosterAction(g, action, body) {
  const voter = typeof body.voter === 'string' ? body.voter : '';
  switch (action) {
    case 'kick-player':
      return kick(g, voter) ? ok() : fail('That guest is not in this game.');
    case 'assign-team': {
      const p = player(g, voter);
      if (!p) return fail('That guest is not in this game.');
      let t = teamOf(g, body.teamId);
      if (!t) {
        const name = readText(body, 'name', TEAM_NAME_MAX);
        if (!name) return fail('No such team.');
        t = newTeam(g, name);
      }
      moveToTeam(g, p, t);
      return ok();
    }
    case 'unassign-team': {
      const p = player(g, voter);
      if (!p) return fail('That guest is not in this game.');
      moveToTeam(g, p, null);
      return ok();
    }
    case 'rename-team': {
      const t = teamOf(g, body.teamId);
      if (!t) return fail('No such team.');
      const name = readText(body, 'name', TEAM_NAME_MAX) || readText(body, 'teamName', TEAM_NAME_MAX);
      if (!name) return fail('Type a team name.');
      t.name = name;
      return ok();
    }
    case 'delete-team': {
      const i = g.teams.findIndex((t) => t.id === String(body.teamId ?? ''));
      if (i < 0) return fail('No such team.');
      const [t] = g.teams.splice(i, 1);
      for (const p of g.roster) if (p.teamId === t.id) p.teamId = '';
      return ok();
    }
    default:
      return null;
  }
}

// ---- randomness (crypto) -------------------------------------------------------------------------

/** A uniform integer 0..n-1 from the crypto source. */
export function randInt(n) {
  return n <= 1 ? 0 : crypto.randomInt(0, n);
}

/** A uniform double in [0, 1) from the crypto source (53 bits). */
export function randUnit() {
  const b = crypto.randomBytes(7);
  let x = 0;
  for (let i = 0; i < 7; i += 1) x = x * 256 + b[i];
  return (x % 2 ** 53) / 2 ** 53;
}

/** A copy of arr in a uniformly random order (Fisher-Yates). */
export function shuffle(arr) {
  const a = arr.slice();
  for (let i = a.length - 1; i > 0; i -= 1) {
    const j = randInt(i + 1);
    [a[i], a[j]] = [a[j], a[i]];
  }
  return a;
}

/** Index drawn with probability proportional to weights[i] (all ≥ 0, at least one > 0). */
export function weightedIndex(weights) {
  const total = weights.reduce((s, w) => s + w, 0);
  let x = randUnit() * total;
  for (let i = 0; i < weights.length; i += 1) {
    x -= weights[i];
    if (x < 0 && weights[i] > 0) return i;
  }
  return weights.findLastIndex((w) => w > 0);
}

/** A new five-digit code, unique among every code of this game (kept in g.codes). */
export function newCode(g) {
  for (;;) {
    const c = String(crypto.randomInt(10000, 100000));
    if (!g.codes.includes(c)) {
      g.codes.push(c);
      return c;
    }
  }
}

/** Constant-time comparison of two short texts. */
export function sameCode(a, b) {
  const x = Buffer.from(String(a));
  const y = Buffer.from(String(b));
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

// ---- shapes of saved records ----------------------------------------------------------------------

export const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
/** v is an array whose every entry passes ok. */
export const arrayOf = (v, ok) => Array.isArray(v) && v.every(ok);
/** v is an object whose every value passes ok. */
export const mapOf = (v, ok) => isObj(v) && Object.values(v).every(ok);
export const isText = (v) => typeof v === 'string';
export const isNum = (v) => typeof v === 'number' && Number.isFinite(v);

/** A check for an integer in min..max. */
export const intIn = (min, max) => (v) => Number.isInteger(v) && v >= min && v <= max;
/** A check for a flag. */
export const isFlag = (v) => typeof v === 'boolean';

/**
 * Check the fields a game reads of a saved record (its start keys, its own state): rules is a list of
 * [key, check, default]; a field that fails its check takes the default, with a log line. Returns obj.
 */
export function soundFields(obj, rules, log, what) {
  for (const [key, check, def] of rules) {
    if (check(obj[key])) continue;
    log?.(`games: the saved ${what} ${key} was damaged; ${JSON.stringify(def)} is used`);
    obj[key] = structuredClone(def);
  }
  return obj;
}

// ---- packed records ------------------------------------------------------------------------------

/**
 * Packed TV records, one per line, fields joined by TAB. TAB, CR and LF inside any field become a space;
 * numbers should be integers so the text stays byte-stable between real changes.
 */
export function packRecords(rows) {
  return packLines(rows.filter(Boolean));
}

/** Never let a status text carry the booth's signal words by accident. */
export function quietStatus(text) {
  return String(text ?? '').replace(/[A-Z]*(?:PAUSED|CLAIM)[A-Z]*/g, (w) => w[0] + w.slice(1).toLowerCase());
}
