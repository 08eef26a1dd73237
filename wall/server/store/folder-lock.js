// One wall per data folder. Two walls on one folder would each rewrite the snapshot and drop the other's
// journals, so a wall takes the folder's lock before its store touches a file and holds it for its whole life.
//
// The lock is a listening local socket whose name is the folder's identity (device and inode): on Linux in the
// kernel's abstract namespace, elsewhere a socket file in the folder. Only one process can hold a name; the
// kernel frees it the moment its holder ends, however it ends (a kill -9 included), so a lock is never stale.
// The socket is opened close-on-exec: a program the wall starts does not inherit it.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

export const LOCK_SOCKET = 'wall.lock';

export class FolderTaken extends Error {
  constructor(dir) {
    super(`another wall already uses the data folder ${dir}`);
    this.code = 'FOLDER_TAKEN';
  }
}

function listen(name) {
  return new Promise((resolve, reject) => {
    // Nobody talks to the lock: a connection (another wall's check) is closed at once.
    const server = net.createServer((socket) => socket.destroy());
    server.once('error', reject);
    server.listen({ path: name, exclusive: true }, () => {
      server.off('error', reject);
      server.unref();
      resolve(server);
    });
  });
}

// A socket file left by a wall that ended: nobody answers on it.
function nobodyAnswers(file) {
  return new Promise((resolve) => {
    const probe = net.connect(file);
    probe.once('connect', () => { probe.destroy(); resolve(false); });
    probe.once('error', (err) => resolve(err.code === 'ECONNREFUSED'));
  });
}

/**
 * Takes the data folder's lock (the folder is made when missing). Resolves to { release() }; rejects with
 * FolderTaken while another wall holds it.
 */
export async function lockDataFolder(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const id = fs.statSync(dir);
  let server;
  if (process.platform === 'linux') {
    try {
      server = await listen(`\0tavro-wall-folder/${id.dev}/${id.ino}`);
    } catch (err) {
      throw err.code === 'EADDRINUSE' ? new FolderTaken(dir) : err;
    }
  } else {
    const file = path.join(dir, LOCK_SOCKET);
    try {
      server = await listen(file);
    } catch (err) {
      if (err.code !== 'EADDRINUSE' || !(await nobodyAnswers(file))) throw err.code === 'EADDRINUSE' ? new FolderTaken(dir) : err;
      fs.rmSync(file, { force: true });
      server = await listen(file).catch((again) => { throw again.code === 'EADDRINUSE' ? new FolderTaken(dir) : again; });
    }
  }
  let released = null;
  return {
    release() {
      released ??= new Promise((resolve) => server.close(() => resolve()));
      return released;
    },
  };
}
