// A scripted place game against the real wall server on a settable clock: phases, pins, great-circle
// distances (across the 180th meridian too), a missing pin, totals and ranking, pause, a photo gone from disk,
// and the packed records read back with the TV's own field rules.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { startTestWall, call, joinGuest, as, waitUntil } from '../helpers.js';
import { startBody, T0 } from './fixture.js';
import { placeDataDir } from './place-fixture.js';
import { createHandler } from '../../../scripts/services/place-standin.mjs';

// The TV's place records and their minimum field counts (the tag counts as a field); a record below its
// minimum is dropped whole by the TV, so every record sent must meet it.
const TV_MIN = { TRUTH: 3, PIN: 5, RANK: 3, CREDIT: 2, PLACEPHASE: 2, PINNED: 3, ROUND: 3, PLAYERS: 2, LOBBYNEXT: 2, UI: 3, STEP: 2 };

/** The place records as the TV reads them: single-valued tags keep their last record, lists append. */
function tvRead(packed) {
  const out = { pins: [], ranks: [] };
  for (const raw of packed.split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (!line) continue;
    const f = line.split('\t');
    const tag = f[0];
    assert.ok(TV_MIN[tag], `a tag the TV knows: ${tag}`);
    assert.ok(f.length >= TV_MIN[tag], `${tag} has its ${TV_MIN[tag]} fields: ${JSON.stringify(line)}`);
    if (tag === 'TRUTH') out.truth = { lat: Number(f[1]), lon: Number(f[2]) };
    else if (tag === 'PIN') out.pins.push({ owner: f[1], lat: Number(f[2]), lon: Number(f[3]), km: Number(f[4]) });
    else if (tag === 'RANK') out.ranks.push(f.length >= 4 ? { name: f[1], km: Number(f[2]), total: Number(f[3]) } : { name: f[1], total: Number(f[2]) });
    else if (tag === 'CREDIT') out.credit = f[1];
    else if (tag === 'PLACEPHASE') out.placePhase = f[1];
    else if (tag === 'PINNED') out.pinned = [Number(f[1]), Number(f[2])];
    else if (tag === 'ROUND') out.round = [Number(f[1]), Number(f[2])];
    else if (tag === 'LOBBYNEXT') out.lobbyNext = f[1];
  }
  return out;
}

async function display(w) {
  const r = await call(w.base, 'GET', '/api/display');
  const d = JSON.parse(r.text);
  return { ...d, tv: tvRead(d.gamePacked ?? '') };
}

const act = async (w, action, body = {}) => (await call(w.base, 'POST', '/api/game-action', { action, ...body })).json;
const pin = async (w, gid, lat, lon) => (await call(w.base, 'POST', '/api/guest/game', { action: 'pin', lat, lon }, as(gid))).json;
const view = async (w, gid) => (await call(w.base, 'GET', '/api/guest/game', undefined, as(gid))).json.game;

test('place server: three places with singles, a missing pin, the 180th meridian and the ranking', async (t) => {
  const clock = { t: T0 };
  const { dir, files } = placeDataDir();
  const w = await startTestWall({ now: () => clock.t, dataDir: dir });
  t.after(() => w.stop());

  let s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.gameActive, false);
  assert.equal(s.game.placeBuild.status, 'ready', 'the built photos show with no game');
  assert.equal(s.game.placeBuild.places.length, 4);
  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('place', { rounds: 5 }))).json.error,
    'Build has 4 photos. Build again for 5, or lower Places.');

  // Fiji is the third test place: play Paris, Sydney, Fiji
  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', startBody('place', { rounds: 3, seconds: 20, revealSec: 6, lobbyMin: 1, prize: 'A\tpint' }))).json, { ok: true });
  const ann = await joinGuest(w.base, 'Ann');
  const bob = await joinGuest(w.base, 'Bob');
  const cy = await joinGuest(w.base, 'Cy');
  for (const gid of [ann, bob, cy]) assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'join' }, as(gid))).json.ok, true);

  let d = await display(w);
  assert.equal(d.gamePhase, 'lobby');
  assert.equal(d.gameRemain, 60);
  assert.equal(d.gameHeadline, 'A pint');
  assert.equal(d.tv.lobbyNext, undefined, 'singles announce no teams');

  clock.t += 60_000; // the lobby ends by its clock
  d = await display(w);
  assert.equal(d.gamePhase, 'guess');
  assert.deepEqual(d.tv.round, [1, 3]);
  assert.deepEqual(d.tv.pinned, [0, 3]);
  assert.equal(d.gamePlayers, 3);
  assert.equal(d.gamePhoto, `${dir}/uploads/${files[0]}`);
  assert.ok(fs.existsSync(d.gamePhoto), 'the photo is a file on this computer');
  assert.equal(d.tv.credit, 'Photographer 1 · CC BY-SA 4.0');
  assert.equal(d.tv.truth, undefined, 'no truth while guessing');

  assert.equal((await pin(w, ann, 48.8584, 2.2945)).ok, true);
  assert.equal((await pin(w, bob, 0, 0)).ok, true);
  assert.equal((await pin(w, bob, 51.5074, -0.1278)).ok, true, 'a pin can be moved');
  assert.equal((await pin(w, cy, 95, 0)).error, 'Drop the pin on the map.');
  const before = await view(w, cy);
  assert.equal(before.result, null);
  assert.doesNotMatch(JSON.stringify(before), /Eiffel|48\.8584/, 'the answer never reaches a phone before the reveal');
  assert.equal(before.photo, `/uploads/${files[0]}`);
  assert.equal((await call(w.base, 'GET', before.photo)).status, 200, 'phones load the photo from the wall');

  // pause in the guess: the step and its time are kept
  clock.t += 5000;
  await act(w, 'pause');
  clock.t += 60_000;
  d = await display(w);
  assert.equal(d.gamePhase, 'paused');
  assert.equal(d.tv.placePhase, 'guess');
  assert.equal(d.gameRemain, 15);
  assert.match((await call(w.base, 'GET', '/api/state')).json.gameStatus, /PAUSED/);
  assert.equal((await act(w, 'next')).error, 'The game is paused. Resume it first.');
  await act(w, 'resume');

  clock.t += 15_000;
  d = await display(w);
  assert.equal(d.gamePhase, 'reveal');
  assert.deepEqual(d.tv.truth, { lat: 48.8584, lon: 2.2945 });
  assert.deepEqual(d.tv.pins.map((p) => p.owner), ['Ann', 'Bob'], 'one pin per guest who pinned, in join order');
  assert.deepEqual(d.tv.ranks.map((r) => r.name), ['Ann', 'Bob', 'Cy']);
  assert.equal(d.tv.ranks[0].km, 0);
  assert.ok(Math.abs(d.tv.ranks[1].km - 341.3) < 1, `London is about 341.3 km from the tower (${d.tv.ranks[1].km})`);
  assert.deepEqual([d.tv.ranks[2].km, d.tv.ranks[2].total], [20000, 20000], 'a missing pin counts 20000 km');
  const annView = await view(w, ann);
  assert.equal(annView.result.truth.name, 'Eiffel Tower, Paris');
  assert.equal(annView.result.km, 0);

  clock.t += 6000; // Sydney: everyone pins, so the guess ends 5 s later
  d = await display(w);
  assert.equal(d.gamePhase, 'guess');
  assert.deepEqual(d.tv.round, [2, 3]);
  await pin(w, ann, -33.8568, 151.2153);
  await pin(w, bob, -37.8136, 144.9631); // Melbourne
  await pin(w, cy, -33.8568, 151.2153);
  d = await display(w);
  assert.deepEqual(d.tv.pinned, [3, 3]);
  assert.equal(d.gameRemain, 5, 'all pins in: five more seconds to move them');
  clock.t += 5000;
  d = await display(w);
  assert.equal(d.gamePhase, 'reveal');
  assert.deepEqual(d.tv.ranks.map((r) => r.name), ['Ann', 'Cy', 'Bob'], 'the reveal ranks this place; ties keep join order');
  assert.ok(Math.abs(d.tv.ranks[2].km - 714.7) < 1, `Melbourne to Sydney ${d.tv.ranks[2].km}`);

  clock.t += 6000; // Fiji, on the 180th meridian
  await pin(w, ann, -16.8, -179.9); // 0.2° of longitude away, across the meridian
  await pin(w, bob, -16.8, 179.0);
  clock.t += 20_000;
  d = await display(w);
  const annKm = d.tv.pins.find((p) => p.owner === 'Ann').km;
  assert.ok(annKm > 20 && annKm < 22, `across the meridian the short way round (${annKm} km)`);
  assert.ok(Math.abs(d.tv.pins.find((p) => p.owner === 'Bob').km - 95.8) < 1);

  clock.t += 6000;
  d = await display(w);
  assert.equal(d.gamePhase, 'results');
  assert.equal(d.gameRemain, 0);
  assert.deepEqual(d.tv.round, [3, 3]);
  assert.deepEqual(d.tv.truth, { lat: -16.8, lon: 179.9 }, 'the last place stays on the map');
  assert.deepEqual(d.tv.ranks.map((r) => r.name), ['Ann', 'Bob', 'Cy'], 'results rank by total, closest first');
  assert.ok(d.tv.ranks.every((r) => r.km === undefined), 'results send the total alone');
  assert.ok(Math.abs(d.tv.ranks[0].total - annKm) < 0.01);
  assert.ok(Math.abs(d.tv.ranks[2].total - 40_000) < 0.01, 'Cy: two missing pins and Sydney exact');
  assert.equal((await act(w, 'next')).error, 'The game is over. End it to close the card.');
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.ranking[0].name, 'Ann');
  assert.deepEqual(await act(w, 'end'), { ok: true });
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.gameActive, false);
  assert.equal(s.game.placeBuild.places.length, 4, 'the photos stay built after the game');
});

test('place server: teams pin once per team; a photo gone from disk is replaced while "loading"', async (t) => {
  const clock = { t: T0 };
  const { dir, files } = placeDataDir();
  const standin = createHandler({ service: 'encyclopedia' });
  const srv = http.createServer(standin).listen(0, '127.0.0.1');
  await new Promise((r) => srv.once('listening', r));
  const saved = process.env.TAVRO_PLACE_ENCYCLOPEDIA;
  process.env.TAVRO_PLACE_ENCYCLOPEDIA = `http://127.0.0.1:${srv.address().port}/w/api.php`;
  const w = await startTestWall({ now: () => clock.t, dataDir: dir });
  t.after(async () => {
    await w.stop();
    srv.close();
    if (saved === undefined) delete process.env.TAVRO_PLACE_ENCYCLOPEDIA; else process.env.TAVRO_PLACE_ENCYCLOPEDIA = saved;
  });

  assert.equal((await call(w.base, 'POST', '/api/game-start', startBody('place', { rounds: 2, mode: 'teams', teamSize: 2, teamMin: 1, lobbyMin: 1 }))).json.ok, true);
  const [ann, bob, cy] = [await joinGuest(w.base, 'Ann'), await joinGuest(w.base, 'Bob'), await joinGuest(w.base, 'Cy')];
  for (const gid of [ann, bob, cy]) await call(w.base, 'POST', '/api/guest/game', { action: 'join' }, as(gid));
  let d = await display(w);
  assert.equal(d.tv.lobbyNext, 'teams');
  await act(w, 'next');
  d = await display(w);
  assert.equal(d.gamePhase, 'teams');
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'team-new', teamName: 'First Go' }, as(ann))).json.ok, true);
  const made = (await call(w.base, 'POST', '/api/guest/game', { action: 'team-new', teamName: 'Quizzards' }, as(ann))).json;
  assert.equal(made.ok, true);
  assert.deepEqual((await call(w.base, 'GET', '/api/state')).json.game.teams.map((x) => x.name), ['Quizzards'], 'Ann holds one team');
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'team-join', teamId: made.teamId }, as(bob))).json.ok, true);
  assert.equal((await call(w.base, 'POST', '/api/guest/game', { action: 'team-join', teamId: made.teamId }, as(cy))).json.error, 'That team is full.');

  fs.rmSync(`${dir}/uploads/${files[0]}`); // the first photo went missing
  clock.t += 60_000; // teams end: Cy gets a team of one
  let s = (await call(w.base, 'GET', '/api/state')).json;
  assert.deepEqual(s.game.roster.map((p) => p.teamName), ['Quizzards', 'Quizzards', 'Team 3']);
  d = await display(w);
  assert.equal(d.gamePhase, 'loading', 'no photo on disk: loading, not a broken card');
  assert.equal(d.gamePhoto, '');
  // "loading" looks for its photo again each second of the game's clock while the fetch runs
  d = await waitUntil(async () => {
    clock.t += 1000;
    const now = await display(w);
    return now.gamePhase !== 'loading' && now;
  }, 'the stand-in photo');
  assert.equal(d.gamePhase, 'guess');
  assert.ok(fs.existsSync(d.gamePhoto), 'a stand-in photo was fetched');
  assert.notEqual(d.gamePhoto, `${dir}/uploads/${files[0]}`, 'under a new name');
  assert.equal(d.gamePlayers, 2, 'two teams');

  await pin(w, ann, 10, 10);
  assert.equal((await pin(w, bob, 11, 11)).ok, true, 'a team mate moves the team pin');
  assert.deepEqual((await view(w, ann)).pin, { lat: 11, lon: 11 });
  clock.t += 20_000;
  d = await display(w);
  assert.deepEqual(d.tv.pins.map((p) => p.owner), ['Quizzards'], 'one pin per team');
  assert.deepEqual(d.tv.ranks.map((r) => r.name), ['Quizzards', 'Team 3']);

  fs.rmSync(`${dir}/uploads/${files[1]}`);
  process.env.TAVRO_PLACE_ENCYCLOPEDIA = 'http://127.0.0.1:1/w/api.php'; // and now no service either
  clock.t += 6000;
  d = await display(w);
  assert.equal(d.gamePhase, 'loading');
  assert.equal((await act(w, 'next')).ok, true, 'next skips a place that cannot be found');
  d = await display(w);
  assert.equal(d.gamePhase, 'results');
  s = (await call(w.base, 'GET', '/api/state')).json;
  assert.equal(s.game.ranking[0].name, 'Quizzards');
});
