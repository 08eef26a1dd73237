// Crash-safe files: write a temp file, fsync it, rename it over the old one, fsync the folder.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import crypto from 'node:crypto';

/** Write bytes to a file atomically and durably. */
export async function writeFileAtomic(file, data, mode = 0o644) {
  const dir = path.dirname(file);
  const tmp = path.join(dir, `.${path.basename(file)}.${process.pid}.${crypto.randomBytes(4).toString('hex')}.tmp`);
  const fh = await fsp.open(tmp, 'w', mode);
  try {
    await fh.writeFile(data);
    await fh.sync();
  } finally {
    await fh.close();
  }
  try {
    await fsp.rename(tmp, file);
  } catch (err) {
    await fsp.rm(tmp, { force: true });
    throw err;
  }
  await syncDir(dir);
}

export function writeFileAtomicSync(file, data, mode = 0o644) {
  const dir = path.dirname(file);
  const tmp = path.join(dir, `.${path.basename(file)}.${process.pid}.${crypto.randomBytes(4).toString('hex')}.tmp`);
  const fd = fs.openSync(tmp, 'w', mode);
  try {
    fs.writeFileSync(fd, data);
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  fs.renameSync(tmp, file);
  try {
    const d = fs.openSync(dir, 'r');
    try { fs.fsyncSync(d); } finally { fs.closeSync(d); }
  } catch { /* some file systems refuse a folder fsync */ }
}

async function syncDir(dir) {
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
  constructor(file, snapshot) {
    this.file = file;
    this.snapshot = snapshot;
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
      if (value && typeof value === 'object' && !Array.isArray(value)) return value;
    } catch { /* fall through */ }
    const aside = `${this.file}.broken-${Date.now()}`;
    fs.renameSync(this.file, aside);
    console.log(`wall: ${path.basename(this.file)} could not be read; kept as ${path.basename(aside)}`);
    return null;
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

  saveSync() {
    writeFileAtomicSync(this.file, JSON.stringify(this.snapshot()));
  }

  async #round() {
    while (this.waiters.length) {
      const batch = this.waiters;
      this.waiters = [];
      try {
        await writeFileAtomic(this.file, JSON.stringify(this.snapshot()));
        for (const w of batch) w.resolve();
      } catch (err) {
        console.log(`wall: could not save ${path.basename(this.file)}: ${err.code || err.message}`);
        for (const w of batch) w.reject(err);
      }
    }
    this.writing = null;
  }
}
