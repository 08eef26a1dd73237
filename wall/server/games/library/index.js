// The DJ's music library as music bingo sees it: songs with title, artist, category and file, the DJ's
// playlists, and the recent plays. This is the one place that knows where the library lives and how it is
// stored: here a folder of tagged audio files (FLAC Vorbis comments; "Artist - Title" file names otherwise)
// with .m3u playlists in its "Playlists" folder. A DJ program's own database would be read here too.
// File names are data only: nothing here runs a command, and a file counts only when its real path lies
// inside the library folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { cleanLine } from '../../text.js';

const AUDIO = /\.(flac|mp3|m4a|aac|ogg|wav|aiff?)$/i;
const MAX_SONGS = 20_000;
const TAG_BYTES = 64 * 1024; // metadata read from the head of a file

/** The library folder: $TAVRO_MUSIC_LIBRARY, else ~/Music/TAVRO Library. */
export function libraryDir() {
  return process.env.TAVRO_MUSIC_LIBRARY || path.join(os.homedir(), 'Music', 'TAVRO Library');
}

/** Vorbis comments of a FLAC file's head ({TITLE, ARTIST, GENRE, ...} upper-case keys), or null. */
export function flacTags(buf) {
  if (buf.length < 8 || buf.toString('latin1', 0, 4) !== 'fLaC') return null;
  let at = 4;
  while (at + 4 <= buf.length) {
    const head = buf[at];
    const len = buf.readUIntBE(at + 1, 3);
    const body = at + 4;
    if ((head & 0x7f) === 4 && body + len <= buf.length) {
      const tags = {};
      let p = body;
      const vendor = buf.readUInt32LE(p);
      p += 4 + vendor;
      const n = buf.readUInt32LE(p);
      p += 4;
      for (let i = 0; i < n && p + 4 <= body + len; i += 1) {
        const l = buf.readUInt32LE(p);
        const text = buf.toString('utf8', p + 4, Math.min(p + 4 + l, body + len));
        p += 4 + l;
        const eq = text.indexOf('=');
        if (eq > 0) tags[text.slice(0, eq).toUpperCase()] ??= text.slice(eq + 1);
      }
      return tags;
    }
    if (head & 0x80) break;
    at = body + len;
  }
  return null;
}

function readHead(file) {
  const fd = fs.openSync(file, 'r');
  try {
    const buf = Buffer.alloc(TAG_BYTES);
    const n = fs.readSync(fd, buf, 0, TAG_BYTES, 0);
    return buf.subarray(0, n);
  } finally {
    fs.closeSync(fd);
  }
}

function songOf(file) {
  const stem = path.basename(file).replace(/\.[^.]+$/, '');
  const dash = stem.indexOf(' - ');
  let artist = dash > 0 ? stem.slice(0, dash) : '';
  let title = dash > 0 ? stem.slice(dash + 3) : stem;
  let genre = '';
  try {
    const tags = /\.flac$/i.test(file) ? flacTags(readHead(file)) : null;
    if (tags) {
      title = tags.TITLE || title;
      artist = tags.ARTIST || artist;
      genre = tags.GENRE || '';
    }
  } catch { /* unreadable: the name stands */ }
  return { file, title: cleanLine(title, 120), artist: cleanLine(artist, 120), genre: cleanLine(genre, 60) };
}

/** Playlists: every .m3u/.m3u8 in <dir>/Playlists, entries relative to the library folder (or absolute). */
function readLists(dir) {
  const folder = path.join(dir, 'Playlists');
  let names = [];
  try { names = fs.readdirSync(folder).filter((n) => /\.m3u8?$/i.test(n)).sort(); } catch { return []; }
  return names.map((n) => {
    let text = '';
    try { text = fs.readFileSync(path.join(folder, n), 'utf8'); } catch { /* unreadable list: empty */ }
    const files = text.split(/\r?\n/).map((l) => l.trim()).filter((l) => l && !l.startsWith('#'))
      .map((l) => (path.isAbsolute(l) ? l : path.join(dir, l)));
    return { name: cleanLine(n.replace(/\.m3u8?$/i, ''), 80), files };
  });
}

/**
 * Read the library folder: {dir, songs [{file, title, artist, genre}], lists [{name, files}], categories
 * [{name, count}]}. A missing folder reads as an empty library.
 */
export function readLibrary(dir = libraryDir()) {
  const songs = [];
  const walk = (d, depth) => {
    let entries = [];
    try { entries = fs.readdirSync(d, { withFileTypes: true }); } catch { return; }
    entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entries) {
      if (songs.length >= MAX_SONGS || e.name.startsWith('.')) continue;
      const p = path.join(d, e.name);
      if (e.isDirectory() && depth < 3 && e.name !== 'Playlists') walk(p, depth + 1);
      else if (e.isFile() && AUDIO.test(e.name)) songs.push(songOf(p));
    }
  };
  walk(dir, 0);
  const byGenre = new Map();
  for (const s of songs) if (s.genre) byGenre.set(s.genre, (byGenre.get(s.genre) ?? 0) + 1);
  const categories = [...byGenre].sort((a, b) => a[0].localeCompare(b[0])).map(([name, count]) => ({ name, count }));
  return { dir, songs, lists: readLists(dir), categories };
}

const key = (title, artist) => `${title.trim().toLowerCase()}\u0000${artist.trim().toLowerCase()}`;

/**
 * The songs of a source, in the source's order: {type:"list", list} (a playlist: entries not in the library
 * become songs with only a file name), {type:"category", category} (a genre), or {type:"recent"} (the wall's
 * now-playing log, newest first, matched to library files by title and artist). Returns [{title, artist,
 * file}] or null when the source does not exist.
 */
export function sourceSongs(lib, filter, recent = []) {
  if (filter.type === 'list') {
    const list = lib.lists.find((l) => l.name === filter.list);
    if (!list) return null;
    const byFile = new Map(lib.songs.map((s) => [s.file, s]));
    return list.files.map((f) => byFile.get(f) ?? songOf(f));
  }
  if (filter.type === 'category') {
    const songs = lib.songs.filter((s) => s.genre === filter.category);
    return songs.length ? songs : null;
  }
  const byKey = new Map(lib.songs.map((s) => [key(s.title, s.artist), s]));
  return recent.map((r) => byKey.get(key(r.title ?? '', r.artist ?? '')) ?? { title: cleanLine(r.title, 120), artist: cleanLine(r.artist, 120), file: '' });
}

/** Whether `file` is an existing regular file whose real path lies inside the library folder. */
export function fileInLibrary(lib, file) {
  if (typeof file !== 'string' || !file) return false;
  try {
    const root = fs.realpathSync(lib.dir);
    const real = fs.realpathSync(file);
    return (real === root || real.startsWith(root + path.sep)) && fs.statSync(real).isFile();
  } catch {
    return false;
  }
}

/** The quote for a deck script line holding this path: one of ' " ` it does not hold; '' when none fits. */
export function quoteFor(file) {
  if (/[\r\n\u0000]/.test(file)) return '';
  return ["'", '"', '`'].find((q) => !file.includes(q)) ?? '';
}
