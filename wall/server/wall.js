// The night on the wall: guests, their posts and requests, moderation, the featured post, votes and blocks.
import crypto from 'node:crypto';
import { cleanLine, cleanName, cleanColor, songKey } from './text.js';
import { loadSettings, checkSettings, applySettings, PROFILE_KEYS } from './settings.js';
import { PostLists } from './post-lists.js';

export class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

export const LIMITS = { name: 28, text: 180, title: 80, artist: 60, option: 40, voteTitle: 120, word: 40, rule: 200 };

export const LOOKS = ['birthday', 'love', 'sexy', 'cheers', 'winner', 'dance', 'kiss', 'wedding', 'fire', 'wild',
  'happy', 'sad', 'wow', 'lucky', 'shots', 'sing', 'home', 'snow', 'bubbles', 'balloons', 'petals', 'rainbow',
  'gold', 'neon', 'fireworks', 'storm', 'roses', 'champagne', 'galaxy', 'christmas', 'halloween', 'summer',
  'crown', 'glitter', 'wave', 'new year', 'western'];

export const GUEST_LOOKS = [
  { id: 'tavro', name: 'TAVRO' }, { id: 'club', name: 'Club night' }, { id: 'neon', name: 'Neon' },
  { id: 'sunset', name: 'Sunset' }, { id: 'ocean', name: 'Ocean' }, { id: 'forest', name: 'Forest' },
  { id: 'gold', name: 'Gold' }, { id: 'love', name: 'Love' },
];

export const BASIC_EMOJIS = ['❤️', '🔥', '😂', '👏', '🎉', '😍'];
// One emoji (with modifiers, joiners and variation selectors), or one flag.
const ONE_EMOJI = /^(?:\p{Extended_Pictographic}(?:\p{Emoji_Modifier}|\uFE0F|\u20E3|\u200D\p{Extended_Pictographic})*|\p{Regional_Indicator}{2})$/u;
const VOTE_COLORS = ['255,122,24', '168,85,247', '52,211,153', '59,130,246'];
const BUILT_IN_WORDS = ['fuck', 'shit', 'cunt', 'bitch', 'bastard', 'wanker', 'twat', 'dick', 'prick', 'slut', 'whore', 'nigger', 'faggot', 'retard'];
const FEED_LINES = 12;
const LOOK_MS = 8000;
const VOTE_SHOW_CLOSED_MS = 30000;
const REPLAY_GAP_MS = 15000; // "replay when quiet": this long with nothing featured brings back an older post

const GUEST_STATUS = { pending: 'waiting', shown: 'on screen', rejected: 'not shown', removed: 'not shown' };
const REQUEST_STATUS = { '': 'waiting', now: 'playing now', played: 'played', refuse: 'not played' };

// A night has ended when the last saved change is older than this when the wall starts.
export const NIGHT_GAP_MS = 6 * 60 * 60 * 1000;

/** Whether a wall starting at `now` whose last saved change was at `savedAt` opens a new night. */
export function nightEnded(savedAt, now) {
  return savedAt > 0 && now - savedAt > NIGHT_GAP_MS;
}

/**
 * A saved night made ready for the next one: no posts, requests, waiting posts, featured post, vote or
 * replays from before. Blocks (with the blocked guests, so their ids stay blocked), settings, TV profiles,
 * the couple lists, the word list and rules, the album and the venue PIN stay; ids keep counting so a new
 * post never takes an old one's id (album copies are named by id).
 */
export function freshNight(s) {
  const blocked = s.blocked ?? {};
  const guests = {};
  for (const [gid, g] of Object.entries(s.guests ?? {})) {
    if (Object.hasOwn(blocked, gid)) guests[gid] = { ...g, posts: 0, votes: 0, cids: [], venue: false };
  }
  return {
    ...s, posts: [], requests: [], guests, voters: {}, vote: null, look: null,
    featured: { queue: [], current: null, since: 0 },
    night: s.night ? { ...s.night, hold: false, reqLock: false } : s.night,
    vdjSearch: '', musicVerify: null, nowPlaying: { title: '', artist: '' }, played: [],
  };
}

export function newGuestId() {
  return crypto.randomBytes(16).toString('base64url');
}

function newPin() {
  return String(crypto.randomInt(0, 1_000_000)).padStart(6, '0');
}

const str = (v) => (typeof v === 'string' ? v : undefined);
// A page that sends a post again (no answer reached it) sends the same retry id: the first post answers.
const RETRY_IDS = 50;
const retryId = (body) => (typeof body.cid === 'string' ? body.cid.slice(0, 40) : '');

export class Wall {
  /**
   * now(): the wall clock (the dates kept and shown: when a post came, a guest was last seen); steady(): the
   * steady timeline of clock.js, for every hold, window and vote time (a step of the wall clock moves none).
   */
  constructor({ saved = null, now = () => Date.now(), steady = now } = {}) {
    this.now = now;
    this.steady = steady;
    this.version = 1;
    this.dirty = new Set();
    // A stamp per record (by kind, then id) that goes up with every change of it, and an epoch that goes up when
    // the whole night is put back: together they tell a reader whether a record it turned into text has changed.
    this.stamps = new Map();
    this.stampN = 0;
    this.epoch = 0;
    // Goes up with every settings change; never saved, and a new start begins at the clock so a reader never
    // mistakes a restarted wall's count for one it has seen.
    this.settingsRev = Date.now();
    // The booth's recent shout-outs by retry id: a resend of the same request answers the first post.
    this.boothCids = [];
    // The posts sorted into the lists the booth and the TV show, kept up to date from the changes noted below.
    this.lists = new PostLists(() => this.posts);
    this.#load(saved);
  }

  /** Put a saved night back in memory (after a save failed, nothing of what was not saved stays). */
  reload(saved) {
    const before = JSON.stringify(this.settings);
    const undone = this.settingsBefore;
    this.#load(saved);
    const now = JSON.stringify(this.settings);
    if (undone && now === undone.json) this.settingsRev = undone.rev; // the unsaved change never happened
    else if (now !== before) this.settingsRev += 1; // a reader must fetch them again
    this.settingsBefore = null;
    this.dirty.clear();
    this.touch();
  }

  #load(saved) {
    const s = saved ?? {};
    this.stamps.clear();
    this.epoch += 1;
    this.lists.reset();
    this.nextId = Number.isInteger(s.nextId) && s.nextId > 0 ? s.nextId : 1;
    this.venuePin = typeof s.venuePin === 'string' && /^\d{6}$/.test(s.venuePin) ? s.venuePin : newPin();
    this.settings = loadSettings(s.settings);
    this.guests = new Map(Object.entries(s.guests ?? {}));
    this.posts = new Map((s.posts ?? []).map((p) => [p.id, p]));
    this.requests = new Map((s.requests ?? []).map((r) => [r.id, r]));
    this.blocked = new Map(Object.entries(s.blocked ?? {}));
    this.night = {
      tv: true, hold: false, reqLock: false, stars: false, rules: [], words: [],
      ...(s.night ?? {}),
    };
    this.featured = { queue: [], current: null, since: 0, ...(s.featured ?? {}) };
    // Ballots are saved one record each (top-level "voters"); older files keep them inside the vote.
    this.vote = s.vote ? { ...s.vote, voters: { ...(s.vote.voters ?? {}), ...(s.voters ?? {}) } } : null;
    this.look = s.look ?? null;
    this.couple = { must: s.couple?.must ?? [], ban: s.couple?.ban ?? [] };
    this.profiles = s.profiles ?? [];
    this.guestLook = typeof s.guestLook === 'string' ? s.guestLook : 'tavro';
    this.album = s.album ?? [];
    this.postsByGuest = new Map();
    for (const p of this.posts.values()) this.#index(p.gid, p.id);
    for (const r of this.requests.values()) for (const g of r.askers ?? [r.gid]) this.#index(g, r.id);
    this.#activity();
  }

  // ---- what the store saves: one record per post, request, guest, blocked guest and ballot, plus the rest

  /** Note that a record changed; the next save writes it (or its removal). */
  #mark(kind, id) {
    this.dirty.add(`${kind}\t${id}`);
    this.#stamp(kind, id);
  }

  /** A change readers must see (a new stamp) that is not saved by itself. */
  #stamp(kind, id) {
    let m = this.stamps.get(kind);
    if (!m) this.stamps.set(kind, (m = new Map()));
    m.set(id, (this.stampN += 1));
    if (kind === 'posts') this.lists.changed(id);
  }

  /** A number that goes up whenever the record changed (0 before its first change); see `epoch`. */
  stampOf(kind, id) {
    return this.stamps.get(kind)?.get(id) ?? 0;
  }

  #markGuest(g) {
    this.#mark('guests', g.gid);
  }

  /**
   * A guest's own post or new song request: the guest's activity (lastAt, the count of what they sent, the retry
   * id) moves on in memory only. The post or request saved with the change holds all of it, and a load takes it
   * back from there (#activity), so a post does not write its guest's record again.
   */
  #sent(g, rec, now) {
    this.#index(g.gid, rec.id);
    g.posts += 1;
    g.lastAt = now;
    this.#stamp('guests', g.gid);
  }

  /** Each guest's lastAt and count of what they sent, at least what their saved posts and requests show. */
  #activity() {
    const seen = new Map();
    const add = (gid, at) => {
      const a = seen.get(gid);
      if (a) { a.n += 1; a.at = Math.max(a.at, at); } else seen.set(gid, { n: 1, at });
    };
    for (const p of this.posts.values()) if (p.gid && !p.booth && !p.request) add(p.gid, p.createdAt);
    for (const r of this.requests.values()) if (r.gid) add(r.gid, r.createdAt);
    for (const [gid, a] of seen) {
      const g = this.guests.get(gid);
      if (!g) continue;
      g.posts = Math.max(g.posts ?? 0, a.n);
      g.lastAt = Math.max(g.lastAt ?? 0, a.at);
    }
  }

  takeDirty() {
    const d = this.dirty;
    this.dirty = new Set();
    return d;
  }

  /** A keyed record as it is now, or undefined when it is gone. */
  recordOf(kind, id) {
    switch (kind) {
      case 'posts': return this.posts.get(id);
      case 'requests': return this.requests.get(id);
      case 'guests': return this.guests.get(id);
      case 'blocked': return this.blocked.get(id);
      case 'voters': return this.vote?.voters?.[id];
      default: return undefined;
    }
  }

  /** Every keyed record: [kind, id, value]. */
  *keyed() {
    for (const [id, v] of this.posts) yield ['posts', id, v];
    for (const [id, v] of this.requests) yield ['requests', id, v];
    for (const [id, v] of this.guests) yield ['guests', id, v];
    for (const [id, v] of this.blocked) yield ['blocked', id, v];
    for (const [id, v] of Object.entries(this.vote?.voters ?? {})) yield ['voters', id, v];
  }

  /** Everything else, one record per key (the vote without its ballots). */
  tops() {
    let vote = null;
    if (this.vote) {
      const { voters, ...rest } = this.vote;
      vote = rest;
    }
    return {
      v: 1, nextId: this.nextId, venuePin: this.venuePin, settings: this.settings, night: this.night, featured: this.featured,
      vote, look: this.look, couple: this.couple, profiles: this.profiles, guestLook: this.guestLook, album: this.album,
    };
  }

  snapshot() {
    return {
      v: 1, nextId: this.nextId, venuePin: this.venuePin, settings: this.settings,
      guests: Object.fromEntries(this.guests), posts: [...this.posts.values()], requests: [...this.requests.values()],
      blocked: Object.fromEntries(this.blocked), night: this.night, featured: this.featured, vote: this.vote,
      look: this.look, couple: this.couple, profiles: this.profiles, guestLook: this.guestLook, album: this.album,
    };
  }

  touch() {
    this.version += 1;
  }

  #id(prefix) {
    const id = `${prefix}${this.nextId.toString(36)}`;
    this.nextId += 1;
    return id;
  }

  #index(gid, id) {
    if (!gid) return;
    let list = this.postsByGuest.get(gid);
    if (!list) this.postsByGuest.set(gid, (list = []));
    if (!list.includes(id)) list.push(id);
  }

  // ---- guests -------------------------------------------------------------------------------------

  guest(gid) {
    return typeof gid === 'string' ? this.guests.get(gid) : undefined;
  }

  isBlocked(gid, addr) {
    if (gid && this.blocked.has(gid)) return true;
    if (!addr) return false;
    for (const b of this.blocked.values()) if (b.addr && b.addr === addr) return true;
    return false;
  }

  join(gid, body, addr) {
    const name = cleanName(str(body.name) ?? '', LIMITS.name);
    if (name === '') throw new HttpError(400, 'Type your name first.');
    if (body.color !== undefined && typeof body.color !== 'string') throw new HttpError(400, 'Colour must be text.');
    const now = this.now();
    let g = this.guest(gid);
    if (!g) {
      gid = newGuestId();
      g = { gid, name, color: '', venue: false, createdAt: now, lastAt: now, addr, posts: 0, votes: 0 };
      this.guests.set(gid, g);
    }
    g.name = name;
    g.addr = addr;
    g.lastAt = now;
    if (body.color !== undefined) g.color = cleanColor(body.color);
    if (this.blocked.has(g.gid)) { this.blocked.get(g.gid).name = name; this.#mark('blocked', g.gid); }
    this.#markGuest(g);
    this.touch();
    return { gid: g.gid, name: g.name, color: g.color };
  }

  requireGuest(gid, addr) {
    const g = this.guest(gid);
    if (!g) throw new HttpError(401, 'Join the wall first.');
    return g;
  }

  requireCanPost(g, addr) {
    if (this.isBlocked(g.gid, addr)) throw new HttpError(403, "You can't post tonight.");
  }

  venueLogin(g, pin) {
    if (typeof pin !== 'string' && typeof pin !== 'number') throw new HttpError(400, 'Type the venue PIN.');
    const a = Buffer.from(String(pin).trim());
    const b = Buffer.from(this.venuePin);
    if (a.length !== b.length || !crypto.timingSafeEqual(a, b)) throw new HttpError(403, 'That PIN is not right.');
    g.venue = true;
    this.#markGuest(g);
    this.touch();
  }

  #filter(text) {
    const words = this.night.words.filter((w) => !w.off && w.w);
    let hit = false;
    let out = text;
    for (const { w } of words) {
      const re = new RegExp(`(^|[^\\p{L}\\p{N}])(${w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')})(?=$|[^\\p{L}\\p{N}])`, 'giu');
      out = out.replace(re, (m, pre, word) => { hit = true; return pre + '*'.repeat([...word].length); });
    }
    return { hit, text: this.night.stars ? out : text };
  }

  /**
   * The earlier reply to a post the guest's page sent again (same `cid`), or null. The retry id is kept on the
   * guest's last RETRY_IDS posts and requests (a request asked by several guests keeps one per guest); a night
   * saved before that keeps them in the guest's record (`cids`).
   */
  repeatOf(g, body) {
    const c = retryId(body);
    if (!c) return null;
    let id = (g.cids ?? []).find((x) => x[0] === c)?.[1];
    if (!id) {
      const ids = this.postsByGuest.get(g.gid) ?? [];
      for (let i = ids.length - 1; i >= Math.max(0, ids.length - RETRY_IDS) && !id; i--) {
        const p = this.posts.get(ids[i]);
        const r = this.requests.get(ids[i]);
        if ((p && p.gid === g.gid && p.cid === c) || r?.cids?.[g.gid] === c) id = ids[i];
      }
    }
    const p = id && this.posts.get(id);
    const r = id && this.requests.get(id);
    if (p) return { id: p.id, status: GUEST_STATUS[p.status] };
    if (r) return { id: r.id, status: REQUEST_STATUS[r.mark] ?? 'waiting' };
    return null;
  }

  /** A guest's shout-out, photo, tip or venue message. photo: stored upload name or ''. */
  guestPost(g, addr, body, photo) {
    this.requireCanPost(g, addr);
    const s = this.settings;
    let kind = str(body.kind) ?? 'shoutout';
    if (!['shoutout', 'photo', 'tip', 'venue'].includes(kind)) throw new HttpError(400, 'Unknown kind of post.');
    if (kind === 'venue' && !g.venue) throw new HttpError(403, 'Log in with the venue PIN first.');
    if (photo) kind = kind === 'shoutout' ? 'photo' : kind;
    if (kind === 'photo' && !photo) throw new HttpError(400, 'Add a photo first.');
    if (kind === 'photo' && !s.allowPhotos) throw new HttpError(403, 'Photos are closed right now.');
    if (kind === 'shoutout' && !s.allowMessages) throw new HttpError(403, 'Shout-outs are closed right now.');
    if (kind === 'tip' && (!s.tipLinks.some((t) => t) || !s.showTipsOnWall)) throw new HttpError(403, 'Tips are not shown on the wall tonight.');
    let text = cleanLine(str(body.text) ?? '', LIMITS.text);
    if (text === '' && !photo && kind !== 'tip') throw new HttpError(400, 'Type a message first.');
    let amount = '';
    if (kind === 'tip') {
      amount = cleanLine(typeof body.amount === 'number' ? String(body.amount) : str(body.amount) ?? '', 12);
      if (!/\d/.test(amount) && !/\d/.test(text)) throw new HttpError(400, 'Say how much you tipped.');
      if (text === '') text = `tipped ${amount}`;
      else if (amount && !/\d/.test(text)) text = `${amount} ${text}`.slice(0, 200);
    }
    if (text === '' && photo) text = 'sent a photo';
    const f = this.#filter(text);
    const now = this.now();
    const p = {
      id: this.#id('p'), gid: g.gid, kind, name: g.name, text: f.text, photo: photo ? `/uploads/${photo}` : '',
      color: s.allowGuestColors ? g.color : '', amount, status: 'pending', createdAt: now, lastAt: now,
      shownAt: 0, inFeed: false, reactions: {}, reactors: {}, reactTimes: [], hot: false,
    };
    if (f.hit && !this.night.stars) p.status = 'rejected';
    this.posts.set(p.id, p);
    const c = retryId(body);
    if (c) p.cid = c;
    this.#mark('posts', p.id);
    this.#sent(g, p, now);
    if (p.status === 'pending' && (kind === 'venue' || s.autoApprove)) this.#show(p);
    this.touch();
    return { id: p.id, status: GUEST_STATUS[p.status] };
  }

  guestRequest(g, addr, body) {
    this.requireCanPost(g, addr);
    const s = this.settings;
    const reqKind = str(body.kind) ?? 'music';
    if (!['music', 'video', 'karaoke'].includes(reqKind)) throw new HttpError(400, 'Unknown kind of request.');
    if (!s.allowRequests) throw new HttpError(403, 'Requests are closed right now.');
    if (this.night.reqLock) throw new HttpError(403, 'The request list is full for now.');
    const open = { music: s.reqMusic, video: s.reqVideo, karaoke: s.reqKaraoke }[reqKind];
    if (!open) throw new HttpError(403, `${reqKind[0].toUpperCase()}${reqKind.slice(1)} requests are closed right now.`);
    const title = cleanLine(str(body.title) ?? '', LIMITS.title);
    const artist = cleanLine(str(body.artist) ?? '', LIMITS.artist);
    const decade = s.reqDecades ? cleanLine(str(body.decade) ?? '', 12) : '';
    const style = s.reqStyles ? cleanLine(str(body.style) ?? '', 30) : '';
    const duet = reqKind === 'karaoke' ? cleanName(str(body.duet) ?? '', LIMITS.name) : '';
    if (title === '' && decade === '' && style === '') throw new HttpError(400, 'Type a song first.');
    const now = this.now();
    const key = songKey(artist, title);
    const type = reqKind === 'karaoke' ? 'karaoke' : 'request';
    for (const r of this.requests.values()) {
      if (r.key === key && r.reqKind === reqKind && (r.mark === '' || r.mark === 'now') && title !== '') {
        if (!r.askers.includes(g.gid)) { r.askers.push(g.gid); r.count += 1; }
        r.lastAt = now;
        const c = retryId(body);
        if (c) r.cids = { ...r.cids, [g.gid]: c };
        this.#mark('requests', r.id);
        this.#markGuest(g); // when they asked is theirs alone: saved with the guest
        this.#index(g.gid, r.id);
        g.lastAt = now;
        this.touch();
        return { id: r.id, status: REQUEST_STATUS[r.mark] };
      }
    }
    const f1 = this.#filter(title);
    const f2 = this.#filter(artist);
    const banned = title !== '' && this.couple.ban.some((b) => b.key === key || (b.key.endsWith(`|${key.split('|')[1]}`) && !artist));
    const r = {
      id: this.#id('r'), gid: g.gid, type, reqKind, name: g.name, text: f1.text, artist: f2.text, decade, style, duet,
      key, mark: (f1.hit || f2.hit) && !this.night.stars ? 'refuse' : banned ? 'refuse' : '',
      count: 1, askers: [g.gid], createdAt: now, lastAt: now,
    };
    const c = retryId(body);
    if (c) r.cids = { [g.gid]: c };
    this.requests.set(r.id, r);
    this.#mark('requests', r.id);
    this.#sent(g, r, now);
    // With "approve by itself" on, a new song request also shows as a request line on the TV.
    if (s.autoApprove && r.mark === '' && r.text) {
      const line = {
        id: this.#id('p'), gid: g.gid, kind: type, name: g.name, text: r.artist ? `${r.text} – ${r.artist}` : r.text,
        photo: '', color: s.allowGuestColors ? g.color : '', amount: '', status: 'pending', createdAt: now, lastAt: now,
        shownAt: 0, inFeed: false, reactions: {}, reactors: {}, reactTimes: [], hot: false, request: r.id,
      };
      this.posts.set(line.id, line);
      this.#mark('posts', line.id);
      this.#show(line);
    }
    this.touch();
    return { id: r.id, status: REQUEST_STATUS[r.mark] };
  }

  react(g, addr, body) {
    this.requireCanPost(g, addr);
    const s = this.settings;
    if (!s.allowReactions) throw new HttpError(403, 'Reactions are closed right now.');
    const emoji = str(body.emoji) ?? '';
    const ok = s.allowAllEmojis
      ? emoji.length > 0 && emoji.length <= 16 && ONE_EMOJI.test(emoji)
      : BASIC_EMOJIS.includes(emoji);
    if (!ok) throw new HttpError(400, 'Pick one of the reactions.');
    const id = str(body.id) ?? this.featuredPost()?.id;
    const p = id ? this.posts.get(id) : undefined;
    if (!p || p.status !== 'shown') throw new HttpError(404, 'That post is not on screen.');
    const mine = p.reactors[g.gid] ?? [];
    if (mine.includes(emoji) || (!s.allowMultipleEmojis && mine.length > 0)) throw new HttpError(409, 'You already reacted.');
    p.reactors[g.gid] = [...mine, emoji];
    p.reactions[emoji] = (p.reactions[emoji] ?? 0) + 1;
    const at = this.steady();
    p.reactTimes = p.reactTimes.filter((t) => at - t < s.hotWindowSec * 1000);
    p.reactTimes.push(at);
    if (!p.hot && p.reactTimes.length >= s.hotNeed) p.hot = true;
    g.lastAt = this.now();
    this.#mark('posts', p.id);
    this.#markGuest(g);
    this.touch();
  }

  castVote(g, addr, body) {
    this.requireCanPost(g, addr);
    const v = this.vote;
    const now = this.now();
    if (!v || v.closedAt || this.steady() >= v.endsAt) throw new HttpError(409, 'No vote is running.');
    const opt = v.options.find((o) => o.id === body.option);
    if (!opt) throw new HttpError(404, 'That answer is not in the vote.');
    if (!this.settings.allowUnlimitedVoting && v.voters[g.gid]) throw new HttpError(409, 'You already voted.');
    v.voters[g.gid] = opt.id;
    opt.votes += 1;
    g.votes += 1;
    g.lastAt = now;
    this.#mark('voters', g.gid);
    this.#markGuest(g);
    this.touch();
  }

  /** The guest page's view; g null gives the public part only (before joining). */
  guestState(g, addr) {
    const s = this.settings;
    const now = this.now();
    const posts = (g ? this.postsByGuest.get(g.gid) ?? [] : []).slice(-30).reverse().map((id) => {
      const p = this.posts.get(id);
      if (p) return { id, kind: p.kind, text: p.text, photo: p.photo, status: GUEST_STATUS[p.status], createdAt: p.createdAt };
      const r = this.requests.get(id);
      if (r) return { id, kind: r.reqKind, title: r.text, artist: r.artist, status: REQUEST_STATUS[r.mark] ?? 'waiting', createdAt: r.createdAt };
      return null;
    }).filter(Boolean);
    const v = this.#voteView(now);
    const f = this.featuredPost();
    return {
      ok: true,
      me: g ? { name: g.name, color: g.color, venue: g.venue, blocked: this.isBlocked(g.gid, addr) } : null,
      posts,
      open: {
        messages: s.allowMessages, requests: s.allowRequests && !this.night.reqLock, photos: s.allowPhotos,
        reactions: s.allowReactions, tips: s.tipLinks.some((t) => t), tipPosts: s.showTipsOnWall, music: s.reqMusic, video: s.reqVideo,
        karaoke: s.reqKaraoke, styles: s.reqStyles, decades: s.reqDecades, reqLock: this.night.reqLock,
        colors: s.allowGuestColors, allEmojis: s.allowAllEmojis,
      },
      tipLinks: s.tipLinks.map(guestLink).filter(Boolean),
      rules: this.night.rules.map((r) => r.text),
      emojis: BASIC_EMOJIS,
      look: this.guestLook,
      vote: v && {
        active: v.active, closed: v.closed, title: v.title, photo: v.photo, remain: v.remain,
        options: v.options.map((o) => ({ id: o.id, label: o.label, votes: o.votes })),
        mine: g ? this.vote.voters[g.gid] ?? '' : '', unlimited: s.allowUnlimitedVoting,
      },
      featured: f && { id: f.id, name: f.name, text: f.text, reactions: reactionText(f) },
    };
  }

  // ---- moderation ---------------------------------------------------------------------------------

  #post(id) {
    const p = typeof id === 'string' ? this.posts.get(id) : undefined;
    if (!p) throw new HttpError(404, 'No post with that id.');
    this.#mark('posts', p.id);
    return p;
  }

  #show(p) {
    const now = this.now();
    p.status = 'shown';
    p.shownAt = now;
    p.lastAt = now;
    p.inFeed = true;
    this.#mark('posts', p.id);
    this.#feature(p.id);
    this.#albumCopy?.(p);
  }

  setAlbumHook(fn) {
    this.#albumCopy = fn;
  }

  #albumCopy = null;

  #feature(id, front = false) {
    const q = this.featured.queue.filter((x) => x !== id);
    if (front) q.unshift(id); else q.push(id);
    this.featured.queue = q;
    this.advance();
  }

  /** Move the featured post on when its hold time is over. Returns whether anything changed. */
  advance() {
    const f = this.featured;
    const now = this.steady();
    const hold = this.settings.duration * 1000;
    let changed = false;
    if (f.current && !this.night.hold && now - f.since >= hold) {
      f.current = null;
      f.endedAt = f.since + hold;
      changed = true;
    }
    if (f.current && !this.posts.get(f.current)?.inFeed) {
      f.current = null;
      f.endedAt = now;
      changed = true;
    }
    while (!f.current && !this.night.hold && f.queue.length) {
      const id = f.queue.shift();
      if (this.posts.get(id)?.status === 'shown') {
        f.current = id;
        f.since = now;
      }
      changed = true;
    }
    if (!f.current && this.#replayAt() <= now) {
      const next = this.#replayNext();
      if (next) {
        f.current = next;
        f.since = now;
        f.replayed = next;
        changed = true;
      }
    }
    if (changed) this.touch();
    return changed;
  }

  /** When a quiet wall replays an older post (ms), or Infinity. */
  #replayAt() {
    const f = this.featured;
    if (f.current || f.queue.length || this.night.hold || !this.settings.repeatMessages) return Infinity;
    return (f.endedAt ?? 0) + REPLAY_GAP_MS;
  }

  /** The shown post after the last replayed one, oldest first, wrapping round. */
  #replayNext() {
    const feed = [];
    for (const p of this.posts.values()) if (p.inFeed && p.status === 'shown' && p.kind !== 'game') feed.push(p);
    if (!feed.length) return null;
    feed.sort((a, b) => a.shownAt - b.shownAt);
    const i = feed.findIndex((p) => p.id === this.featured.replayed);
    return feed[(i + 1) % feed.length].id;
  }

  featuredPost() {
    const id = this.featured.current;
    return id ? this.posts.get(id) : undefined;
  }

  /** When the featured post next changes by itself (ms), or Infinity. */
  featuredUntil() {
    if (this.night.hold) return Infinity;
    if (!this.featured.current) {
      // advance() runs before every read: a replay that is due but did not happen had nothing to replay, and
      // only a change (which bumps the version) can give it something.
      const at = this.#replayAt();
      return at <= this.steady() ? Infinity : at;
    }
    return this.featured.since + this.settings.duration * 1000;
  }

  show(id) {
    const p = this.#post(id);
    if (p.status === 'shown') this.#feature(p.id, true);
    else this.#show(p);
    this.touch();
  }

  highlight(id) {
    const p = this.#post(id);
    if (p.status !== 'shown') throw new HttpError(409, 'That post is not on screen.');
    p.inFeed = true;
    p.lastAt = this.now();
    this.#feature(p.id, true);
    this.touch();
  }

  remove(id) {
    const p = this.#post(id);
    p.status = 'removed';
    p.inFeed = false;
    this.#unfeature(p.id);
    this.touch();
  }

  reject(id) {
    const p = this.#post(id);
    p.status = 'rejected';
    p.inFeed = false;
    p.lastAt = this.now();
    this.#unfeature(p.id);
    this.touch();
  }

  restore(id) {
    const p = this.#post(id);
    if (p.status !== 'rejected' && p.status !== 'removed') throw new HttpError(409, 'That post is not rejected.');
    p.status = 'pending';
    p.lastAt = this.now();
    this.touch();
  }

  #unfeature(id) {
    this.featured.queue = this.featured.queue.filter((x) => x !== id);
    if (this.featured.current === id) { this.featured.current = null; this.featured.endedAt = this.steady(); }
    this.advance();
  }

  #request(id) {
    const r = typeof id === 'string' ? this.requests.get(id) : undefined;
    if (!r) throw new HttpError(404, 'No request with that id.');
    this.#mark('requests', r.id);
    return r;
  }

  requestMark(id, mark) {
    const r = this.#request(id);
    if (!['played', 'refuse', '', 'now'].includes(mark)) throw new HttpError(400, 'Unknown mark.');
    r.mark = mark;
    r.lastAt = this.now();
    this.touch();
  }

  drop(id) {
    this.#request(id);
    this.requests.delete(id);
    this.touch();
  }

  /** The guest id behind a post, request, tip or blocked entry id. */
  #guestOf(id) {
    if (typeof id !== 'string' || id === '') return undefined;
    if (this.guests.has(id) || this.blocked.has(id)) return id;
    return this.posts.get(id)?.gid ?? this.requests.get(id)?.gid;
  }

  block(id) {
    const gid = this.#guestOf(id);
    if (!gid || !this.guests.has(gid)) throw new HttpError(404, 'No guest behind that id.');
    this.blockGuest(gid);
  }

  blockGuest(gid) {
    const g = this.guests.get(gid);
    if (!g) throw new HttpError(404, 'No guest with that id.');
    if (!this.blocked.has(gid)) {
      this.blocked.set(gid, { id: gid, voter: gid, name: g.name, addr: g.addr && !isLocalAddr(g.addr) ? g.addr : '', createdAt: this.now() });
      this.#mark('blocked', gid);
    }
    this.#dropWaiting(gid);
    this.touch();
  }

  /** A blocked guest's waiting items leave the queues: posts and tips are rejected, their song requests refused. */
  #dropWaiting(gid) {
    const now = this.now();
    for (const id of this.postsByGuest.get(gid) ?? []) {
      const p = this.posts.get(id);
      if (p && p.status === 'pending') { p.status = 'rejected'; p.lastAt = now; this.#mark('posts', id); }
      const r = this.requests.get(id);
      if (!r || r.mark !== '') continue;
      this.#mark('requests', id);
      const others = (r.askers ?? [r.gid]).filter((x) => x !== gid);
      if (!others.length) { r.mark = 'refuse'; r.lastAt = now; continue; }
      // A song others asked for stays theirs.
      r.askers = others;
      r.count = others.length;
      if (r.gid === gid) { r.gid = others[0]; r.name = this.guests.get(others[0])?.name ?? r.name; }
    }
  }

  unblock(body) {
    if (body.all === true) {
      for (const gid of this.blocked.keys()) this.#mark('blocked', gid);
      this.blocked.clear();
      this.touch();
      return;
    }
    const gid = this.#guestOf(str(body.id) ?? str(body.voter));
    if (!gid || !this.blocked.has(gid)) throw new HttpError(404, 'That guest is not blocked.');
    this.blocked.delete(gid);
    this.#mark('blocked', gid);
    this.touch();
  }

  /** The DJ's own post, shown at once. */
  /** The id of the booth's post sent earlier with the same `cid` (a resend by the network layer), or ''. */
  boothRepeat(body) {
    const c = retryId(body);
    const hit = c ? this.boothCids.find((x) => x[0] === c) : null;
    return hit && this.posts.has(hit[1]) ? hit[1] : '';
  }

  boothPost(body, photo) {
    const name = cleanLine(str(body.name) ?? '', LIMITS.name) || 'DJ';
    let text = cleanLine(str(body.text) ?? '', LIMITS.text);
    if (text === '' && !photo) throw new HttpError(400, 'Type a shoutout or add a photo first.');
    if (text === '' && photo) text = 'sent a photo';
    const now = this.now();
    const p = {
      id: this.#id('p'), gid: '', kind: photo ? 'photo' : 'shoutout', name, text, photo: photo ? `/uploads/${photo}` : '',
      color: '', amount: '', status: 'pending', createdAt: now, lastAt: now, shownAt: 0, inFeed: false,
      reactions: {}, reactors: {}, reactTimes: [], hot: false, booth: true,
    };
    this.posts.set(p.id, p);
    this.#show(p);
    const c = retryId(body);
    if (c) this.boothCids = [...this.boothCids.slice(-49), [c, p.id]];
    this.touch();
    return p.id;
  }

  /** A game's note in the chat: a feed line of kind "game" named "Game", not featured. Returns its id. */
  gameNote(text) {
    const t = cleanLine(str(text) ?? '', LIMITS.text);
    if (t === '') return '';
    const now = this.now();
    const p = {
      id: this.#id('p'), gid: '', kind: 'game', name: 'Game', text: t, photo: '', color: '', amount: '',
      status: 'shown', createdAt: now, lastAt: now, shownAt: now, inFeed: true,
      reactions: {}, reactors: {}, reactTimes: [], hot: false, booth: true,
    };
    this.posts.set(p.id, p);
    this.#mark('posts', p.id);
    this.touch();
    return p.id;
  }

  next() {
    const f = this.featured;
    if (f.current) f.endedAt = this.steady();
    f.current = null;
    if (!f.queue.length) {
      const oldest = [...this.posts.values()].find((p) => p.status === 'pending' && p.kind !== 'tip');
      if (oldest) { this.#show(oldest); this.touch(); return; }
    }
    this.advance();
    this.touch();
  }

  skip() {
    if (this.featured.current) this.featured.endedAt = this.steady();
    this.featured.current = null;
    this.advance();
    this.touch();
  }

  clearFeed() {
    for (const p of this.posts.values()) {
      if (p.inFeed) { p.inFeed = false; this.#mark('posts', p.id); }
    }
    this.featured.current = null;
    this.featured.queue = [];
    this.featured.endedAt = this.steady();
    this.touch();
  }

  nightAction(body) {
    const a = str(body.action);
    const n = this.night;
    switch (a) {
      case 'hold':
        n.hold = !n.hold;
        if (!n.hold) this.featured.since = this.steady();
        break;
      case 'look': {
        const word = cleanLine(str(body.word) ?? '', 30).toLowerCase();
        if (!LOOKS.includes(word)) throw new HttpError(400, 'Pick a background first.');
        this.look = { word, until: this.steady() + LOOK_MS };
        break;
      }
      case 'screen':
        if (typeof body.on !== 'boolean') throw new HttpError(400, 'on must be true or false.');
        n.tv = body.on;
        break;
      case 'req-lock':
        if (typeof body.on !== 'boolean') throw new HttpError(400, 'on must be true or false.');
        n.reqLock = body.on;
        break;
      case 'stars':
        if (typeof body.on !== 'boolean') throw new HttpError(400, 'on must be true or false.');
        n.stars = body.on;
        break;
      case 'rules-set': {
        if (!Array.isArray(body.lines) || body.lines.length > 50) throw new HttpError(400, 'lines must be a list.');
        const rules = [];
        for (const l of body.lines) {
          if (!l || typeof l !== 'object' || typeof l.text !== 'string') throw new HttpError(400, 'Each rule needs a text.');
          const text = cleanLine(l.text, LIMITS.rule);
          if (text && l.on !== false) rules.push({ text });
        }
        n.rules = rules;
        break;
      }
      case 'add-word': {
        const w = cleanWord(body.word);
        if (!w) throw new HttpError(400, 'Type a word first.');
        if (!n.words.some((x) => x.w.toLowerCase() === w.toLowerCase())) n.words.push({ w, off: false });
        break;
      }
      case 'word-off': {
        const w = cleanWord(body.word);
        if (typeof body.off !== 'boolean') throw new HttpError(400, 'off must be true or false.');
        const hit = n.words.filter((x) => x.w.toLowerCase() === w.toLowerCase());
        if (!hit.length) throw new HttpError(404, 'That word is not in the list.');
        for (const x of hit) x.off = body.off;
        break;
      }
      case 'delete-word': {
        const w = cleanWord(body.word);
        const before = n.words.length;
        n.words = n.words.filter((x) => x.w.toLowerCase() !== w.toLowerCase());
        if (n.words.length === before) throw new HttpError(404, 'That word is not in the list.');
        break;
      }
      case 'get-list':
        if (!n.words.length) n.words = BUILT_IN_WORDS.map((w) => ({ w, off: false }));
        break;
      default:
        throw new HttpError(400, 'Unknown night action.');
    }
    this.advance();
    this.touch();
  }

  // ---- votes --------------------------------------------------------------------------------------

  voteStart(body, photo) {
    if (body.title !== undefined && typeof body.title !== 'string') throw new HttpError(400, 'title must be text.');
    if (!Array.isArray(body.options)) throw new HttpError(400, 'options must be a list.');
    const labels = body.options.map((o) => (typeof o === 'string' ? cleanLine(o, LIMITS.option) : null));
    if (labels.some((o) => o === null)) throw new HttpError(400, 'Each answer must be text.');
    const opts = labels.filter(Boolean);
    if (opts.length < 2) throw new HttpError(400, 'Add at least two answers.');
    if (opts.length > 4) throw new HttpError(400, 'A vote has at most four answers.');
    const now = this.steady();
    let ms;
    if (body.endAt !== undefined) {
      // an end time of day is read on the wall clock, then kept as the time left from now
      const m = typeof body.endAt === 'string' ? /^(\d{1,2}):(\d{2}):(\d{2})$/.exec(body.endAt) : null;
      if (!m || +m[1] > 23 || +m[2] > 59 || +m[3] > 59) throw new HttpError(400, 'endAt must be HH:MM:SS.');
      const today = this.now();
      const end = new Date(today);
      end.setHours(+m[1], +m[2], +m[3], 0);
      if (end.getTime() <= today) end.setDate(end.getDate() + 1);
      ms = end.getTime() - today;
    } else {
      if (typeof body.duration !== 'number' || !Number.isFinite(body.duration)) throw new HttpError(400, 'Give a duration or an end time.');
      ms = Math.min(86400, Math.max(5, Math.trunc(body.duration))) * 1000;
    }
    for (const gid of Object.keys(this.vote?.voters ?? {})) this.#mark('voters', gid);
    this.vote = {
      id: this.#id('v'), title: cleanLine(body.title ?? '', LIMITS.voteTitle) || 'Vote', photo: photo ? `/uploads/${photo}` : '',
      options: opts.map((label, i) => ({ id: `o${i + 1}`, label, votes: 0, color: VOTE_COLORS[i] })),
      startedAt: now, endsAt: now + ms, closedAt: 0, voters: {},
    };
    this.touch();
  }

  voteStop() {
    if (this.vote && !this.vote.closedAt) {
      this.vote.closedAt = Math.min(this.steady(), this.vote.endsAt);
      this.touch();
    }
  }

  #voteView(now) {
    const v = this.vote;
    if (!v) return null;
    const closedAt = v.closedAt || (now >= v.endsAt ? v.endsAt : 0);
    if (closedAt && now - closedAt >= VOTE_SHOW_CLOSED_MS) return null;
    return {
      active: true, closed: !!closedAt, title: v.title, photo: v.photo,
      remain: closedAt ? 0 : Math.ceil((v.endsAt - now) / 1000),
      duration: Math.round((v.endsAt - v.startedAt) / 1000),
      closedFor: closedAt ? Math.floor((now - closedAt) / 1000) : 0,
      options: v.options,
      next: closedAt ? closedAt + (Math.floor((now - closedAt) / 1000) + 1) * 1000
        : v.endsAt - (Math.ceil((v.endsAt - now) / 1000) - 1) * 1000,
    };
  }

  voteView(now = this.steady()) {
    return this.#voteView(now);
  }

  // ---- songs the plug-in reports on ---------------------------------------------------------------

  /** {title, artist} of a request or couple-list song, or null. */
  songById(id) {
    const r = (typeof id === 'string' ? this.requests.get(id) : undefined) ?? this.couple.must.find((c) => c.id === id) ?? this.couple.ban.find((c) => c.id === id);
    return r ? { title: r.text ?? r.title ?? '', artist: r.artist ?? '' } : null;
  }

  /** The song now playing (cleaned): the request playing until now is played, a waiting one for it plays. */
  markNowPlaying(title, artist) {
    const key = songKey(artist, title);
    for (const r of this.requests.values()) {
      const before = r.mark;
      if (r.mark === 'now') r.mark = 'played';
      if (title && r.mark === '' && (r.key === key || (songKey('', title) === songKey('', r.text) && !r.artist))) r.mark = 'now';
      if (r.mark !== before) this.#mark('requests', r.id);
    }
    this.touch();
  }

  // ---- album copies --------------------------------------------------------------------------------

  noteAlbumCopy(file) {
    this.album.push(file);
  }

  /** Forget the album copies and hand back their paths (the caller deletes the files). */
  takeAlbum() {
    const files = this.album;
    this.album = [];
    this.touch();
    return files;
  }

  // ---- settings and profiles ----------------------------------------------------------------------

  applySettingsBody(body) {
    const { changes, error } = checkSettings(body);
    if (error) throw new HttpError(400, error);
    const before = JSON.stringify(this.settings);
    applySettings(this.settings, changes);
    if (JSON.stringify(this.settings) !== before) this.#settingsChanged(before);
  }

  /** before: the settings as JSON before the change. */
  #settingsChanged(before) {
    // the revision the settings had before, so a change undone by a failed save reads as no change at all
    this.settingsBefore ??= { rev: this.settingsRev, json: before };
    this.settingsRev += 1;
    this.touch();
  }

  profileSave(name) {
    const n = cleanLine(str(name) ?? '', 40);
    if (!n) throw new HttpError(400, 'Type a name for the profile.');
    const settings = Object.fromEntries(PROFILE_KEYS.map((k) => [k, structuredClone(this.settings[k])]));
    const old = this.profiles.find((p) => p.name.toLowerCase() === n.toLowerCase());
    if (old) old.settings = settings;
    else {
      if (this.profiles.length >= 50) throw new HttpError(409, 'Delete a profile first: 50 is the most.');
      this.profiles.push({ id: this.#id('t'), name: n, settings });
    }
    this.touch();
  }

  profileLoad(id) {
    const p = this.profiles.find((x) => x.id === id);
    if (!p) throw new HttpError(404, 'No profile with that id.');
    const before = JSON.stringify(this.settings);
    applySettings(this.settings, checkSettings(p.settings, { lenient: true }).changes);
    this.#settingsChanged(before);
  }

  profileDelete(id) {
    const before = this.profiles.length;
    this.profiles = this.profiles.filter((x) => x.id !== id);
    if (this.profiles.length === before) throw new HttpError(404, 'No profile with that id.');
    this.touch();
  }

  // ---- couple lists -------------------------------------------------------------------------------

  #coupleItem(id) {
    for (const list of ['must', 'ban']) {
      const c = this.couple[list].find((x) => x.id === id);
      if (c) return [list, c];
    }
    throw new HttpError(404, 'No song with that id.');
  }

  coupleAdd(body) {
    const list = str(body.list);
    if (list !== 'must' && list !== 'ban') throw new HttpError(400, 'list must be must or ban.');
    const title = cleanLine(str(body.title) ?? '', LIMITS.title);
    const artist = cleanLine(str(body.artist) ?? '', LIMITS.artist);
    if (!title) throw new HttpError(400, 'Type a song first.');
    const now = this.now();
    this.couple[list].push({ id: this.#id('c'), type: list, title, name: title, text: title, artist, key: songKey(artist, title), mark: '', added: false, createdAt: now, lastAt: now });
    this.touch();
  }

  coupleMark(body) {
    const [, c] = this.#coupleItem(str(body.id));
    if (body.added !== undefined) {
      if (typeof body.added !== 'boolean') throw new HttpError(400, 'added must be true or false.');
      c.added = body.added;
    } else {
      if (body.mark !== 'played' && body.mark !== '') throw new HttpError(400, 'Unknown mark.');
      c.mark = body.mark;
    }
    c.lastAt = this.now();
    this.touch();
  }

  coupleDrop(id) {
    const [list, c] = this.#coupleItem(str(id));
    this.couple[list] = this.couple[list].filter((x) => x !== c);
    this.touch();
  }

  // ---- booth views --------------------------------------------------------------------------------

  /** Guests, most recently active first, at most `cap`. */
  clients(cap = 1000) {
    return [...this.guests.values()].sort((a, b) => b.lastAt - a.lastAt).slice(0, cap).map((g) => this.clientRow(g));
  }

  /** [posts, requests] a guest sent (what their client row counts). */
  sentBy(gid) {
    const ids = this.postsByGuest.get(gid) ?? [];
    let reqs = 0;
    for (const id of ids) if (this.requests.has(id)) reqs += 1;
    return [ids.length - reqs, reqs];
  }

  clientRow(g, sent = this.sentBy(g.gid)) {
    const [posts, reqs] = sent;
    return {
      voter: g.gid, id: g.gid, name: g.name, lastAt: g.lastAt, createdAt: g.createdAt, count: g.posts,
      activity: `${counted(posts, 'post')} · ${counted(reqs, 'request')}${g.venue ? ' · venue' : ''}`,
      blocked: this.blocked.has(g.gid), type: g.venue ? 'venue' : '',
    };
  }

  postRow(p) {
    return {
      // A karaoke request's line on the TV is a request row to the booth.
      id: p.id, type: p.kind === 'karaoke' ? 'request' : p.kind, name: p.name, text: p.text, photo: p.photo, voter: p.gid, color: p.color,
      createdAt: p.createdAt, lastAt: p.lastAt, hot: p.hot, amount: p.amount, reactions: reactionText(p),
      pinned: this.featured.current === p.id,
    };
  }

  /** Minutes a waiting request has waited (0 once it is marked). */
  waitMin(r, now) {
    return r.mark === '' ? Math.max(0, Math.floor((now - r.createdAt) / 60000)) : 0;
  }

  /** Every song request is a "request" row to the booth, whatever its kind; `reqKind` tells music, video and karaoke apart. */
  requestRow(r, now) {
    return {
      id: r.id, type: 'request', reqKind: r.reqKind, name: r.name, text: r.text, artist: r.artist, decade: r.decade,
      style: r.style, duet: r.duet, mark: r.mark, count: r.count, voter: r.gid, createdAt: r.createdAt, lastAt: r.lastAt,
      waitMin: this.waitMin(r, now),
    };
  }

  blockedRow(b) {
    return { id: b.id, voter: b.voter, name: b.name, createdAt: b.createdAt, text: 'blocked' };
  }

  coupleRow(c) {
    return { id: c.id, type: c.type, name: c.title, title: c.title, text: c.title, artist: c.artist, mark: c.mark, added: c.added, createdAt: c.createdAt, lastAt: c.lastAt };
  }

  /** The booth's view of the night without its lists (booth-state.js adds them). */
  stateHead(now = this.steady()) {
    const v = this.#voteView(now);
    return {
      ok: true,
      venuePin: this.venuePin,
      settings: this.settings,
      night: { tv: this.night.tv, hold: this.night.hold, reqLock: this.night.reqLock, stars: this.night.stars, rules: this.night.rules, words: this.night.words },
      voteActive: !!v, voteClosed: !!v?.closed, voteTitle: v?.title ?? '', voteRemain: v?.remain ?? 0,
      voteSummary: v ? v.options.map((o) => `${o.label} ${o.votes}`).join(' · ') : '',
      guestLooks: GUEST_LOOKS, guestLookActive: this.guestLook,
      guestBgStatus: `Guests see the ${GUEST_LOOKS.find((l) => l.id === this.guestLook)?.name ?? 'TAVRO'} look.`,
    };
  }

  setGuestLook(id) {
    if (!GUEST_LOOKS.some((l) => l.id === id)) throw new HttpError(404, 'No look with that id.');
    this.guestLook = id;
    this.touch();
  }
}

function cleanWord(w) {
  if (typeof w !== 'string') throw new HttpError(400, 'word must be text.');
  let raw = w.trim();
  if (raw.endsWith('   off')) raw = raw.slice(0, -6);
  return cleanLine(raw, LIMITS.word);
}

/** "1 post", "2 posts". */
function counted(n, word) {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

export function reactionText(p) {
  return Object.entries(p.reactions ?? {}).sort((a, b) => b[1] - a[1]).map(([e, n]) => `${e}:${n}`).join(',');
}

function isLocalAddr(addr) {
  return addr === '127.0.0.1' || addr === '::1' || addr.startsWith('::ffff:127.') || addr.startsWith('127.');
}

function guestLink(t) {
  if (!t) return '';
  const s = /^[a-z][a-z0-9+.-]*:/i.test(t) ? t : `https://${t}`;
  try {
    const u = new URL(s);
    return u.protocol === 'https:' || u.protocol === 'http:' ? u.href : '';
  } catch {
    return '';
  }
}
