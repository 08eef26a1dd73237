// Crash-safe files: write a temp file, fsync it, rename it over the old one, fsync the folder.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import crypto from 'node:crypto';

// Temporary files are named ".<target>.<pid>.<random>.tmp"; a failed write removes its own, and the wall
// removes any left by a killed process when it starts (removeStaleTemps).
const TEMP = /^\..+\.\d+\.[0-9a-f]{8}\.tmp$/;
const tempFor = (file) => path.join(path.dirname(file), `.${path.basename(file)}.${process.pid}.${crypto.randomBytes(4).toString('hex')}.tmp`);

/** Write bytes to a file atomically and durably. A failed write leaves no temporary file behind. */
export async function writeFileAtomic(file, data, mode = 0o644) {
  const dir = path.dirname(file);
  const tmp = tempFor(file);
  try {
    const fh = await fsp.open(tmp, 'w', mode);
    try {
      await fh.writeFile(data);
      await fh.sync();
    } finally {
      await fh.close();
    }
    await fsp.rename(tmp, file);
  } catch (err) {
    await fsp.rm(tmp, { force: true }).catch(() => {});
    throw err;
  }
  await syncDir(dir);
}

/** writeFileAtomic for small files saved at once (a booth action's list): the same rules, without waiting. */
export function writeFileAtomicSync(file, data, mode = 0o644) {
  const dir = path.dirname(file);
  const tmp = tempFor(file);
  try {
    const fd = fs.openSync(tmp, 'w', mode);
    try {
      fs.writeFileSync(fd, data);
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(tmp, file);
  } catch (err) {
    fs.rmSync(tmp, { force: true });
    throw err;
  }
  try {
    const d = fs.openSync(dir, 'r');
    try { fs.fsyncSync(d); } finally { fs.closeSync(d); }
  } catch { /* some file systems refuse a folder fsync */ }
}

/** Remove temporary files of saves a killed process never finished. Returns how many went. */
export function removeStaleTemps(dir) {
  let removed = 0;
  let names = [];
  try { names = fs.readdirSync(dir); } catch { return 0; }
  for (const n of names) {
    if (!TEMP.test(n)) continue;
    try { fs.rmSync(path.join(dir, n), { force: true }); removed += 1; } catch { /* read-only: left for the next start */ }
  }
  return removed;
}

export async function syncDir(dir) {
  let d;
  try {
    d = await fsp.open(dir, 'r');
    await d.sync();
  } catch {
    // some file systems refuse a folder fsync; the rename is still atomic
  } finally {
    await d?.close();
  }
}

/**
 * A JSON file saved with group commit: commit() resolves once a write that started after the call has
 * reached the disk, so every change made before commit() is durable when it resolves.
 */
export class JsonFile {
  /** snapshot(): the object to save. restore(saved): put the last saved object back after a failed save. */
  constructor(file, snapshot, { restore = null, log = console.log } = {}) {
    this.file = file;
    this.snapshot = snapshot;
    this.restore = restore;
    this.log = log;
    this.durable = null;
    this.writing = null;
    this.waiters = [];
  }

  /** Read the saved object, or null. A file that cannot be parsed is moved aside, never overwritten. */
  load() {
    let text;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch (err) {
      if (err.code === 'ENOENT') return null;
      throw err;
    }
    try {
      const value = JSON.parse(text);
      if (value && typeof value === 'object' && !Array.isArray(value)) {
        this.durable = text;
        return value;
      }
    } catch { /* fall through */ }
    const aside = keepAside(this.file, { move: true });
    this.log(`wall: ${path.basename(this.file)} could not be read; kept as ${path.basename(aside)}`);
    return null;
  }

  /** Save now, before returning (throws when the write failed; the file then stays as it was). */
  saveSync() {
    const text = JSON.stringify(this.snapshot());
    writeFileAtomicSync(this.file, text);
    this.durable = text;
  }

  commit() {
    return new Promise((resolve, reject) => {
      this.waiters.push({ resolve, reject });
      if (!this.writing) this.writing = this.#round();
    });
  }

  /** Wait for every write asked so far. */
  async flush() {
    while (this.writing) await this.writing;
  }

  async #round() {
    while (this.waiters.length) {
      const batch = this.waiters;
      this.waiters = [];
      try {
        const text = JSON.stringify(this.snapshot());
        await writeFileAtomic(this.file, text);
        this.durable = text;
        for (const w of batch) w.resolve();
      } catch (err) {
        this.log(`wall: could not save ${path.basename(this.file)}: ${err.code || err.message}`);
        // Nothing changed: what was not saved goes back to the last saved state, and every waiting change fails.
        const all = [...batch, ...this.waiters];
        this.waiters = [];
        this.restore?.(this.durable === null ? null : JSON.parse(this.durable));
        for (const w of all) w.reject(err);
      }
    }
    this.writing = null;
  }
}

/** Keep a damaged file for a person to look at: <file>.broken-<ms>, moved or copied. Returns its path. */
export function keepAside(file, { move = false } = {}) {
  const aside = `${file}.broken-${Date.now()}`;
  if (move) fs.renameSync(file, aside);
  else fs.copyFileSync(file, aside);
  return aside;
}
