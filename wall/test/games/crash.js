// A wall in its own process on a data folder of its own, so a test can kill it with SIGKILL mid-game.
import fs from 'node:fs';
import { spawnWallProcess, tempDir } from '../helpers.js';

function kill(child) {
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGKILL');
  });
}

/** A wall in its own process on a data folder of its own; crash() kills it with SIGKILL and starts it again. */
export async function crashableWall(t) {
  const dataDir = tempDir('tavro-games-crash-');
  const w = await spawnWallProcess(dataDir);
  w.crash = async () => {
    await kill(w.child);
    Object.assign(w, await spawnWallProcess(dataDir));
  };
  t.after(async () => {
    if (w.child.exitCode === null) await kill(w.child);
    fs.rmSync(dataDir, { recursive: true, force: true });
  });
  return w;
}
