// Music bingo test set-up: a real library folder made by scripts/make-music-library.sh (tagged FLAC tones
// and two playlists), and a saved games state whose music list is already built (for tests of other rules).
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { tempDir } from '../helpers.js';

const SCRIPT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'scripts', 'make-music-library.sh');

/** A fresh library folder (the music library module reads it through TAVRO_MUSIC_LIBRARY). */
export function makeLibrary() {
  const dir = path.join(tempDir('tavro-music-'), 'Library');
  execFileSync(SCRIPT, [dir], { stdio: 'ignore' });
  process.env.TAVRO_MUSIC_LIBRARY = dir;
  return { dir, remove: () => fs.rmSync(path.dirname(dir), { recursive: true, force: true }) };
}

/** A snapshot with a ready list of n songs (files as given, or names that need not exist). */
export function savedWithList(n = 20, files = []) {
  const songs = Array.from({ length: n }, (_, i) => ({
    title: `Song ${i + 1}`, artist: `Artist ${i % 5}`, label: '', file: files[i] ?? `/nowhere/song-${i + 1}.flac`, missing: false,
  }));
  const list = { status: 'ready', filter: { type: 'recent', list: '', category: '' }, songs, error: '', verify: null, strip: 0 };
  return { v: 1, count: 0, game: null, shelves: { musicbingo: { list } } };
}
