// The shape of what the wall keeps on disk. Every stored record is checked when it is read: a sound record
// is kept, a field of the wrong type takes its default, a record without its identity is dropped. Each
// repair or drop is counted so the caller can log it and keep the original file aside.

const isStr = (v) => typeof v === 'string';
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);
const isBool = (v) => typeof v === 'boolean';
export const isObj = (v) => !!v && typeof v === 'object' && !Array.isArray(v);
const oneOf = (...xs) => (v) => xs.includes(v);
const listOf = (ok) => (v) => Array.isArray(v) && v.every(ok);
const mapOf = (ok) => (v) => isObj(v) && Object.values(v).every(ok);
const isPhoto = (v) => v === '' || (isStr(v) && /^\/uploads\/[A-Za-z0-9_-]{1,64}\.(jpg|png|webp)$/.test(v));
const orNull = (ok) => (v) => v === null || ok(v);
const optional = (ok) => (v) => v === undefined || ok(v);

// A field is [check, default]; a field without a default is the record's identity.
const POST = {
  id: [isStr], gid: [isStr, ''], kind: [isStr, 'shoutout'], name: [isStr, ''], text: [isStr, ''], photo: [isPhoto, ''],
  color: [isStr, ''], amount: [isStr, ''], status: [oneOf('pending', 'shown', 'rejected', 'removed'), 'pending'],
  createdAt: [isNum, 0], lastAt: [isNum, 0], shownAt: [isNum, 0], inFeed: [isBool, false],
  reactions: [mapOf(isNum), {}], reactors: [mapOf(listOf(isStr)), {}], reactTimes: [listOf(isNum), []], hot: [isBool, false],
  cid: [optional(isStr), ''],
};
const REQUEST = {
  id: [isStr], gid: [isStr, ''], type: [oneOf('request', 'karaoke'), 'request'], reqKind: [oneOf('music', 'video', 'karaoke'), 'music'],
  name: [isStr, ''], text: [isStr, ''], artist: [isStr, ''], decade: [isStr, ''], style: [isStr, ''], duet: [isStr, ''],
  key: [isStr, '|'], mark: [oneOf('', 'now', 'played', 'refuse'), ''], count: [isNum, 1], askers: [listOf(isStr), []],
  createdAt: [isNum, 0], lastAt: [isNum, 0], cids: [optional(mapOf(isStr)), {}],
};
const GUEST = {
  gid: [isStr], name: [isStr, ''], color: [isStr, ''], venue: [isBool, false], createdAt: [isNum, 0], lastAt: [isNum, 0],
  addr: [isStr, ''], posts: [isNum, 0], votes: [isNum, 0], cids: [optional(listOf((c) => Array.isArray(c) && c.length === 2 && c.every(isStr))), []],
};
const BLOCKED = { id: [isStr], voter: [isStr, ''], name: [isStr, ''], addr: [isStr, ''], createdAt: [isNum, 0] };
const NIGHT = {
  tv: [isBool, true], hold: [isBool, false], reqLock: [isBool, false], stars: [isBool, false],
  rules: [listOf((r) => isObj(r) && isStr(r.text)), []], words: [listOf((w) => isObj(w) && isStr(w.w) && isBool(w.off)), []],
};
const FEATURED = {
  queue: [listOf(isStr), []], current: [orNull(isStr), null], since: [isNum, 0], endedAt: [optional(isNum), 0],
  replayed: [optional(orNull(isStr)), null],
};
const OPTION = { id: [isStr], label: [isStr, ''], votes: [isNum, 0], color: [isStr, '255,122,24'] };
const VOTE = {
  id: [isStr], title: [isStr, 'Vote'], photo: [isPhoto, ''], options: [(v) => Array.isArray(v) && v.length >= 1 && v.length <= 4],
  startedAt: [isNum], endsAt: [isNum], closedAt: [isNum, 0],
};
const LOOK = { word: [isStr], until: [isNum] };
const COUPLE_ITEM = {
  id: [isStr], type: [oneOf('must', 'ban'), 'must'], title: [isStr, ''], name: [isStr, ''], text: [isStr, ''], artist: [isStr, ''],
  key: [isStr, '|'], mark: [oneOf('', 'played'), ''], added: [isBool, false], createdAt: [isNum, 0], lastAt: [isNum, 0],
};
const PROFILE = { id: [isStr], name: [isStr, ''], settings: [isObj, {}] };
const SONG = { deck: [isNum, 0], title: [isStr, ''], artist: [isStr, ''] };
const CATALOG_ROW = { artist: [isStr, ''], title: [isStr], status: [oneOf('allowed', 'restricted'), 'allowed'] };

/** Counts of what was repaired or dropped, by what it was. */
export class Findings {
  constructor() {
    this.counts = new Map();
  }

  note(what, how) {
    const k = `${how} ${what}`;
    this.counts.set(k, (this.counts.get(k) ?? 0) + 1);
  }

  get any() {
    return this.counts.size > 0;
  }

  toString() {
    return [...this.counts].map(([k, n]) => `${k} ×${n}`).join(', ');
  }
}

/** A record checked against a schema: the record (repaired where it had to be), or null to drop it. */
function fix(rec, schema, what, found) {
  if (!isObj(rec)) { found.note(what, 'dropped'); return null; }
  let out = null;
  for (const [k, [ok, def]] of Object.entries(schema)) {
    if (ok(rec[k])) continue;
    if (def === undefined) { found.note(what, 'dropped'); return null; }
    out ??= { ...rec };
    out[k] = structuredClone(def);
  }
  if (out) found.note(what, 'repaired');
  return out ?? rec;
}

function fixList(list, schema, what, found) {
  if (list === undefined || list === null) return [];
  if (!Array.isArray(list)) { found.note(what, 'dropped'); return []; }
  return list.map((x) => fix(x, schema, what, found)).filter(Boolean);
}

function fixMap(map, schema, idKey, what, found) {
  if (map === undefined || map === null) return {};
  if (!isObj(map)) { found.note(what, 'dropped'); return {}; }
  const out = {};
  for (const [k, v] of Object.entries(map)) {
    const r = fix(isObj(v) ? { ...v, [idKey]: k } : v, schema, what, found);
    if (r) out[k] = r;
  }
  return out;
}

/** Keep a top-level value when ok(value), else the default (a missing value is not a fault). */
function top(s, key, ok, def, found) {
  const v = s[key];
  if (v === undefined) return def;
  if (ok(v)) return v;
  found.note(key, 'dropped');
  return def;
}

/**
 * The night as read from disk (posts and requests as lists, guests, blocked and voters by id), checked.
 * Returns the checked state; found collects what was repaired or dropped.
 */
export function checkState(s, found) {
  const out = { ...s };
  out.posts = fixList(s.posts, POST, 'post', found);
  out.requests = fixList(s.requests, REQUEST, 'request', found);
  for (const r of out.requests) if (!r.askers.length) r.askers = [r.gid];
  out.guests = fixMap(s.guests, GUEST, 'gid', 'guest', found);
  out.blocked = fixMap(s.blocked, BLOCKED, 'id', 'blocked guest', found);
  out.voters = top(s, 'voters', mapOf(isStr), {}, found);
  out.night = s.night === undefined ? undefined : fix(s.night, NIGHT, 'night', found) ?? undefined;
  out.featured = s.featured === undefined ? undefined : fix(s.featured, FEATURED, 'featured queue', found) ?? undefined;
  if (s.vote !== undefined && s.vote !== null) {
    const v = fix(s.vote, VOTE, 'vote', found);
    const options = v ? fixList(v.options, OPTION, 'vote option', found) : [];
    out.vote = v && options.length ? { ...v, options } : null;
    if (v && !options.length) found.note('vote', 'dropped');
  }
  if (s.look !== undefined && s.look !== null) out.look = fix(s.look, LOOK, 'look', found);
  if (s.couple !== undefined) {
    const c = isObj(s.couple) ? s.couple : (found.note('couple lists', 'dropped'), {});
    out.couple = { must: fixList(c.must, COUPLE_ITEM, 'couple song', found), ban: fixList(c.ban, COUPLE_ITEM, 'couple song', found) };
  }
  out.profiles = fixList(s.profiles, PROFILE, 'TV profile', found);
  out.album = top(s, 'album', listOf(isStr), [], found);
  out.settings = top(s, 'settings', isObj, undefined, found);
  out.guestLook = top(s, 'guestLook', isStr, undefined, found);
  out.vdjSearch = top(s, 'vdjSearch', isStr, '', found);
  out.nowPlaying = s.nowPlaying === undefined ? undefined : fix(s.nowPlaying, { title: [isStr, ''], artist: [isStr, ''] }, 'now playing', found) ?? undefined;
  out.decks = fixList(s.decks, SONG, 'deck', found);
  out.musicVerify = top(s, 'musicVerify', orNull((m) => isObj(m) && isStr(m.id) && isNum(m.deck)), null, found);
  return out;
}

/** The Twitch catalog file, checked. */
export function checkCatalog(s, found) {
  if (!isObj(s)) return null;
  return {
    ...s,
    catalog: fixList(s.catalog, CATALOG_ROW, 'catalog row', found),
    marks: fixList(s.marks, CATALOG_ROW, 'song mark', found),
    restricted: s.restricted === undefined ? undefined : top(s, 'restricted', listOf(isStr), undefined, found),
  };
}
