// The place photo desk against the loopback stand-ins of the encyclopedia and the street-imagery service:
// a good build and refresh, each way a service can fail, and the access token's care.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createPhotoDesk, PHOTO_NAME } from '../../server/games/place/photos.js';
import { plainText } from '../../server/games/place/encyclopedia.js';
import { PLACES } from '../../server/games/place/places.js';
import { distanceKm } from '../../server/games/place/geo.js';
import { sniffImage } from '../../server/images.js';
import { createHandler, STANDIN_TOKEN } from '../../../scripts/services/place-standin.mjs';
import { startTestWall, call, joinGuest, as, waitUntil } from '../helpers.js';

async function standin(t, service) {
  const handler = createHandler({ service });
  const srv = http.createServer(handler).listen(0, '127.0.0.1');
  await new Promise((r) => srv.once('listening', r));
  t.after(() => { handler.close(); srv.close(); });
  const base = `http://127.0.0.1:${srv.address().port}`;
  return { handler, base, api: `${base}/w/api.php` };
}

function tempData(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-place-desk-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

const uploadsOf = (dir) => (fs.existsSync(path.join(dir, 'uploads')) ? fs.readdirSync(path.join(dir, 'uploads')) : []);

async function built(desk, count) {
  const r = desk.build(count, false);
  await desk.idle();
  return { r, v: desk.view() };
}

test('place photos: a build finds pictures and credits, and a refresh gives a new file name', async (t) => {
  const s = await standin(t, 'encyclopedia');
  const dir = tempData(t);
  const log = [];
  const desk = createPhotoDesk({ dataDir: dir, encyclopedia: s.api, log: (l) => log.push(l) });
  assert.deepEqual(desk.view(), { status: '', error: '', places: [], want: 0, progress: 0 });

  const first = desk.build(3, false);
  assert.deepEqual(first, { ok: true });
  assert.equal(desk.view().status, 'building');
  assert.equal(desk.build(3, false).error, 'Wait until the photos finish.');
  await desk.idle();
  const v = desk.view();
  assert.equal(v.status, 'ready');
  assert.equal(v.error, '');
  assert.deepEqual([v.want, v.progress, v.places.length], [3, 3, 3]);
  for (const p of v.places) {
    const name = path.basename(p.photo);
    assert.match(name, PHOTO_NAME, 'a name the wall made');
    assert.equal(path.dirname(p.photo), path.join(dir, 'uploads'));
    assert.equal(sniffImage(fs.readFileSync(p.photo))?.type, 'image/png');
    assert.match(p.credit, /^Stand-in photographer \d+ & friends · CC BY-SA 4\.0$/, 'HTML stripped, entities decoded');
  }
  assert.equal(desk.startRefusal(3), '');
  assert.equal(desk.startRefusal(4), 'Build has 3 photos. Build again for 4, or lower Places.');
  const areas = new Set(desk.take(3).map((p) => PLACES.find((x) => x.name === p.name).area));
  assert.equal(areas.size, 3, 'the places come from different continents');

  const old = v.places[1].photo;
  assert.deepEqual(desk.refresh(1, false), { ok: true });
  assert.equal(desk.view().status, 'refreshing');
  await desk.idle();
  const after = desk.view();
  assert.notEqual(after.places[1].photo, old, 'a refreshed photo has a new name');
  assert.equal(fs.existsSync(old), false, 'the replaced file is gone');
  assert.deepEqual(after.places.filter((_, i) => i !== 1), v.places.filter((_, i) => i !== 1));
  assert.equal(uploadsOf(dir).length, 3);
  assert.equal(desk.refresh(7, false).error, 'There is no photo with that number.');
  assert.equal(desk.build(2, true).error, 'A game is on. End it before you build or refresh.');

  const again = createPhotoDesk({ dataDir: dir, encyclopedia: s.api }); // a restart keeps the built set
  assert.deepEqual(again.view(), { ...after, want: 3 });
  await built(again, 2);
  assert.equal(uploadsOf(dir).length, 2, 'a new build removes the old set');
});

test('place photos: every service failure is an error on the build line, never a crash or a stray file', async (t) => {
  const s = await standin(t, 'encyclopedia');
  const cases = [
    { fault: 'error', error: 'The photo service answered with an error (500).' },
    { fault: 'timeout', error: 'Finding places. This Mac needs the internet.' },
    { fault: 'malformed', error: 'The photo service sent an answer the wall cannot read.' },
    { fault: 'notimage', error: 'The photo service sent a file that is not a photo.' },
    { fault: 'huge', error: 'The photo service sent too much.' },
    { fault: '', api: 'http://127.0.0.1:1/w/api.php', error: 'Finding places. This Mac needs the internet.' },
    { fault: '', api: 'ftp://127.0.0.1/w/api.php', error: 'The photo service gave an address the wall does not fetch.' },
  ];
  for (const c of cases) {
    const dir = tempData(t);
    s.handler.setFault(c.fault);
    // only the service that never answers meets the time-out; the rest answer within any load
    const desk = createPhotoDesk({ dataDir: dir, encyclopedia: c.api ?? s.api, timeoutMs: c.fault === 'timeout' ? 300 : 60_000 });
    const { v } = await built(desk, 2);
    assert.equal(v.error, c.error, c.fault || c.api);
    assert.equal(v.status, 'failed', c.fault);
    assert.deepEqual(v.places, []);
    assert.deepEqual(uploadsOf(dir), [], `${c.fault}: nothing half-built is left`);
    assert.equal(desk.startRefusal(1), 'Build the photos first. Open Build, check them, then start.');
  }

  // a failed rebuild keeps the set that was there
  s.handler.setFault('');
  const dir = tempData(t);
  const desk = createPhotoDesk({ dataDir: dir, encyclopedia: s.api, timeoutMs: 60_000 });
  const good = (await built(desk, 2)).v;
  s.handler.setFault('malformed');
  const { v } = await built(desk, 3);
  assert.equal(v.status, 'ready');
  assert.equal(v.error, 'The photo service sent an answer the wall cannot read.');
  assert.deepEqual(v.places, good.places);
  assert.ok(v.places.every((p) => fs.existsSync(p.photo)));
  s.handler.setFault('');
});

test('place photos: street photos with a saved token, panoramas named as such, a refused token', async (t) => {
  const s = await standin(t, 'street');
  const dir = tempData(t);
  const log = [];
  // the photo taken near each place goes round the ones found (the stand-in's third is a panorama), so a
  // set of ten holds both kinds whatever the random draw would have been
  let turn = 0;
  const desk = createPhotoDesk({ dataDir: dir, street: s.base, log: (l) => log.push(l), pick: (n) => (turn++) % n });
  assert.deepEqual(desk.tokenRead(), { ok: true, token: '', saved: false, error: '' });
  assert.equal((await desk.tokenSave('two words')).error, 'That does not look like an access token.');
  assert.deepEqual(await desk.tokenSave(` ${STANDIN_TOKEN} `), { ok: true, token: STANDIN_TOKEN, saved: true, error: '' });
  assert.equal(fs.statSync(path.join(dir, 'place-token')).mode & 0o777, 0o600, 'owner-only');

  const { v } = await built(desk, 10);
  assert.equal(v.status, 'ready', v.error);
  const set = desk.take(10);
  for (const p of set) {
    assert.match(p.name, /^Near /);
    assert.match(p.credit, /^standin_walker_\d+ · CC BY-SA 4\.0$/);
    assert.equal(p.file.includes('-pano.'), p.pano);
    const near = PLACES.find((x) => `Near ${x.name}` === p.name);
    assert.ok(distanceKm(p.lat, p.lon, near.lat, near.lon) < 3, 'the truth is where the picture was taken');
  }
  assert.ok(set.some((p) => p.pano) && set.some((p) => !p.pano), 'panoramas and flat photos came among ten');

  await desk.tokenSave('MLY|1|not-the-right-one');
  const refused = (await built(desk, 1)).v;
  assert.equal(refused.error, 'The street photo service refused the access token. Save a new one on Setup.');
  assert.deepEqual(await desk.tokenSave(''), { ok: true, token: '', saved: false, error: '' });
  assert.equal(fs.existsSync(path.join(dir, 'place-token')), false);
  assert.ok(log.length > 0 && !log.join('\n').includes('stand-in-token') && !log.join('\n').includes('not-the-right-one'), 'never logged');
});

test('place photos: the token stays on the server: the booth reads it back, phones and the TV never see it', async (t) => {
  const s = await standin(t, 'street');
  const saved = process.env.TAVRO_PLACE_STREET;
  process.env.TAVRO_PLACE_STREET = s.base;
  const w = await startTestWall();
  t.after(async () => {
    await w.stop();
    if (saved === undefined) delete process.env.TAVRO_PLACE_STREET; else process.env.TAVRO_PLACE_STREET = saved;
  });
  const act = async (body) => (await call(w.base, 'POST', '/api/game-action', body)).json;
  assert.deepEqual(await act({ action: 'place-token' }), { ok: true, token: '', saved: false, error: '' });
  assert.deepEqual(await act({ action: 'place-token-save', token: STANDIN_TOKEN }), { ok: true, token: STANDIN_TOKEN, saved: true, error: '' });
  assert.equal((await act({ action: 'place-token-save', token: 7 })).error, 'token must be text.');
  assert.equal((await act({ action: 'place-token' })).token, STANDIN_TOKEN);
  assert.equal((await act({ action: 'place-build', count: 2 })).ok, true);
  const st = await waitUntil(async () => {
    const now = (await call(w.base, 'GET', '/api/state')).json;
    return now.game.placeBuild.status !== 'building' && now;
  }, 'the build to finish');
  assert.equal(st.game.placeBuild.status, 'ready', st.game.placeBuild.error);
  assert.equal((await call(w.base, 'POST', '/api/game-start', { kind: 'place', rounds: 2, lobbyMin: 1 })).json.ok, true);
  assert.equal((await act({ action: 'place-build', count: 2 })).error, 'A game is on. End it before you build or refresh.');
  const gid = await joinGuest(w.base, 'Ann');
  await call(w.base, 'POST', '/api/guest/game', { action: 'join' }, as(gid));
  const seen = [
    JSON.stringify((await call(w.base, 'GET', '/api/state')).json.settings),
    (await call(w.base, 'GET', '/api/display')).text,
    (await call(w.base, 'GET', '/api/guest/game', undefined, as(gid))).text,
    (await call(w.base, 'GET', '/api/guest/state', undefined, as(gid))).text,
  ];
  for (const text of seen) assert.ok(!text.includes('tavro-stand-in-token'), 'the token is nowhere but its own reply');
  // from the venue network the token cannot be read back
  const far = await startTestWall({ peer: '192.168.1.20', dataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-far-')) });
  t.after(() => far.stop());
  const r = await call(far.base, 'POST', '/api/game-action', { action: 'place-token' });
  assert.equal(r.status, 403);
});

test('place photos: text from a service is cleaned like guest text', () => {
  assert.equal(plainText('<b>Ann\t&amp;\nBob</b> <script>x</script>&#65;&#x42;&bogus;', 60), 'Ann & Bob x AB&bogus;');
  assert.equal(plainText({ value: 1 }, 10), '');
  assert.equal(plainText('x'.repeat(100), 10), 'xxxxxxxxxx');
});
