// The booth's /api/state lists: cut to what the booth shows, counted in full, and rows kept between polls that
// follow every change of their record.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Wall } from '../server/wall.js';
import { boothState, BOOTH_ROWS } from '../server/booth-state.js';
import { startTestWall, call } from './helpers.js';

const LISTS = ['pending', 'requests', 'feed', 'rejected', 'tips', 'clients', 'blocked'];

/** A wall on a settable clock with guests who posted, some posts shown, rejected and tipped, requests and blocks. */
function night() {
  let t = 1_000_000;
  const wall = new Wall({ now: () => t });
  wall.settings.tipLinks = ['https://tip.example/dj'];
  wall.settings.showTipsOnWall = true;
  const guests = [];
  for (let i = 0; i < 7; i++) {
    t += 1000;
    guests.push(wall.guest(wall.join(undefined, { name: `Guest ${i}` }, `10.0.0.${i}`).gid));
  }
  const ids = [];
  for (let i = 0; i < 14; i++) {
    t += 500;
    const g = guests[i % guests.length];
    ids.push(wall.guestPost(g, g.addr, { text: `Post ${i}` }, '').id);
    wall.guestRequest(g, g.addr, { title: `Song ${i}`, artist: 'Band' });
    if (i % 2 === 0) wall.guestPost(g, g.addr, { kind: 'tip', amount: `${i + 1}` }, '');
  }
  for (const [i, id] of ids.entries()) {
    t += 700;
    if (i % 3 === 0) wall.show(id);
    else if (i % 3 === 1 && i > 6) wall.reject(id);
  }
  wall.blockGuest(guests[5].gid);
  wall.blockGuest(guests[6].gid);
  return { wall, guests, ids, tick: (ms) => { t += ms; }, now: () => t };
}

const build = (b, wall) => JSON.parse(Buffer.concat(b({ head: {}, tail: {} }, wall.now())).toString());

/** The wall's post lists as ids, and the same lists made from scratch: a filter and a stable sort of every post. */
function listsBothWays(wall) {
  const posts = [...wall.posts.values()];
  const sorted = (ok, cmp = () => 0) => posts.filter(ok).sort(cmp).map((p) => p.id);
  const scratch = {
    pending: sorted((p) => p.status === 'pending' && p.kind !== 'tip'),
    tips: sorted((p) => p.status === 'pending' && p.kind === 'tip'),
    shown: sorted((p) => p.status === 'shown', (a, b) => b.shownAt - a.shownAt),
    rejected: sorted((p) => p.status === 'rejected' || p.status === 'removed', (a, b) => b.lastAt - a.lastAt),
    screen: sorted((p) => p.inFeed && p.status === 'shown', (a, b) => a.shownAt - b.shownAt),
  };
  const kept = Object.fromEntries(Object.keys(scratch).map((n) => [n, wall.lists.get(n).items.map((p) => p.id)]));
  return { kept, scratch };
}

test('each list goes out as far as the booth shows it, in its order, with its full count', () => {
  const { wall } = night();
  const all = build(boothState(wall, Infinity), wall);
  const cut = build(boothState(wall, 3), wall);
  for (const name of LISTS) {
    assert.ok(all[name].length > 3 || name === 'blocked', `${name} is longer than the cut in this night`);
    // The rows sent are the rows the booth would show of the whole list: nothing it shows is lost.
    assert.deepEqual(cut[name], all[name].slice(0, 3), name);
    assert.equal(cut.counts[name], all[name].length, `counts.${name}`);
  }
  assert.equal(all.counts.pending, all.pending.length);
  // The order is the one the booth shows: waiting posts oldest first, the screen and the rejected newest first.
  const pendingIds = all.pending.map((p) => p.id);
  assert.deepEqual(pendingIds, [...wall.posts.values()].filter((p) => p.status === 'pending' && p.kind !== 'tip').map((p) => p.id));
  const shownAt = all.feed.map((p) => wall.posts.get(p.id).shownAt);
  assert.deepEqual(shownAt, [...shownAt].sort((a, b) => b - a));
  assert.equal(BOOTH_ROWS, 500);
});

test('rows kept between polls follow every change of what they show', () => {
  const { wall, guests, ids, tick } = night();
  const kept = boothState(wall);
  const fresh = () => build(boothState(wall), wall);
  build(kept, wall);
  const g = guests[1];
  const steps = [
    ['a reaction', () => wall.react(g, g.addr, { id: ids[0], emoji: '🔥' })],
    ['a guest post', () => wall.guestPost(g, g.addr, { text: 'One more' }, '')],
    ['a song request', () => wall.guestRequest(g, g.addr, { title: 'New song', artist: 'Band' })],
    ['the same song asked by another guest', () => wall.guestRequest(guests[2], guests[2].addr, { title: 'New song', artist: 'Band' })],
    ['a pin', () => wall.highlight(ids[9])],
    ['a new featured post', () => wall.skip()],
    ['an approval', () => wall.show([...wall.posts.values()].find((p) => p.status === 'pending').id)],
    ['a restore', () => wall.restore(ids[7])],
    ['a request mark', () => wall.requestMark([...wall.requests.keys()][0], 'played')],
    ['a dropped request', () => wall.drop([...wall.requests.keys()][1])],
    ['a minute of waiting', () => tick(61_000)],
    ['a block', () => wall.blockGuest(guests[0].gid)],
    ['an unblock', () => wall.unblock({ all: true })],
    ['the feed cleared', () => wall.clearFeed()],
    ['a booth post', () => wall.boothPost({ text: 'From the DJ' }, '')],
    ['a game note', () => wall.gameNote('Bingo!')],
    ['a renamed guest', () => wall.join(g.gid, { name: 'Renamed' }, g.addr)],
    ['the night put back', () => wall.reload({ ...wall.snapshot(), posts: [...wall.posts.values()].map((p) => ({ ...p, text: `${p.text}!` })) })],
  ];
  for (const [what, change] of steps) {
    change();
    assert.deepEqual(build(kept, wall), fresh(), `after ${what}`);
    const { kept: lists, scratch } = listsBothWays(wall);
    assert.deepEqual(lists, scratch, `the post lists after ${what}`);
  }
});

test('GET /api/state sends 500 rows of a longer list and counts them all', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const g = w.wall.guest(w.wall.join(undefined, { name: 'Ann' }, '10.0.0.1').gid);
  for (let i = 0; i < BOOTH_ROWS + 20; i++) w.wall.guestPost(g, g.addr, { text: `Post ${i}` }, '');
  const r = await call(w.base, 'GET', '/api/state');
  assert.equal(r.status, 200);
  assert.equal(r.json.pending.length, BOOTH_ROWS);
  assert.equal(r.json.counts.pending, BOOTH_ROWS + 20);
  assert.equal(r.json.pending[0].text, 'Post 0');
  assert.equal(r.json.pending.at(-1).text, `Post ${BOOTH_ROWS - 1}`);
  assert.equal(r.json.clients.length, 1);
  assert.equal(r.json.counts.clients, 1);
});
