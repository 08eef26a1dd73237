// Clears the night's guest photos once the wall has stopped:
//   node purge-after-exit.js <wall pid> [data folder]
// Waits (up to 12 hours) for the given process to end, then removes the photos the wall stored in
// <data>/uploads. Only files named the way the wall names uploads are touched. Pid 0 purges at once.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { steadyMs } from './clock.js';

const UPLOAD_NAME = /^p[A-Za-z0-9_-]{1,63}\.(jpg|png|webp)$/;
const HERE = path.dirname(fileURLToPath(import.meta.url));

function alive(pid) {
  if (!(pid > 0)) return false;
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return err.code === 'EPERM';
  }
}

export function purgeUploads(dataDir) {
  const dir = path.join(dataDir, 'uploads');
  let removed = 0;
  let names = [];
  try {
    names = fs.readdirSync(dir);
  } catch {
    return 0;
  }
  for (const name of names) {
    if (!UPLOAD_NAME.test(name)) continue;
    const file = path.join(dir, name);
    try {
      if (fs.lstatSync(file).isFile()) {
        fs.rmSync(file);
        removed += 1;
      }
    } catch { /* gone already */ }
  }
  return removed;
}

async function main() {
  const pid = Number.parseInt(process.argv[2] ?? '0', 10) || 0;
  const dataDir = process.argv[3] || process.env.TAVRO_DATA || path.resolve(HERE, '..');
  const deadline = steadyMs() + 12 * 3600 * 1000;
  while (alive(pid) && steadyMs() < deadline) await new Promise((r) => setTimeout(r, 1000));
  if (alive(pid)) return;
  const n = purgeUploads(dataDir);
  console.log(`wall: removed ${n} guest photo${n === 1 ? '' : 's'}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
