// A wall in its own process on a data folder of its own, so a test can kill it with SIGKILL mid-game.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { call, tempDir } from '../helpers.js';

const SERVER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'server', 'server.js');

async function freePort() {
  return new Promise((resolve) => {
    const srv = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/** The real server as its own process, so it can be killed with SIGKILL. */
async function spawnWall(dataDir, port) {
  const child = spawn(process.execPath, [SERVER, '0', String(port)], {
    env: { ...process.env, TAVRO_DATA: dataDir, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: dataDir },
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i += 1) {
    try {
      await call(base, 'GET', '/api/state');
      return { child, base };
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  child.kill('SIGKILL');
  throw new Error('the wall did not start');
}

function kill(child) {
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGKILL');
  });
}

/** A wall in its own process on a data folder of its own; crash() kills it with SIGKILL and starts it again. */
export async function crashableWall(t) {
  const dataDir = tempDir('tavro-games-crash-');
  const port = await freePort();
  const w = await spawnWall(dataDir, port);
  w.crash = async () => {
    await kill(w.child);
    Object.assign(w, await spawnWall(dataDir, port));
  };
  t.after(async () => {
    if (w.child.exitCode === null) await kill(w.child);
    fs.rmSync(dataDir, { recursive: true, force: true });
  });
  return w;
}
