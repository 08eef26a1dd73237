import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, call, tempDir } from './helpers.js';
import { purgeUploads } from '../server/purge-after-exit.js';

test('Twitch lists: catalog import, marks, restricted artists, search, decks and export', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const csv = 'Title,Artist,Status\r\n"Song, One",Alpha,allowed\r\nTwo,Beta,restricted\r\nThree,Gamma,\r\n';
  const imp = await call(w.base, 'POST', '/api/twitch-catalog-import', { csv });
  assert.equal(imp.status, 200);
  assert.equal(imp.json.count, 3);
  let rows = (await call(w.base, 'GET', '/api/twitch?list=allowed&q=')).json.catalogRows;
  assert.deepEqual(rows, [{ artist: 'Alpha', title: 'Song, One' }, { artist: 'Gamma', title: 'Three' }]);
  rows = (await call(w.base, 'GET', '/api/twitch?list=restricted-catalog&q=bet')).json.catalogRows;
  assert.deepEqual(rows, [{ artist: 'Beta', title: 'Two' }]);

  await call(w.base, 'POST', '/api/twitch-restricted', { action: 'add', artist: 'Gamma' });
  assert.deepEqual((await call(w.base, 'GET', '/api/twitch?list=restricted&q=')).json.artists, ['Gamma']);
  await call(w.base, 'POST', '/api/twitch-catalog-mark', { title: 'Two', artist: 'Beta', status: 'allowed' });
  const all = (await call(w.base, 'GET', '/api/twitch-search?q=&status=all')).json.songs;
  const st = Object.fromEntries(all.map((s) => [s.title, s.status]));
  assert.deepEqual(st, { 'Song, One': 'Allowed', Two: 'Allowed', Three: 'Not safe' });
  assert.deepEqual((await call(w.base, 'GET', '/api/twitch-search?q=thr&status=unsafe')).json.songs.map((s) => s.title), ['Three']);
  assert.equal((await call(w.base, 'GET', '/api/twitch-search?q=&status=bogus')).status, 400);

  await call(w.base, 'POST', '/api/twitch-decks', { decks: [{ deck: 1, title: 'Two', artist: 'Beta' }, { deck: 2, title: '', artist: '' }, { deck: 3, title: '=HYPERLINK("x")', artist: 'Evil' }, { deck: 4, title: 'New', artist: 'Nobody' }] });
  const decks = (await call(w.base, 'GET', '/api/twitch')).json.decks;
  assert.equal(decks[0].line, 'Deck 1: Beta - Two · Allowed');
  assert.equal(decks[1].line, 'Deck 2: empty');
  assert.equal(decks[3].status, 'Unknown');

  const exp = await fetch(`${w.base}/api/twitch-export-library`);
  assert.match(exp.headers.get('content-type'), /text\/csv/);
  const text = await exp.text();
  assert.ok(text.startsWith('artist,title,status\r\n'));
  assert.ok(text.includes('Alpha,"Song, One",Allowed'));
  assert.ok(text.includes(`Evil,"'=HYPERLINK(""x"")",Unknown`), 'a formula-like cell is defused');

  await call(w.base, 'POST', '/api/twitch-restricted', { action: 'restore' });
  assert.deepEqual((await call(w.base, 'GET', '/api/twitch?list=restricted&q=')).json.artists, []);
  await call(w.base, 'POST', '/api/twitch-catalog-import', { clear: true });
  assert.deepEqual((await call(w.base, 'GET', '/api/twitch?list=allowed&q=')).json.catalogRows, [{ artist: 'Beta', title: 'Two' }], 'marks stay');
  const bad = await call(w.base, 'POST', '/api/twitch-catalog-import', { csv: 'artist,title\r\n' });
  assert.equal(bad.status, 400);
  assert.match(bad.json.error, /no songs/);
});

test('the purge removes only the photos the wall stored', () => {
  const dir = tempDir();
  fs.mkdirSync(path.join(dir, 'uploads'));
  for (const f of ['pAbc.jpg', 'pX-y_z.webp', 'mine.jpg', 'pAbc.jpg.txt']) fs.writeFileSync(path.join(dir, 'uploads', f), 'x');
  assert.equal(purgeUploads(dir), 2);
  assert.deepEqual(fs.readdirSync(path.join(dir, 'uploads')).sort(), ['mine.jpg', 'pAbc.jpg.txt']);
  fs.rmSync(dir, { recursive: true, force: true });
});
