// One wall per data folder: a second wall started on a folder that a wall uses exits at once, says why in its
// log, and leaves every file of the first untouched, so no acknowledged post is lost.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { tempDir, call, as } from './helpers.js';
import { startWall, FOLDER_TAKEN_EXIT } from '../server/server.js';
import { FolderTaken } from '../server/store/folder-lock.js';

const SERVER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'server', 'server.js');

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

/** server.js as the system starts it; out collects what it writes to its log (stdout and stderr). */
async function runWall(dataDir) {
  const port = await freePort();
  const child = spawn(process.execPath, [SERVER, String(process.pid), String(port)], {
    cwd: path.dirname(SERVER), env: { ...process.env, TAVRO_DATA: dataDir, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: dataDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const run = { child, base: `http://127.0.0.1:${port}`, out: '' };
  child.stdout.on('data', (d) => { run.out += d; });
  child.stderr.on('data', (d) => { run.out += d; });
  run.exited = new Promise((r) => child.once('exit', (code) => r(code)));
  return run;
}

async function serving(run) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline && run.child.exitCode === null) {
    const r = await call(run.base, 'GET', '/api/display').catch(() => null);
    if (r?.status === 200) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}

/** Every file of the folder with its inode and bytes (uploads/ included). */
function folderPrint(dir) {
  const out = {};
  for (const name of fs.readdirSync(dir, { recursive: true }).sort()) {
    const file = path.join(dir, name);
    const st = fs.statSync(file);
    if (st.isFile()) out[name] = `${st.ino}:${fs.readFileSync(file, 'base64')}`;
  }
  return out;
}

test('a second wall on a data folder in use exits at once, says so, and the first loses nothing', { timeout: 300_000 }, async (t) => {
  const dataDir = tempDir();
  t.after(() => fs.rmSync(dataDir, { recursive: true, force: true }));
  const first = await runWall(dataDir);
  t.after(() => first.child.kill('SIGKILL'));
  assert.ok(await serving(first), first.out);
  const gid = (await call(first.base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
  const ids = [];
  const post = async (text) => {
    const r = await call(first.base, 'POST', '/api/guest/post', { text, cid: text }, as(gid));
    assert.equal(r.status, 200, r.text);
    ids.push(r.json.id);
  };
  for (const text of ['one', 'two', 'three']) await post(text);
  const before = folderPrint(dataDir);
  assert.ok(Object.keys(before).some((f) => f.startsWith('wall-journal-')), Object.keys(before).join(' '));

  const second = await runWall(dataDir);
  t.after(() => second.child.kill('SIGKILL'));
  assert.equal(await second.exited, FOLDER_TAKEN_EXIT, second.out);
  assert.match(second.out, /another wall already uses the data folder .*; this one stops without touching it/);
  assert.deepEqual(folderPrint(dataDir), before, 'the second wall wrote, moved or removed nothing');

  // The first wall goes on saving to the journal it had; after a stop and a start every post is there.
  await post('four');
  first.child.kill('SIGTERM');
  assert.equal(await first.exited, 0, first.out);
  const third = await runWall(dataDir);
  t.after(() => third.child.kill('SIGKILL'));
  assert.ok(await serving(third), third.out);
  const s = (await call(third.base, 'GET', '/api/state')).json;
  const kept = new Set([...s.pending, ...s.feed].map((p) => p.id));
  assert.deepEqual(ids.filter((id) => !kept.has(id)), [], 'every acknowledged post is back');
  assert.equal(ids.length, 4);
  await call(third.base, 'POST', '/api/shutdown', {});
  assert.equal(await third.exited, 0);
});

test('in one process: a wall on a locked folder is refused before it reads it, and a closed wall frees the folder', async (t) => {
  const dataDir = tempDir();
  t.after(() => fs.rmSync(dataDir, { recursive: true, force: true }));
  const a = await startWall({ dataDir, port: 0, host: '127.0.0.1', log: () => {} });
  fs.writeFileSync(path.join(dataDir, '.wall-state.json.4242.0123abcd.tmp'), 'a temp file a starting wall would sweep');
  await assert.rejects(startWall({ dataDir, port: 0, host: '127.0.0.1', log: () => {} }), FolderTaken);
  assert.ok(fs.existsSync(path.join(dataDir, '.wall-state.json.4242.0123abcd.tmp')), 'the refused wall swept nothing');
  await a.close();
  const b = await startWall({ dataDir, port: 0, host: '127.0.0.1', log: () => {} });
  await b.close();
});
