// The night on disk: a snapshot (wall-state.json) and beside it an append-only journal of changes
// (wall-journal-<gen>.jsonl). A save appends only the records that changed, in one line per group of
// changes, and syncs it before any of the group's callers is answered (group commit). When the journal has
// grown past the snapshot's size the snapshot is rewritten in the background from the saved records, and
// the journals it covers are deleted.
//
// Records: every post, request, guest, blocked guest and vote ballot is one record ("posts\t<id>", ...);
// everything else is one record per top-level key ("top\t<key>"). A journal line is
//   <12 hex of sha1(json)> <json>\n   with json = {"at":<ms>,"t":<steady ms>,"r":[[key, value or null], ...]}
// (at: the wall clock, t: the steady timeline of clock.js; a line without t is from a wall without it).
// A line whose check fails (a torn last write) ends that journal: it and anything after it are ignored.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import crypto from 'node:crypto';
import { writeFileAtomic, syncDir, keepAside } from '../persist.js';
import { isObj } from './shape.js';

export const SNAPSHOT = 'wall-state.json';
const JOURNAL = /^wall-journal-(\d+)\.jsonl$/;
const journalName = (gen) => `wall-journal-${gen}.jsonl`;
// Collections kept as one record per item: lists (by the item's id) and maps (by key).
const LISTS = ['posts', 'requests'];
const MAPS = ['guests', 'blocked', 'voters'];
export const KEYED = [...LISTS, ...MAPS];
const MB = 1024 * 1024;
// The snapshot is rewritten once the journal is larger than it, and never for less than this.
export const COMPACT_MIN_BYTES = 4 * MB;
// While saves follow each other closely (the last line was written less than BUSY_MS ago), a save asked with
// {gather: true} (a guest's post: many phones post at once, none waits for another) that would go alone waits
// for one more, at most this long, so one line and one sync serve several requests: each sync of an append
// writes at least a whole file system block, whatever the size of the line. Saves that gathered while a line
// was synced, a save on a quiet wall, and every other save (a caller that waits for its save before the next
// one, as a game does, would wait the window every time) write at once; one arriving ends a wait.
export const GROUP_WINDOW_MS = 10;
const BUSY_MS = 50;

/**
 * A top-level value its owner has already turned into JSON text (and keeps while it does not change), so a
 * save neither copies nor serialises it again: tops() may give one in place of the value.
 */
export class SavedText {
  constructor(json) {
    this.json = json;
  }
}

const textOf = (v) => (v instanceof SavedText ? v.json : JSON.stringify(v));

const check = (json) => crypto.createHash('sha1').update(json).digest('hex').slice(0, 12);

/** The journal files in a folder, oldest first: [{gen, file}]. */
function journals(dir) {
  let names = [];
  try { names = fs.readdirSync(dir); } catch { return []; }
  return names.map((n) => [n, JOURNAL.exec(n)]).filter(([, m]) => m)
    .map(([n, m]) => ({ gen: Number(m[1]), file: path.join(dir, n) })).sort((a, b) => a.gen - b.gen);
}

/** A state object as records: Map key -> value. Items without an id cannot be records and are counted. */
function toRecords(s, found) {
  const recs = new Map();
  for (const [k, v] of Object.entries(s)) {
    if (KEYED.includes(k) || k === 'journalGen' || k === 'savedAt' || k === 'steadyAt') continue;
    recs.set(`top\t${k}`, v);
  }
  // A vote saved before ballots were records carries them inline.
  if (isObj(s.vote) && isObj(s.vote.voters)) {
    const { voters, ...vote } = s.vote;
    recs.set('top\tvote', vote);
    if (!isObj(s.voters)) s = { ...s, voters };
  }
  for (const k of LISTS) {
    if (s[k] === undefined) continue;
    if (!Array.isArray(s[k])) { found.note(k, 'dropped'); continue; }
    for (const item of s[k]) {
      if (isObj(item) && typeof item.id === 'string') recs.set(`${k}\t${item.id}`, item);
      else found.note(k.slice(0, -1), 'dropped');
    }
  }
  for (const k of MAPS) {
    if (s[k] === undefined) continue;
    if (!isObj(s[k])) { found.note(k, 'dropped'); continue; }
    for (const [id, v] of Object.entries(s[k])) recs.set(`${k}\t${id}`, v);
  }
  return recs;
}

/** Records back to a state object (lists and maps in the order their items were first saved). */
function fromRecords(recs) {
  const s = {};
  for (const k of LISTS) s[k] = [];
  for (const k of MAPS) s[k] = {};
  for (const [key, v] of recs) {
    const i = key.indexOf('\t');
    const kind = key.slice(0, i);
    const id = key.slice(i + 1);
    if (kind === 'top') s[id] = v;
    else if (LISTS.includes(kind)) s[kind].push(v);
    else if (MAPS.includes(kind)) s[kind][id] = v;
  }
  return s;
}

/**
 * Read the night: the snapshot, then every journal it does not cover, in order.
 * Returns {state (null when nothing was saved), savedAt (ms of the last saved change, 0 if unknown), resumeAt
 * ({wall, steady} of the last save read, for the clock to continue from; steady 0 when not saved), files
 * (read, for keeping aside), damaged (a file that could not be read was moved aside)}.
 */
export function readNight(dir, { log, found }) {
  const file = path.join(dir, SNAPSHOT);
  let snap = null;
  let savedAt = 0;
  let resumeAt = null;
  const stamp = (w, t) => { resumeAt = { wall: w, steady: typeof t === 'number' && Number.isFinite(t) ? t : 0 }; };
  const files = [];
  let damaged = false;
  try {
    const text = fs.readFileSync(file, 'utf8');
    try { snap = JSON.parse(text); } catch { snap = undefined; }
    if (!isObj(snap)) {
      const aside = keepAside(file, { move: true });
      log(`wall: ${SNAPSHOT} could not be read; kept as ${path.basename(aside)}`);
      snap = null;
      damaged = true;
    } else {
      files.push(file);
      // A snapshot from before the journal: its last change is when it was written.
      savedAt = typeof snap.savedAt === 'number' ? snap.savedAt : fs.statSync(file).mtimeMs;
      stamp(savedAt, snap.steadyAt);
    }
  } catch (err) {
    if (err.code !== 'ENOENT') throw err;
  }
  const from = Number.isInteger(snap?.journalGen) ? snap.journalGen : 0;
  const recs = snap ? toRecords(snap, found) : new Map();
  let any = !!snap;
  for (const j of journals(dir)) {
    if (j.gen < from) continue;
    const text = fs.readFileSync(j.file, 'utf8');
    const lines = text.split('\n');
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i];
      if (line === '') continue;
      const rec = parseLine(line, i === lines.length - 1);
      if (!rec) {
        if (i < lines.length - 1) {
          const aside = keepAside(j.file);
          log(`wall: ${path.basename(j.file)} has a damaged record at line ${i + 1}; the rest of it is ignored (kept as ${path.basename(aside)})`);
          damaged = true;
        }
        break;
      }
      any = true;
      if (typeof rec.at === 'number') { savedAt = Math.max(savedAt, rec.at); stamp(rec.at, rec.t); }
      for (const [key, v] of rec.r) {
        if (v === null) recs.delete(key);
        else recs.set(key, v);
      }
    }
    files.push(j.file);
  }
  return { state: any ? fromRecords(recs) : null, savedAt, resumeAt, files, damaged };
}

function parseLine(line, last) {
  if (last) return null; // no newline yet: the write was cut short
  const sp = line.indexOf(' ');
  if (sp !== 12) return null;
  const json = line.slice(13);
  if (check(json) !== line.slice(0, 12)) return null;
  try {
    const rec = JSON.parse(json);
    if (isObj(rec) && Array.isArray(rec.r) && rec.r.every((x) => Array.isArray(x) && x.length === 2 && typeof x[0] === 'string')) return rec;
  } catch { /* not a record */ }
  return null;
}

/**
 * Saves the night. source: {
 *   tops(): {key: value} of everything that is not a keyed record (a value may be a SavedText),
 *   keyed(): iterable of [kind, id, value] (every keyed record, for the snapshot at start),
 *   value(kind, id): the record now, or undefined when it is gone,
 *   takeDirty(): iterable of "kind\tid" changed since the last call,
 *   reload(state): put this saved state back in memory (after a failed save)
 * }
 * io.write(fh, buffer): how a journal line is written (tests inject a failing disk).
 */
export class StateStore {
  constructor({ dir, source, now, steady = now, log, io = {}, compactMinBytes = COMPACT_MIN_BYTES, groupMs = GROUP_WINDOW_MS }) {
    this.dir = dir;
    this.source = source;
    this.now = now; // the wall clock: when a change was saved
    this.steady = steady; // the steady timeline at that moment (a restart continues it)
    this.log = log;
    this.write = io.write ?? ((fh, buf) => fh.write(buf));
    this.compactMinBytes = compactMinBytes;
    this.groupMs = groupMs;
    this.lastWrite = -Infinity; // performance.now() when the last line was on disk
    this.image = new Map(); // key -> JSON text as last saved durably
    this.gen = 0;
    this.fh = null;
    this.journalBytes = 0;
    this.snapshotBytes = 0;
    this.savedAt = 0;
    this.steadyAt = 0;
    this.mustCompact = false;
    this.compacting = null;
    this.writing = null;
    this.waiters = [];
    this.another = null; // ends the wait for one more save (see GROUP_WINDOW_MS)
    this.stats = { groups: 0, records: 0, bytes: 0, compactions: 0 };
  }

  /**
   * First save after loading: the whole night from memory into a new snapshot, then a new journal. Old
   * journals go. savedAt: the time of the last saved change (a restart is not a change).
   */
  async start(savedAt) {
    this.savedAt = savedAt;
    this.steadyAt = this.steady() - Math.max(0, this.now() - savedAt); // the timeline went on from there
    this.gen = journals(this.dir).reduce((g, j) => Math.max(g, j.gen), 0);
    for (const [k, v] of Object.entries(this.source.tops())) this.image.set(`top\t${k}`, textOf(v));
    for (const [kind, id, v] of this.source.keyed()) this.image.set(`${kind}\t${id}`, JSON.stringify(v));
    [...this.source.takeDirty()];
    try {
      await this.#compact();
    } catch (err) {
      this.log(`wall: could not save ${SNAPSHOT}: ${err.code ?? err.message}`);
      this.mustCompact = true;
    }
  }

  /**
   * Resolves once every change made before the call is on disk; rejects (and undoes them) when it failed.
   * gather: the save may wait a moment for others (see GROUP_WINDOW_MS).
   */
  commit({ gather = false } = {}) {
    return new Promise((resolve, reject) => {
      this.waiters.push({ resolve, reject, gather });
      this.another?.();
      this.#kick();
    });
  }

  /** Run save rounds until no change waits (a round may finish at once when nothing changed). */
  #kick() {
    if (this.writing) return;
    this.writing = this.#rounds().finally(() => {
      this.writing = null;
      if (this.waiters.length) this.#kick();
    });
  }

  /** Wait for every save asked so far, and for a snapshot being written. */
  async flush() {
    while (this.writing || this.compacting) {
      await this.writing;
      await this.compacting;
    }
  }

  async close() {
    await this.flush();
    await this.fh?.close().catch(() => {});
    this.fh = null;
  }

  async #rounds() {
    await null; // start after the caller's own code, so this.writing is set first
    while (this.waiters.length) {
      if (this.groupMs > 0 && this.waiters.length === 1 && this.waiters[0].gather && performance.now() - this.lastWrite < BUSY_MS) {
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, this.groupMs);
          this.another = () => { clearTimeout(timer); resolve(); };
        });
        this.another = null;
      }
      const batch = this.waiters;
      this.waiters = [];
      try {
        if (this.mustCompact) {
          await this.compacting;
          await this.#compact();
        }
        const at = this.now();
        const t = this.steady();
        const changes = this.#changes();
        if (changes.length) {
          const json = `{"at":${at},"t":${t},"r":[${changes.map(([k, s]) => `[${JSON.stringify(k)},${s ?? 'null'}]`).join(',')}]}`;
          await this.#append(Buffer.from(`${check(json)} ${json}\n`));
          for (const [k, s] of changes) {
            if (s === null) this.image.delete(k);
            else this.image.set(k, s);
          }
          this.savedAt = at;
          this.steadyAt = t;
          this.stats.groups += 1;
          this.stats.records += changes.length;
        }
        for (const w of batch) w.resolve();
        if (!this.compacting && this.journalBytes > Math.max(this.compactMinBytes, this.snapshotBytes)) await this.#compactInBackground();
      } catch (err) {
        this.log(`wall: could not save the night: ${err.code ?? err.message}`);
        // Nothing of it happened: memory goes back to what is on disk, and every change not saved yet fails.
        this.mustCompact = true;
        const all = [...batch, ...this.waiters];
        this.waiters = [];
        this.#rollback();
        for (const w of all) w.reject(err);
      }
    }
  }

  /** [key, JSON text or null] of every record that differs from what is saved. */
  #changes() {
    const out = [];
    for (const key of this.source.takeDirty()) {
      const i = key.indexOf('\t');
      const v = this.source.value(key.slice(0, i), key.slice(i + 1));
      const s = v === undefined ? null : JSON.stringify(v);
      if (s !== (this.image.get(key) ?? null)) out.push([key, s]);
    }
    for (const [k, v] of Object.entries(this.source.tops())) {
      const key = `top\t${k}`;
      const s = v === undefined ? null : textOf(v);
      if (s !== (this.image.get(key) ?? null)) out.push([key, s]);
    }
    return out;
  }

  async #append(buf) {
    if (!this.fh) await this.#openJournal();
    try {
      await this.write(this.fh, buf);
      await this.fh.datasync();
    } catch (err) {
      // Cut a partial line off so nothing after it is hidden behind it; the next save starts a new journal anyway.
      await this.fh.truncate(this.journalBytes).catch(() => {});
      throw err;
    }
    this.journalBytes += buf.length;
    this.stats.bytes += buf.length;
    this.lastWrite = performance.now();
  }

  async #openJournal() {
    const fh = await fsp.open(path.join(this.dir, journalName(this.gen)), 'a');
    await syncDir(this.dir);
    this.fh = fh;
    this.journalBytes = (await fh.stat()).size;
  }

  /** Switch to a new journal; the returned text is the snapshot of what is saved at the switch. */
  async #switchJournal() {
    const old = this.fh;
    this.gen += 1;
    this.fh = null;
    await this.#openJournal();
    await old?.close().catch(() => {});
    // The saved records as they stand at the switch (their texts never change, so the copy is the snapshot).
    return { gen: this.gen, entries: [...this.image], savedAt: this.savedAt, steadyAt: this.steadyAt };
  }

  /** Write a snapshot made by #switchJournal, then drop the journals it covers. */
  async #writeSnapshot({ gen, entries, savedAt, steadyAt }) {
    const out = { bytes: 0 };
    await writeFileAtomic(path.join(this.dir, SNAPSHOT), snapshotChunks(entries, { savedAt, steadyAt }, gen, out));
    this.snapshotBytes = out.bytes;
    this.stats.compactions += 1;
    for (const j of journals(this.dir)) {
      if (j.gen < gen) await fsp.rm(j.file, { force: true }).catch(() => {});
    }
  }

  async #compact() {
    await this.#writeSnapshot(await this.#switchJournal());
    this.mustCompact = false;
  }

  /** Called between two groups: the switch waits for nothing but a file creation; the rewrite runs beside later saves. */
  async #compactInBackground() {
    let snap;
    try {
      snap = await this.#switchJournal();
    } catch (err) {
      this.log(`wall: could not start a new journal: ${err.code ?? err.message}`);
      this.mustCompact = true;
      return;
    }
    this.compacting = this.#writeSnapshot(snap)
      .catch((err) => this.log(`wall: could not rewrite ${SNAPSHOT}: ${err.code ?? err.message}; the journal keeps every change`))
      .finally(() => { this.compacting = null; });
  }

  /** The snapshot text of what is saved, built from the saved records without serialising them again. */
  #compose(gen) {
    return snapshotParts([...this.image], { savedAt: this.savedAt, steadyAt: this.steadyAt }, gen).join('');
  }

  #rollback() {
    try {
      [...this.source.takeDirty()];
      this.source.reload(JSON.parse(this.#compose(this.gen)));
    } catch (err) {
      this.log(`wall: could not put the saved night back: ${err.message}`);
    }
  }
}

/** The snapshot text in pieces: `{`, then each top, list and map, then the stamps, then `}`. */
function snapshotParts(entries, { savedAt, steadyAt }, gen) {
  const tops = [];
  const lists = Object.fromEntries(KEYED.map((k) => [k, []]));
  for (const [key, s] of entries) {
    const i = key.indexOf('\t');
    const kind = key.slice(0, i);
    if (kind === 'top') tops.push(`${JSON.stringify(key.slice(i + 1))}:${s}`);
    else if (LISTS.includes(kind)) lists[kind].push(s);
    else lists[kind].push(`${JSON.stringify(key.slice(i + 1))}:${s}`);
  }
  const parts = ['{'];
  const add = (head, items, tail) => {
    parts.push(head);
    for (let i = 0; i < items.length; i++) parts.push(i ? `,${items[i]}` : items[i]);
    parts.push(tail);
  };
  for (const t of tops) parts.push(`${t},`);
  for (const k of LISTS) add(`"${k}":[`, lists[k], '],');
  for (const k of MAPS) add(`"${k}":{`, lists[k], '},');
  parts.push(`"savedAt":${savedAt},${steadyAt ? `"steadyAt":${steadyAt},` : ''}"journalGen":${gen}}`);
  return parts;
}

// A snapshot is written in pieces of about this many characters, with a turn of the event loop between them,
// so a large night never holds up the requests being answered while it is written.
const SNAPSHOT_PIECE = 256 * 1024;

/** The snapshot as Buffers of about SNAPSHOT_PIECE; out.bytes counts what was given. */
async function* snapshotChunks(entries, stamps, gen, out) {
  let batch = [];
  let size = 0;
  for (const part of snapshotParts(entries, stamps, gen)) {
    batch.push(part);
    size += part.length;
    if (size < SNAPSHOT_PIECE) continue;
    const buf = Buffer.from(batch.join(''));
    out.bytes += buf.length;
    batch = [];
    size = 0;
    yield buf;
    await new Promise((resolve) => setImmediate(resolve));
  }
  const buf = Buffer.from(batch.join(''));
  out.bytes += buf.length;
  yield buf;
}
