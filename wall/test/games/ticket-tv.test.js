// What the TV is sent for the two ticket games when the DJ pauses (the pause word, not the claim-check word,
// unless a claim is being checked) and, in music bingo, every confirmed winner on the winner hold and the
// results.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { makeGames, startBody } from './fixture.js';
import { makeLibrary } from './musicbingo-fixture.js';
import { WIN_HOLD_MS } from '../../server/games/musicbingo.js';

const lib = makeLibrary();
test.after(() => lib.remove());

/** Answer the list build's deck checks as the plug-in would: the file when it exists. */
function answerChecks(h) {
  for (let i = 0; i < 100 && h.rec.verify.length; i += 1) {
    const v = h.rec.verify.shift();
    const file = h.rec.vdj.at(-1).slice(`deck ${v.deck} load `.length + 1, -1);
    const there = fs.existsSync(file);
    h.games.onMusicVerify({ id: v.id, ok: there, filepath: there ? file : '', title: there ? path.basename(file) : '' });
  }
}

/** A ticket game past its lobby, played on paper tickets (claims come from phones or the host). */
async function paperGame(kind, lang, extra = {}) {
  const h = makeGames({ lang, names: { a: 'Ann', b: 'Bob', c: 'Cy' } });
  if (kind === 'musicbingo') {
    assert.equal((await h.act('music-playlist-build', { type: 'list', list: 'Friday Mix', songCount: 30 })).ok, true);
    answerChecks(h);
  }
  const body = startBody(kind, { lobbyMin: 1, physicalTickets: true, mixedTickets: 0, phoneCall: true, autoSec: 0, playSec: 30, ...extra });
  assert.deepEqual(await h.start(body), { ok: true });
  for (const gid of ['a', 'b', 'c']) assert.equal((await h.guest(gid, 'join')).ok, true);
  h.tick(60_000);
  assert.equal(h.display().gamePhase, 'play');
  return h;
}

test('ticket games: the DJ\'s pause says the pause word; a claim being checked says the claim', async () => {
  for (const [kind, lang, pauseWord, claim] of [
    ['bingo', 'en', 'Paused', 'Ann · 1 line'],
    ['bingo', 'fr', 'Pause', 'Ann · 1 line'],
    ['musicbingo', 'en', 'Paused', 'Ann · a line'],
    ['musicbingo', 'de', 'Pause', 'Ann · a line'],
  ]) {
    const what = `${kind} (${lang})`;
    const h = await paperGame(kind, lang);
    assert.equal(h.packed().CLAIMDETAIL, undefined, `${what}: nothing while playing`);
    assert.deepEqual(await h.act('pause'), { ok: true });
    assert.equal(h.display().gamePhase, 'paused', what);
    assert.deepEqual(h.packed().CLAIMDETAIL, [[pauseWord]], `${what}: the DJ's pause`);
    assert.deepEqual(await h.act('resume'), { ok: true });
    assert.deepEqual(await h.guest('a', 'claim'), { ok: true }, what);
    assert.equal(h.display().gamePhase, 'paused', what);
    assert.deepEqual(h.packed().CLAIMDETAIL, [[claim]], `${what}: the claim being checked`);
    assert.deepEqual(await h.act('pause'), { ok: true });
    assert.deepEqual(h.packed().CLAIMDETAIL, [[claim]], `${what}: a pause on top of a claim still shows the claim`);
    assert.deepEqual(await h.act('resume'), { ok: true });
    assert.deepEqual(await h.act('false-claim', { voter: 'a', claimKind: 'line' }), { ok: true });
    assert.deepEqual(await h.act('pause'), { ok: true });
    assert.deepEqual(h.packed().CLAIMDETAIL, [[pauseWord]], `${what}: the pause after a judged claim`);
  }
});

test('music bingo: the winner hold and the results name every confirmed winner in confirm order', async () => {
  const h = await paperGame('musicbingo', 'en', { maxLine: 1, maxHouse: 1 });
  assert.deepEqual(await h.guest('a', 'claim'), { ok: true });
  assert.deepEqual(await h.act('confirm-claim', { voter: 'a', claimKind: 'line' }), { ok: true });
  assert.deepEqual(await h.act('music-continue'), { ok: true });
  // two full houses: Cy claims while Bob's claim waits, and both are confirmed
  assert.deepEqual(await h.guest('b', 'claim'), { ok: true });
  assert.deepEqual(await h.guest('c', 'claim'), { ok: true });
  assert.deepEqual(h.packed().CLAIMDETAIL, [['Bob · full house  (+1)']]);
  assert.deepEqual(await h.act('confirm-claim', { voter: 'b', claimKind: 'house' }), { ok: true });
  assert.deepEqual(h.packed().CLAIMDETAIL, [['Cy · full house']]);
  assert.deepEqual(await h.act('confirm-claim', { voter: 'c', claimKind: 'house' }), { ok: true });
  const all = 'Line · Ann; Full house · Bob, Cy';
  let d = h.display();
  assert.equal(d.gamePhase, 'housewait');
  assert.deepEqual(h.packed().CLAIMDETAIL, [[all]], 'the winner hold');
  h.tick(WIN_HOLD_MS);
  d = h.display();
  assert.equal(d.gamePhase, 'results');
  assert.equal(d.gameHeadline, all, 'the results');
  assert.equal(d.gameSub, 'Music Bingo  ·  Game 1');
  assert.deepEqual(h.state().game.winners.map((w) => w.name), ['Ann', 'Bob', 'Cy'], 'as the booth lists them');
});
