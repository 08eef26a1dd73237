// Music bingo's song list, kept between games in the kind's shelf: built from a library source in four
// phases ("1. Build" picks, "2. Duplicates" drops repeats, "3. Files" checks each file in the library,
// "4. Decks" loads each song on deck 3 or 4 and confirms it with a music check), refreshed and relabelled
// song by song, and saved as rounds. Deck jobs hold a file path only once the library module has found an
// existing file inside the library, quoted with a quote character the path does not hold.
import { ok, fail, readInt, readText, shuffle } from './framework.js';
import { readLibrary, sourceSongs, fileInLibrary, quoteFor, libraryDir } from './library/index.js';
import { steadyMs } from '../clock.js';

export const MIN_SONGS = 16;
const ROUNDS_MAX = 40;
const LIB_TTL_MS = 30_000;
export const NOT_READY = 'Build a new song list before you start. On Build, pick a source, then tap Build list.';
/** The refusal for a list or source of n songs, under MIN_SONGS. */
export const tooShort = (n) => `A game needs at least ${MIN_SONGS} songs; this has ${n}. Pick a bigger list or category.`;
export const DECKS_SILENT = 'The DJ software did not answer the music check. Turn on the video effect.';

let cache = { dir: '', at: 0, lib: null };
/** The library, read again when asked or when the last read is older than LIB_TTL_MS. */
export function library(fresh = false) {
  const dir = libraryDir();
  if (fresh || !cache.lib || cache.dir !== dir || steadyMs() - cache.at > LIB_TTL_MS) cache = { dir, at: steadyMs(), lib: readLibrary(dir) };
  return cache.lib;
}

export const listOf = (shelf) => shelf.list ?? null;
export const playable = (list) => (list?.songs ?? []).map((s, i) => (s.missing ? 0 : i + 1)).filter(Boolean);
export const songLabel = (s) => s.label || s.title;

/** Whether a game can start on the list: ready, in use or used, with at least MIN_SONGS songs. */
export function listReady(list) {
  return !!list && ['ready', 'inuse', 'used'].includes(list.status) && list.songs.length >= MIN_SONGS;
}

/** The deck job that loads song `s` on `deck`, or '' when its file may not go into a script line. */
export function loadJob(s, deck) {
  const q = quoteFor(s.file ?? '');
  return q && fileInLibrary(library(), s.file) ? `deck ${deck} load ${q}${s.file}${q}` : '';
}

function progress(p1, p2, p3, p4, label, current, total) {
  return { label, current, total, p1, p2, p3, p4, pct: Math.round((p1 + p2 + p3 + p4) / 4) };
}

/** `musicPlaylist` for /api/state. The error goes out only while it is current. */
export function playlistView(shelf) {
  const lib = library();
  const list = listOf(shelf);
  const view = {
    status: list?.status ?? '',
    count: list?.songs.length ?? 0,
    progress: list?.progress ?? progress(0, 0, 0, 0, '', 0, 0),
    filter: list?.filter ?? { type: 'recent', list: '', category: '' },
    strip: list?.strip ?? 0,
    rounds: (shelf.rounds ?? []).map((r) => ({ id: r.id, name: r.name, songs: r.songs.length })),
    songs: (list?.songs ?? []).map((s) => ({ title: s.title, label: s.label, artist: s.artist, missing: !!s.missing })),
    lists: lib.lists.map((l) => ({ name: l.name, count: l.files.length })),
    categories: lib.categories,
  };
  if (list?.error) view.error = list.error;
  return view;
}

function finish(list) {
  list.verify = null;
  if (list.status !== 'inuse') list.status = 'ready';
  const n = list.songs.length;
  list.progress = progress(100, 100, 100, 100, '4. Decks', n, n);
}

/** Load the next unchecked song on a deck and ask for its music check; the list is ready after the last. */
export function verifyNext(list, e) {
  const songs = list.songs;
  let i = list.verify?.next ?? 0;
  while (i < songs.length && songs[i].missing) i += 1;
  if (i >= songs.length) { finish(list); return; }
  const deck = list.verify?.deck === 3 ? 4 : 3;
  const job = loadJob(songs[i], deck);
  if (!job) {
    songs[i].missing = true;
    list.verify = { ...list.verify, next: i + 1 };
    verifyNext(list, e);
    return;
  }
  list.n = (list.n ?? 0) + 1;
  list.verify = { next: i, id: `music-${e.now.toString(36)}-${list.n}`, deck, file: songs[i].file };
  e.vdj(job);
  e.verify(list.verify.id, deck);
  list.progress = progress(100, 100, 100, Math.round((100 * i) / songs.length), '4. Decks', i, songs.length);
}

/** A music check answered (or timed out): mark the song and go on with the next. */
export function onVerified(list, report, e) {
  const v = list?.verify;
  if (!v || report.id !== v.id) return;
  if (report.timedOut) {
    list.error = DECKS_SILENT;
    list.verify = null;
    if (list.status !== 'inuse') list.status = 'ready';
    return;
  }
  const song = list.songs[v.next];
  const same = !report.filepath || report.filepath === v.file;
  if (song) song.missing = !(report.ok === true && same);
  list.error = '';
  list.verify = { ...v, next: v.next + 1 };
  verifyNext(list, e);
}

function readFilter(body) {
  const type = ['recent', 'list', 'category'].includes(body.type) ? body.type : '';
  return { type, list: type === 'list' ? readText(body, 'list', 80) : '', category: type === 'category' ? readText(body, 'category', 80) : '' };
}

const songKey = (s) => `${s.title.toLowerCase()}\u0000${s.artist.toLowerCase()}`;

/** The booth's music list actions; `inUse` is true while a game plays the list. */
export const listActions = {
  'music-playlist-build'(shelf, body, e, inUse) {
    if (inUse) return fail('The song list is in use for this game.', 409);
    const filter = readFilter(body);
    if (!filter.type) return fail('Pick Recent, one of your lists, or a category.');
    if (filter.type !== 'recent' && !(filter.list || filter.category)) return fail('Pick a list or a category name first.');
    const songCount = readInt(body, 'songCount', 30, 90, 30);
    const lib = library(true);
    const src = sourceSongs(lib, filter, e.recentPlays?.() ?? []);
    if (!src) return fail('That list or category is not in the music library.');
    if (!src.length) return fail('No songs have played tonight yet.');
    // 1. Build: the source's songs (newest first for recent plays, shuffled otherwise)
    const picked = filter.type === 'recent' ? src : shuffle(src);
    // 2. Duplicates: one of each title and artist
    const seen = new Set();
    const unique = picked.filter((s) => !seen.has(songKey(s)) && seen.add(songKey(s))).slice(0, songCount);
    if (unique.length < MIN_SONGS) return fail(tooShort(unique.length), 409);
    // 3. Files: each file exists inside the library and fits a deck script line
    const songs = unique.map((s) => ({
      title: s.title, artist: s.artist, label: '', file: s.file ?? '',
      missing: !fileInLibrary(lib, s.file) || !quoteFor(s.file ?? ''),
    }));
    shelf.list = {
      status: 'building', filter, songCount, songs, error: '', verify: null, strip: 0,
      progress: progress(100, 100, 100, 0, '3. Files', songs.length, songs.length),
    };
    // 4. Decks: one music check at a time, answered through the plug-in
    verifyNext(shelf.list, e);
    return ok({ count: songs.length });
  },
  'music-playlist-verify'(shelf, body, e) {
    const list = listOf(shelf);
    if (!list?.songs.length) return fail(NOT_READY, 409);
    if (list.verify) return fail('The songs are being checked already.', 409);
    for (const s of list.songs) s.missing = !fileInLibrary(library(), s.file) || !quoteFor(s.file);
    if (list.status !== 'inuse') list.status = 'building';
    list.verify = { next: 0, deck: 4 };
    verifyNext(list, e);
    return ok();
  },
  'music-playlist-refresh'(shelf, body, e, inUse) {
    if (inUse) return fail('The song list is in use for this game.', 409);
    const list = listOf(shelf);
    const i = readInt(body, 'index', -1, 1e6, -1);
    if (!list || i < 0 || i >= list.songs.length) return fail('There is no song at that place in the list.');
    const src = sourceSongs(library(true), list.filter, e.recentPlays?.() ?? []) ?? [];
    const taken = new Set(list.songs.map((s) => s.file));
    const spare = shuffle(src.filter((s) => !taken.has(s.file) && fileInLibrary(library(), s.file) && quoteFor(s.file)));
    if (!spare.length) return fail('The source has no other song to swap in.', 409);
    const s = spare[0];
    list.songs[i] = { title: s.title, artist: s.artist, label: '', file: s.file, missing: false };
    return ok();
  },
  'music-playlist-label'(shelf, body) {
    const list = listOf(shelf);
    const i = readInt(body, 'index', -1, 1e6, -1);
    if (!list || i < 0 || i >= list.songs.length) return fail('There is no song at that place in the list.');
    const title = readText(body, 'title', 120);
    if (!title) return fail('Type a title for the song.');
    list.songs[i].label = title;
    list.songs[i].artist = readText(body, 'artist', 120);
    return ok();
  },
  'music-round-save'(shelf, body) {
    const list = listOf(shelf);
    if (!list?.songs.length) return fail(NOT_READY, 409);
    const name = readText(body, 'name', 60);
    if (!name) return fail('Type a name for the round.');
    shelf.rounds ??= [];
    if (shelf.rounds.length >= ROUNDS_MAX) return fail(`Keep at most ${ROUNDS_MAX} rounds. Delete one first.`, 409);
    shelf.nextRound = (shelf.nextRound ?? 0) + 1;
    shelf.rounds.push({ id: `r${shelf.nextRound}`, name, filter: list.filter, songs: list.songs.map((s) => ({ ...s })), settings: body.settings ?? null });
    return ok({ saved: name });
  },
  'music-round-load'(shelf, body, e, inUse) {
    if (inUse) return fail('The song list is in use for this game.', 409);
    const r = (shelf.rounds ?? []).find((x) => x.id === String(body.id ?? ''));
    if (!r) return fail('That round is not saved.');
    shelf.list = { status: 'ready', filter: r.filter, songs: r.songs.map((s) => ({ ...s })), error: '', verify: null, strip: 0, progress: progress(100, 100, 100, 100, '', r.songs.length, r.songs.length) };
    return ok();
  },
  'music-round-delete'(shelf, body) {
    const i = (shelf.rounds ?? []).findIndex((x) => x.id === String(body.id ?? ''));
    if (i < 0) return fail('That round is not saved.');
    shelf.rounds.splice(i, 1);
    return ok();
  },
};
