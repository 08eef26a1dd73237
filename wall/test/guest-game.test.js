// The games seam as phones and the booth use it, with a small stand-in games module.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestWall, call, joinGuest, as, waitUntil } from './helpers.js';

/** A tapping game: each guest's taps count; every tap changes the revision. */
function tapGames(ctx) {
  let running = false;
  let rev = 1;
  const taps = new Map();
  const seen = { actors: [] };
  return {
    seen,
    stateKeys: () => ({ gameActive: running, gameStatus: running ? 'Tap · on' : '', game: running ? { kind: 'tap' } : {} }),
    displayKeys: () => ({ keys: { gameActive: running }, until: Infinity }),
    start(body) {
      running = true;
      rev += 1;
      ctx.chat(`${body.title ?? 'Tap'} starts`);
      return { ok: true, lang: ctx.lang() };
    },
    action(body, actor) {
      seen.actors.push(actor);
      return { ok: true };
    },
    guestView(gid) {
      if (!running) return { ok: true, game: null };
      return { ok: true, game: { kind: 'tap', name: ctx.guestName(gid), taps: taps.get(gid) ?? 0 } };
    },
    guestAction(gid, body) {
      if (!running) return { httpStatus: 409, reply: { ok: false, error: 'No game is running.' } };
      if (body.action !== 'tap') return { httpStatus: 400, reply: { ok: false, error: 'Unknown action.' } };
      taps.set(gid, (taps.get(gid) ?? 0) + 1);
      rev += 1;
      return { ok: true, taps: taps.get(gid) };
    },
    rev: () => rev,
    onMusicVerify() {},
    onMeter() {},
    onVdjAck() {},
    snapshot: () => ({}),
  };
}

const view = (w, headers) => call(w.base, 'GET', '/api/guest/game', undefined, headers);
const act = (w, body, headers) => call(w.base, 'POST', '/api/guest/game', body, headers);
const guestState = async (w, headers) => (await call(w.base, 'GET', '/api/guest/state', undefined, headers)).json;

test('a phone sees and plays the game; refused actions change nothing', async (t) => {
  let games;
  const w = await startTestWall({ peer: '192.168.1.60', createGames: (ctx) => (games = tapGames(ctx)) });
  t.after(() => w.stop());
  const ann = await joinGuest(w.base, 'Ann');
  assert.deepEqual((await view(w, as(ann))).json, { ok: true, game: null });
  const before = await guestState(w, as(ann));
  assert.deepEqual([before.game, before.lang], [null, 'en']);
  assert.equal((await act(w, { action: 'tap' }, as(ann))).status, 409, 'a reply with its own status passes through');

  // the booth's calls are loopback-only, so this wall's peer cannot make them: the module is driven directly
  assert.equal((await call(w.base, 'POST', '/api/game-start', { title: 'Tap' })).status, 403);
  games.start({ title: 'Tap' });
  const during = await guestState(w, as(ann));
  assert.deepEqual(during.game, { kind: 'tap', active: true, rev: games.rev() });
  assert.equal((await guestState(w)).game.kind, 'tap', 'the page before joining sees the game too');

  assert.deepEqual((await view(w)).json.game, { kind: 'tap', name: '', taps: 0 }, 'no header: view only, as nobody');
  assert.equal((await view(w, as('forged'))).status, 401);
  const tap = await act(w, { action: 'tap' }, as(ann));
  assert.deepEqual([tap.status, tap.json.taps], [200, 1]);
  assert.deepEqual((await view(w, as(ann))).json.game, { kind: 'tap', name: 'Ann', taps: 1 });

  const cases = [
    ['no guest id', { action: 'tap' }, {}, 401],
    ['an unknown guest id', { action: 'tap' }, as('forged'), 401],
    ['no action', {}, as(ann), 400],
    ['an action that is not text', { action: 5 }, as(ann), 400],
    ['an action the game does not know', { action: 'cheat' }, as(ann), 400],
  ];
  for (const [what, body, headers, status] of cases) {
    const r = await act(w, body, headers);
    assert.equal(r.status, status, what);
    assert.equal(typeof r.json.error, 'string', what);
  }
  assert.equal((await view(w, as(ann))).json.game.taps, 1, 'refused actions changed nothing');

  w.wall.blockGuest(ann);
  const blocked = await act(w, { action: 'tap' }, as(ann));
  assert.deepEqual([blocked.status, blocked.json.error], [403, "You can't post tonight."]);
  assert.equal((await view(w, as(ann))).status, 200, 'a blocked guest still sees the game');
});

test('booth game calls reach the module as the booth; game notes reach the chat only when switched on', async (t) => {
  let games;
  const w = await startTestWall({ createGames: (ctx) => (games = tapGames(ctx)) });
  t.after(() => w.stop());
  await call(w.base, 'POST', '/api/settings', { lang: 'fr' });
  assert.deepEqual((await call(w.base, 'POST', '/api/game-start', { title: 'Quiet' })).json, { ok: true, lang: 'fr' });
  assert.equal(JSON.parse((await call(w.base, 'GET', '/api/display')).text).feedPacked, '');
  await call(w.base, 'POST', '/api/settings', { gameChat: true });
  await call(w.base, 'POST', '/api/game-start', { title: 'Race' });
  const line = JSON.parse((await call(w.base, 'GET', '/api/display')).text).feedPacked.split('\t');
  assert.deepEqual(line.slice(1, 4), ['game', 'Game', 'Race starts']);
  assert.equal((await call(w.base, 'POST', '/api/game-action', { action: 'next' })).status, 200);
  assert.deepEqual(games.seen.actors, [{ booth: true }]);
});

test('game actions are rate limited per guest and per address', async (t) => {
  let now = Date.now();
  let games;
  const w = await startTestWall({ peer: '192.168.1.61', now: () => now, createGames: (ctx) => (games = tapGames(ctx)) });
  t.after(() => w.stop());
  games.start({});
  const a = await joinGuest(w.base, 'A');
  const burst = [];
  for (let i = 0; i < 10; i++) burst.push((await act(w, { action: 'tap' }, as(a))).status);
  assert.deepEqual(burst, [200, 200, 200, 200, 200, 200, 200, 200, 429, 429]);
  now += 1000;
  assert.equal((await act(w, { action: 'tap' }, as(a))).status, 200, 'the next second allows taps again');
  now += 1000;
  const crowd = [];
  for (let g = 0; g < 5; g++) {
    const id = await joinGuest(w.base, `G${g}`);
    for (let i = 0; i < 8; i++) crowd.push((await act(w, { action: 'tap' }, as(id))).status);
  }
  assert.equal(crowd.filter((s) => s === 200).length, 30, 'one address gets 30 actions a second');
});

/** Open the event stream; next(pattern) waits until the text read so far matches. */
async function openEvents(w, headers = {}) {
  const ctl = new AbortController();
  const res = await fetch(`${w.base}/api/guest/events`, { headers, signal: ctl.signal });
  let text = '';
  let ended = false;
  const reader = res.body?.getReader();
  const pump = (async () => {
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        text += Buffer.from(value).toString();
      }
    } catch { /* aborted */ }
    ended = true;
  })();
  return {
    res,
    get ended() { return ended; },
    async next(pattern) {
      await waitUntil(() => pattern.test(text), `${pattern} in ${JSON.stringify(text)}`);
      return text;
    },
    async close() {
      ctl.abort();
      await pump;
    },
  };
}

test('the event stream tells phones when the game changed, and holds no timer once closed', async (t) => {
  let games;
  const w = await startTestWall({ peer: '192.168.1.62', createGames: (ctx) => (games = tapGames(ctx)), eventLimits: { perAddress: 2 } });
  t.after(() => w.stop());
  const s = await openEvents(w);
  assert.equal(s.res.status, 200);
  assert.match(s.res.headers.get('content-type'), /^text\/event-stream/);
  await s.next(/event: game\ndata: \{"rev":1\}\n\n/);
  games.start({});
  const gid = await joinGuest(w.base);
  await act(w, { action: 'tap' }, as(gid));
  await s.next(/data: \{"rev":3\}\n\n/);

  const second = await openEvents(w);
  const third = await fetch(`${w.base}/api/guest/events`);
  assert.equal(third.status, 429, 'streams per address are capped');
  assert.equal(typeof (await third.json()).error, 'string');
  assert.equal(w.events.open, 2);
  await s.close();
  await second.close();
  await waitUntil(() => w.events.open === 0, 'the streams to close');
  assert.equal(w.events.timer, null, 'no shared timer while no stream is open');
});

test('an event stream ends by itself after its maximum age', async (t) => {
  const w = await startTestWall({ eventLimits: { maxAgeMs: 200 } });
  t.after(() => w.stop());
  const s = await openEvents(w);
  await s.next(/event: game/);
  await waitUntil(() => s.ended, 'the stream to end');
  assert.equal(w.events.open, 0);
});
