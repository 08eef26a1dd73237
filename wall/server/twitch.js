// Twitch music safety: the imported catalog, the restricted artists and the DJ's own marks.
import { cleanLine, parseCsv, csvLine, songKey } from './text.js';
import { HttpError } from './wall.js';

export const DEFAULT_RESTRICTED = [];
const STATUS_TEXT = { allowed: 'Allowed', restricted: 'Not safe', unknown: 'Unknown' };
const MAX_ROWS = 100_000;

export class Twitch {
  constructor(saved) {
    const s = saved ?? {};
    this.catalog = new Map((s.catalog ?? []).map((r) => [songKey(r.artist, r.title), r]));
    this.marks = new Map((s.marks ?? []).map((r) => [songKey(r.artist, r.title), r]));
    this.restricted = Array.isArray(s.restricted) ? s.restricted : [...DEFAULT_RESTRICTED];
    this.version = 1;
  }

  snapshot() {
    return { v: 1, catalog: [...this.catalog.values()], marks: [...this.marks.values()], restricted: this.restricted };
  }

  /** "allowed", "restricted" or "unknown". */
  status(artist, title) {
    const key = songKey(artist, title);
    const mark = this.marks.get(key);
    if (mark) return mark.status;
    const a = key.split('|')[0];
    if (a && this.restricted.some((r) => songKey(r, '').split('|')[0] === a)) return 'restricted';
    return this.catalog.get(key)?.status ?? 'unknown';
  }

  statusText(artist, title) {
    return STATUS_TEXT[this.status(artist, title)];
  }

  mark(body) {
    const title = cleanLine(typeof body.title === 'string' ? body.title : '', 200);
    const artist = cleanLine(typeof body.artist === 'string' ? body.artist : '', 200);
    if (!['allowed', 'restricted', 'clear'].includes(body.status)) throw new HttpError(400, 'status must be allowed, restricted or clear.');
    if (!title && !artist) throw new HttpError(400, 'Pick a song first.');
    const key = songKey(artist, title);
    if (body.status === 'clear') this.marks.delete(key);
    else this.marks.set(key, { artist, title, status: body.status });
    this.version += 1;
  }

  restrictedAction(body) {
    if (body.action === 'restore') {
      this.restricted = [...DEFAULT_RESTRICTED];
    } else if (body.action === 'add' || body.action === 'remove') {
      const artist = cleanLine(typeof body.artist === 'string' ? body.artist : '', 200);
      if (!artist) throw new HttpError(400, 'Type an artist first.');
      const k = songKey(artist, '');
      const rest = this.restricted.filter((a) => songKey(a, '') !== k);
      this.restricted = body.action === 'add' ? [...rest, artist] : rest;
    } else {
      throw new HttpError(400, 'Unknown action.');
    }
    this.version += 1;
  }

  /** Import a catalog CSV. Returns the number of rows taken. */
  importCsv(text) {
    const rows = parseCsv(text);
    if (!rows.length) throw new HttpError(400, 'That file has no songs in it. Use a CSV with artist and title columns.');
    let ai = 0;
    let ti = 1;
    let si = -1;
    const head = rows[0].map((h) => h.trim().toLowerCase());
    const find = (...names) => head.findIndex((h) => names.includes(h));
    if (find('artist', 'artists', 'artist name') >= 0 && find('title', 'song', 'track', 'song title', 'track name') >= 0) {
      ai = find('artist', 'artists', 'artist name');
      ti = find('title', 'song', 'track', 'song title', 'track name');
      si = find('status', 'safe', 'allowed');
      rows.shift();
    }
    let taken = 0;
    for (const r of rows) {
      if (taken >= MAX_ROWS) break;
      const artist = cleanLine(r[ai] ?? '', 200);
      const title = cleanLine(r[ti] ?? '', 200);
      if (!title) continue;
      const st = si >= 0 ? (r[si] ?? '').trim().toLowerCase() : '';
      const status = /^(restricted|not safe|unsafe|no|false|0|blocked)$/.test(st) ? 'restricted' : 'allowed';
      this.catalog.set(songKey(artist, title), { artist, title, status });
      taken += 1;
    }
    if (!taken) throw new HttpError(400, 'That file has no songs in it. Use a CSV with artist and title columns.');
    this.version += 1;
    return taken;
  }

  clearCatalog() {
    this.catalog.clear();
    this.version += 1;
  }

  list(name, q) {
    const needle = cleanLine(q ?? '', 200).toLowerCase();
    const match = (a) => !needle || a.toLowerCase().includes(needle);
    if (name === 'restricted') return { artists: this.restricted.filter(match) };
    const want = name === 'allowed' ? 'allowed' : 'restricted';
    const rows = [];
    for (const m of this.marks.values()) if (m.status === want && match(m.artist)) rows.push({ artist: m.artist, title: m.title });
    for (const [k, r] of this.catalog) {
      if (rows.length >= 500) break;
      if (r.status === want && !this.marks.has(k) && match(r.artist)) rows.push({ artist: r.artist, title: r.title });
    }
    return { catalogRows: rows.slice(0, 500) };
  }

  /** Every song the wall knows, with its status. extra: songs from requests and decks. */
  songs(extra) {
    const seen = new Map();
    const add = (artist, title) => {
      if (!title) return;
      const k = songKey(artist, title);
      if (!seen.has(k)) seen.set(k, { artist, title });
    };
    for (const m of this.marks.values()) add(m.artist, m.title);
    for (const s of extra) add(s.artist, s.title);
    for (const r of this.catalog.values()) add(r.artist, r.title);
    return [...seen.values()];
  }

  search(q, status, extra) {
    const needle = cleanLine(q ?? '', 200).toLowerCase();
    const want = { safe: 'allowed', unsafe: 'restricted', unknown: 'unknown' }[status];
    const out = [];
    for (const s of this.songs(extra)) {
      if (out.length >= 200) break;
      if (needle && !`${s.artist} ${s.title}`.toLowerCase().includes(needle)) continue;
      const st = this.status(s.artist, s.title);
      if (want && st !== want) continue;
      out.push({ artist: s.artist, title: s.title, status: STATUS_TEXT[st] });
    }
    return out;
  }

  exportCsv(extra) {
    const lines = [csvLine(['artist', 'title', 'status'])];
    for (const s of this.songs(extra)) lines.push(csvLine([s.artist, s.title, STATUS_TEXT[this.status(s.artist, s.title)]]));
    return `${lines.join('\r\n')}\r\n`;
  }
}
