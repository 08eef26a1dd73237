// Writes real /api/display bodies of every game at set moments, on a fixed clock, for the TV reader's tests:
//   node wall/tools/capture-display.mjs <folder>
// Each body is the exact text the plug-in polls (one flat compact JSON object). index.json lists them as
// {file, kind, phase, step, now} where `now` is the clock (ms) the body was built at: a reader test sets
// its clock to it. Run without a folder, it builds everything in a temporary folder and removes it, as a
// smoke test (wall/test/games/capture.test.js runs capture() itself).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Wall } from '../server/wall.js';
import { buildDisplay } from '../server/display.js';
import { PluginItems } from '../server/plugin-items.js';
import { createGames } from '../server/games/index.js';
import { startBody, T0 } from '../test/games/fixture.js';
import { timing } from '../server/games/boxes.js';

function harness() {
  const clock = { t: T0 };
  const wall = new Wall({ now: () => clock.t });
  const games = createGames({
    now: () => clock.t, wall, saved: null, commit: async () => {}, lang: () => wall.settings.lang,
    guestName: (gid) => ({ ann: 'Ann', bob: 'Bob', cat: 'Cat' })[gid] ?? '',
  });
  const items = new PluginItems({ wall });
  const shots = [];
  return {
    clock, wall, games,
    tick(ms) { clock.t += ms; },
    shot(name) {
      const { body } = buildDisplay(wall, games, items, { now: clock.t, joinUrl: 'http://192.168.1.20:8787/?v=9', port: 8787, vdjJob: '' });
      const s = games.stateKeys(clock.t);
      shots.push({ name, body, kind: s.game.kind, phase: s.game.phase, step: s.game.step ?? '', now: clock.t });
    },
    shots,
  };
}

const act = (h, action, body = {}) => h.games.action({ action, ...body }, { booth: true });
const guest = (h, gid, action, body = {}) => h.games.guestAction(gid, { action, ...body }, h.clock.t);

async function raffle() {
  const h = harness();
  h.shot('none');
  await h.games.start(startBody('raffle', { tickets: [{ name: 'Red', color: '#E11D48', from: 1, to: 20 }, { name: 'Blue', color: '#2563EB', from: 1, to: 20 }], raffleSec: 5, prize: 'Bottle of fizz' }));
  h.shot('ready');
  await act(h, 'next');
  h.tick(1000);
  h.shot('draw');
  await act(h, 'pause');
  h.shot('draw-paused');
  await act(h, 'resume');
  h.tick(4000);
  h.shot('show');
  await act(h, 'next');
  h.tick(5000);
  h.shot('show-second');
  return h.shots;
}

async function wheel() {
  const h = harness();
  await h.games.start(startBody('wheel'));
  h.shot('ready');
  await act(h, 'spin', { spinMs: 6000 });
  h.tick(2000);
  h.shot('spinning');
  h.tick(4000);
  h.shot('results');
  return h.shots;
}

async function horserace() {
  const h = harness();
  await h.games.start(startBody('horserace', { lobbyMin: 1, betSec: 20, raceSec: 12, prize: 'A pint' }));
  for (const gid of ['ann', 'bob', 'cat']) await guest(h, gid, 'join');
  h.shot('lobby');
  h.tick(60_000);
  await guest(h, 'ann', 'bet', { horse: 1 });
  await guest(h, 'bob', 'bet', { horse: 1 });
  await guest(h, 'cat', 'bet', { horse: 4 });
  h.tick(5000);
  h.shot('bets');
  h.tick(15_000);
  h.shot('race-start');
  h.tick(7000);
  h.shot('race');
  h.tick(6000);
  h.shot('results');
  return h.shots;
}

async function boxes() {
  const h = harness();
  const w = timing({ openSec: 2, popSec: 2 }).w;
  await h.games.start(startBody('boxes', { offerEvery: 2 }));
  h.shot('join');
  const code = h.games.stateKeys(h.clock.t).game.box.code;
  await guest(h, 'ann', 'code', { code });
  h.shot('choose');
  await guest(h, 'ann', 'pick', { n: 4 });
  h.shot('ready');
  await act(h, 'box-continue');
  h.shot('play');
  await guest(h, 'ann', 'pick', { n: 1 });
  h.tick(1000);
  h.shot('opening');
  h.tick(w);
  await guest(h, 'ann', 'pick', { n: 2 });
  h.tick(w);
  h.shot('dealwait');
  await act(h, 'box-offer', { offer: '£35' });
  h.shot('offer');
  await act(h, 'pause');
  h.shot('offer-paused');
  await act(h, 'resume');
  await guest(h, 'ann', 'reject');
  for (const n of [3, 5, 6, 7]) {
    await guest(h, 'ann', 'pick', { n });
    h.tick(w);
    if (h.games.stateKeys(h.clock.t).game.box.phase === 'dealwait') {
      await act(h, 'box-offer', { offer: '£50' });
      await guest(h, 'ann', 'reject');
    }
  }
  h.shot('swap');
  await guest(h, 'ann', 'keep');
  h.tick(8000);
  h.shot('final');
  h.tick(w);
  h.shot('results');
  return h.shots;
}

async function touch() {
  const h = harness();
  const step = (ms) => { for (let t = 0; t < ms; t += 100) { h.tick(100); h.games.rev(); } };
  await h.games.start(startBody('touch', { touchGame: 'snake', touchMin: 5 }));
  h.shot('intro');
  h.tick(30_000);
  h.games.rev();
  await guest(h, 'ann', 'tap', { dir: 'down' });
  await guest(h, 'bob', 'tap', { dir: 'down' });
  await guest(h, 'cat', 'tap', { dir: 'left' });
  h.shot('play-votes');
  step(450);
  h.shot('play');
  await act(h, 'pause');
  h.shot('play-paused');
  await act(h, 'resume');
  await act(h, 'end');
  h.shot('results');
  await act(h, 'end');
  for (const game of ['pong', 'break']) {
    await h.games.start(startBody('touch', { touchGame: game, touchUnlimited: true }));
    await act(h, 'begin');
    await guest(h, 'ann', 'tap', { dir: game === 'pong' ? 'up' : 'left' });
    step(800);
    h.shot(`${game}-play`);
    await act(h, 'end');
    await act(h, 'end');
  }
  return h.shots;
}

export async function capture(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const index = [];
  for (const [kind, run] of Object.entries({ raffle, wheel, horserace, boxes, touch })) {
    const shots = await run();
    shots.forEach((s, i) => {
      const file = `${kind}-${String(i + 1).padStart(2, '0')}-${s.name}.json`;
      fs.writeFileSync(path.join(dir, file), s.body);
      index.push({ file, kind: s.kind, phase: s.phase, step: s.step, now: s.now });
    });
  }
  fs.writeFileSync(path.join(dir, 'index.json'), `${JSON.stringify(index, null, 1)}\n`);
  return index;
}

const out = process.argv[2];
if (out) {
  const index = await capture(path.resolve(out));
  console.log(`wrote ${index.length} display bodies to ${path.resolve(out)}`);
} else {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-capture-'));
  try {
    const index = await capture(tmp);
    for (const { file } of index) JSON.parse(fs.readFileSync(path.join(tmp, file), 'utf8'));
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}
