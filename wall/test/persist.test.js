import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { tempDir, call, as, makePng, dataUrl, startTestWall, spawnWallProcess } from './helpers.js';

/** Start server.js as the system does, on a free loopback port. */
const spawnWall = (dataDir, starter = process.pid) => spawnWallProcess(dataDir, starter);

const exited = (child) => new Promise((r) => (child.exitCode !== null ? r(child.exitCode) : child.once('exit', (code) => r(code))));

test('every acknowledged write survives SIGKILL', { timeout: 300_000 }, async (t) => {
  const dataDir = tempDir();
  t.after(() => fs.rmSync(dataDir, { recursive: true, force: true }));
  let { child, base } = await spawnWall(dataDir);
  t.after(() => child.kill('SIGKILL'));
  const gid = (await call(base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
  const ids = [];
  // a burst of writes in parallel (group commit), each answered only once saved
  const posts = await Promise.all([0, 1, 2, 3, 4].map((i) => call(base, 'POST', '/api/guest/post', { text: `msg ${i}`, cid: `c${i}` }, as(gid))));
  for (const r of posts) { assert.equal(r.status, 200); ids.push(r.json.id); }
  await call(base, 'POST', '/api/settings', { allowPhotos: true });
  const photo = await call(base, 'POST', '/api/guest/post', { photo: dataUrl(makePng(20, 20)) }, as(gid));
  await call(base, 'POST', '/api/show', { id: ids[0] });
  await call(base, 'POST', '/api/reject', { id: ids[1] });
  await call(base, 'POST', '/api/settings', { autoApprove: true, theme: 'neon' });
  await call(base, 'POST', '/api/night', { action: 'add-word', word: 'darn' });
  await call(base, 'POST', '/api/client-block', { voter: gid });
  const req = await call(base, 'POST', '/api/guest/request', { title: 'x' }, as(gid));
  assert.equal(req.status, 403);
  const pin = (await call(base, 'GET', '/api/state')).json.venuePin;
  child.kill('SIGKILL');
  await exited(child);

  ({ child, base } = await spawnWall(dataDir));
  const s = (await call(base, 'GET', '/api/state')).json;
  assert.equal(s.venuePin, pin);
  assert.equal(s.feed.map((p) => p.id).includes(ids[0]), true);
  assert.equal(s.rejected.map((p) => p.id).includes(ids[1]), true);
  assert.equal(s.pending.length, 0, 'the blocked guest\'s waiting posts were rejected');
  assert.equal(s.rejected.length, 5);
  assert.deepEqual([s.settings.autoApprove, s.settings.theme], [true, 'neon']);
  assert.deepEqual(s.night.words, [{ w: 'darn', off: false }]);
  assert.deepEqual(s.blocked.map((b) => b.id), [gid]);
  const ph = s.rejected.find((p) => p.id === photo.json.id);
  assert.equal((await fetch(base + ph.photo)).status, 200);
  // the guest's page still knows them after the restart
  const me = (await call(base, 'GET', '/api/guest/state', undefined, as(gid))).json;
  assert.equal(me.posts.length, 6);
  assert.equal(me.me.blocked, true);
  await call(base, 'POST', '/api/shutdown', {});
  assert.equal(await exited(child), 0);
});

test('a guest\'s posts carry their activity: after SIGKILL the client row and every retry id come back', { timeout: 300_000 }, async (t) => {
  const dataDir = tempDir();
  t.after(() => fs.rmSync(dataDir, { recursive: true, force: true }));
  let { child, base } = await spawnWall(dataDir);
  t.after(() => child.kill('SIGKILL'));
  const ann = (await call(base, 'POST', '/api/guest/join', { name: 'Ann' })).json.gid;
  const bob = (await call(base, 'POST', '/api/guest/join', { name: 'Bob' })).json.gid;
  const sent = [
    ['/api/guest/post', { text: 'one', cid: 'a1' }, ann], ['/api/guest/post', { text: 'two', cid: 'a2' }, ann],
    ['/api/guest/request', { title: 'Song', artist: 'Band', cid: 'a3' }, ann], ['/api/guest/request', { title: 'Song', artist: 'Band', cid: 'b1' }, bob],
    ['/api/guest/post', { text: 'three', cid: 'b2' }, bob],
  ];
  const ids = [];
  for (const [p, body, gid] of sent) {
    const r = await call(base, 'POST', p, body, as(gid));
    assert.equal(r.status, 200, r.text);
    ids.push(r.json.id);
  }
  const rows = async () => (await call(base, 'GET', '/api/clients')).json.clients.map(({ id, lastAt, count, activity }) => ({ id, lastAt, count, activity }));
  const before = await rows();
  // A post writes the post, not its guest: Ann's record went to the journal with her join only.
  const journal = fs.readdirSync(dataDir).filter((f) => f.startsWith('wall-journal-')).map((f) => fs.readFileSync(path.join(dataDir, f), 'utf8')).join('');
  assert.equal(journal.split(`"guests\\t${ann}"`).length - 1, 1);
  child.kill('SIGKILL');
  await exited(child);

  ({ child, base } = await spawnWall(dataDir));
  assert.deepEqual(await rows(), before);
  for (const [i, [p, body, gid]] of sent.entries()) {
    const again = await call(base, 'POST', p, body, as(gid));
    assert.equal(again.json.id, ids[i], `${body.cid} answers its first ${p}`);
  }
  assert.deepEqual(await rows(), before, 'the resends added nothing');
  const s = (await call(base, 'GET', '/api/state')).json;
  assert.deepEqual([s.counts.pending, s.counts.requests], [3, 1]);
});

test('the wall stops when its starter is gone', { timeout: 300_000 }, async (t) => {
  const dataDir = tempDir();
  t.after(() => fs.rmSync(dataDir, { recursive: true, force: true }));
  const sleeper = spawn(process.execPath, ['-e', 'setTimeout(()=>{}, 60000)'], { stdio: 'ignore' });
  const { child } = await spawnWall(dataDir, sleeper.pid);
  t.after(() => child.kill('SIGKILL'));
  sleeper.kill('SIGKILL');
  assert.equal(await exited(child), 0);
});

test('a state file that cannot be read is kept aside, never overwritten', async (t) => {
  const dataDir = tempDir();
  fs.writeFileSync(path.join(dataDir, 'wall-state.json'), '{"posts": [tru');
  const w = await startTestWall({ dataDir });
  t.after(() => w.stop());
  const aside = fs.readdirSync(dataDir).filter((f) => f.startsWith('wall-state.json.broken-'));
  assert.equal(aside.length, 1);
  assert.equal(fs.readFileSync(path.join(dataDir, aside[0]), 'utf8'), '{"posts": [tru');
  assert.equal((await call(w.base, 'GET', '/api/state')).status, 200);
});
