// Music bingo on the seam with a settable clock and a real library folder: the four build phases with deck
// checks (a check that comes back not ok, a deck that never answers), safe deck script lines, clips and
// gaps, line prizes then the full house with music-continue, the winner hold, and the ticket PDF.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { makeGames, startBody } from './fixture.js';
import { makeLibrary } from './musicbingo-fixture.js';
import { quoteFor, fileInLibrary, readLibrary } from '../../server/games/library/index.js';
import { cardProgress } from '../../server/games/tickets/numbers.js';
import { stripSize, songStrip, songCard } from '../../server/games/tickets/songs.js';
import { WIN_HOLD_MS, DECKS_OFF } from '../../server/games/musicbingo.js';
import { NOT_READY, DECKS_SILENT } from '../../server/games/musicbingo-list.js';

const lib = makeLibrary();
test.after(() => lib.remove());

/** Answer every waiting music check as the plug-in would after running the load jobs: the file if it exists. */
function answerChecks(h, { refuse = () => false, max = 100 } = {}) {
  for (let i = 0; i < max && h.rec.verify.length; i += 1) {
    const v = h.rec.verify.shift();
    const job = h.rec.vdj.at(-1);
    const file = job.slice(`deck ${v.deck} load `.length + 1, -1);
    const there = fs.existsSync(file) && !refuse(file);
    h.games.onMusicVerify({ id: v.id, ok: there, filepath: there ? file : '', title: there ? path.basename(file) : '' });
  }
}

async function builtGame(extra = {}, build = { type: 'list', list: 'Friday Mix', songCount: 30 }) {
  const h = makeGames({ names: { a: 'Ann', b: 'Bob' } });
  assert.deepEqual((await h.act('music-playlist-build', build)).ok, true);
  answerChecks(h);
  assert.equal(h.state().musicPlaylist.status, 'ready');
  assert.deepEqual(await h.start(startBody('musicbingo', { lobbyMin: 1, playSec: 10, gapSec: 3, freeSingles: 1, autoCall: false, ...extra })), { ok: true });
  return h;
}

test('music list: the four build phases, missing files and checks, refusals', async () => {
  const h = makeGames();
  assert.equal((await h.start(startBody('musicbingo'))).error, NOT_READY);
  for (const [body, err] of [
    [{ type: 'list', list: '' }, /list or a category name/],
    [{ type: 'category', category: '  ' }, /list or a category name/],
    [{ type: 'list', list: 'No Such List' }, /not in the music library/],
    [{ type: 'weird' }, /Pick Recent/],
    [{ type: 'recent' }, /No songs have played/],
  ]) assert.match((await h.act('music-playlist-build', body)).error, err, JSON.stringify(body));

  assert.deepEqual(await h.act('music-playlist-build', { type: 'list', list: 'Friday Mix', songCount: 90 }), { ok: true, count: 56 });
  let p = h.state().musicPlaylist;
  assert.equal(p.status, 'building');
  // the deck phase starts at the first song the file phase found; a missing song shuffled first counts as done
  const lead = p.songs.findIndex((s) => !s.missing);
  assert.deepEqual([p.progress.p1, p.progress.p2, p.progress.p3, p.progress.p4], [100, 100, 100, Math.round((100 * lead) / p.songs.length)]);
  assert.equal(p.progress.label, '4. Decks');
  assert.deepEqual(p.songs.filter((s) => s.missing).map((s) => s.title), ['Vanished'], '3. Files: the song the list names but the library lacks');
  assert.deepEqual(p.lists, [{ name: 'Chill Out', count: 16 }, { name: 'Friday Mix', count: 56 }]);
  assert.deepEqual(p.categories.map((c) => c.name), ['Chill', 'Disco', 'Pop', 'Rock']);
  // one check at a time, decks 3 and 4 in turn; a deck that loads another file marks the song missing
  const decks = [];
  let refused = '';
  for (let i = 0; i < 100 && h.rec.verify.length; i += 1) {
    decks.push(h.rec.verify[0].deck);
    answerChecks(h, { max: 1, refuse: (f) => { if (!refused) { refused = f; return true; } return false; } });
    if (i === 2) assert.ok(h.state().musicPlaylist.progress.p4 > 0, 'progress moves');
  }
  p = h.state().musicPlaylist;
  assert.equal(p.status, 'ready');
  assert.equal(p.progress.p4, 100);
  assert.deepEqual([...new Set(decks)].sort(), [3, 4]);
  assert.equal(p.songs.filter((s) => s.missing).length, 2, 'the check that came back not ok');
  assert.equal(p.error, undefined);

  // a deck that never answers: the error stands while it is current, and a good build clears it
  await h.act('music-playlist-verify');
  h.rec.verify.length = 0;
  h.tick(9000);
  p = h.state().musicPlaylist;
  assert.equal(p.error, DECKS_SILENT);
  assert.equal(p.status, 'ready');
  await h.act('music-playlist-build', { type: 'category', category: 'Chill', songCount: 30 });
  answerChecks(h);
  assert.equal(h.state().musicPlaylist.error, undefined);
  assert.equal(h.state().musicPlaylist.count, 16);

  // relabel, refresh, rounds
  assert.deepEqual(await h.act('music-playlist-label', { index: 0, title: 'Renamed', artist: 'Someone' }), { ok: true });
  assert.equal(h.state().musicPlaylist.songs[0].label, 'Renamed');
  assert.match((await h.act('music-playlist-label', { index: 99, title: 'x' })).error, /no song at that place/);
  const r = await h.act('music-playlist-refresh', { index: 0 });
  assert.match(r.error, /no other song/, JSON.stringify(r));
  assert.equal((await h.act('music-round-save', { name: 'Chill round' })).ok, true);
  await h.act('music-playlist-build', { type: 'list', list: 'Friday Mix', songCount: 30 });
  answerChecks(h);
  const before = h.state().musicPlaylist.songs[3].title;
  assert.deepEqual(await h.act('music-playlist-refresh', { index: 3 }), { ok: true });
  assert.notEqual(h.state().musicPlaylist.songs[3].title, before);
  const round = h.state().musicPlaylist.rounds[0];
  assert.deepEqual([round.name, round.songs], ['Chill round', 16]);
  assert.deepEqual(await h.act('music-round-load', { id: round.id }), { ok: true });
  assert.equal(h.state().musicPlaylist.songs[0].label, 'Renamed');
  assert.deepEqual(await h.act('music-round-delete', { id: round.id }), { ok: true });
  assert.deepEqual(h.state().musicPlaylist.rounds, []);
  assert.equal(h.restart().state().musicPlaylist.count, 16, 'the list survives a restart');
});

test('music list: file paths are data: quoted with a quote they do not hold, inside the library only', () => {
  const cases = [
    ["/m/Plain.flac", "'"], ["/m/Don't.flac", '"'], ['/m/Say "Hi" Don\'t.flac', '`'], ['/m/A\'"`.flac', ''], ['/m/line\nbreak.flac', ''],
  ];
  for (const [file, q] of cases) assert.equal(quoteFor(file), q, file);
  const l = readLibrary(lib.dir);
  const song = l.songs.find((s) => s.title === 'Don\'t Stop "Now"');
  assert.ok(song && fileInLibrary(l, song.file));
  assert.equal(fileInLibrary(l, '/etc/passwd'), false);
  assert.equal(fileInLibrary(l, path.join(lib.dir, '..', 'x.flac')), false);
  const link = path.join(lib.dir, 'escape.flac');
  fs.symlinkSync('/etc/hostname', link);
  assert.equal(fileInLibrary(l, link), false, 'a link out of the library does not count');
  fs.rmSync(link);
  const odd = path.join(lib.dir, 'All \'three" `quotes.flac');
  fs.copyFileSync(song.file, odd);
  const h = makeGames();
  return h.act('music-playlist-build', { type: 'category', category: 'Rock', songCount: 30 }).then(() => {
    fs.rmSync(odd);
    assert.ok(h.rec.vdj.every((j) => !j.includes('All \'three')), 'never sent to a deck');
  });
});

test('music bingo: clips and gaps, lines then the full house, music-continue, the winner hold', async () => {
  const h = await builtGame({ maxLine: 2, maxHouse: 1, showPlayed: true, speakWins: false });
  await h.guest('a', 'join');
  await h.guest('b', 'join');
  assert.equal(h.display().gamePhase, 'lobby');
  h.tick(60_000);
  h.state(); // the steps due run on the next call
  const first = h.rec.vdj.at(-1);
  assert.match(first, /^deck 3 load '[^']+\.flac' & deck 3 has_cue 1 \? deck 3 goto_cue 1 : deck 3 goto 45000ms & deck 3 play$/);
  let p = h.packed();
  assert.deepEqual(p.PROG, [['1', String(h.state().game.songTotal)]]);
  assert.deepEqual(p.CLIPLEFT, [['10']]);
  h.tick(10_000);
  h.state();
  assert.equal(h.rec.vdj.at(-1), 'deck 3 stop');
  assert.deepEqual(h.packed().BREAKLEFT, [['3']]);
  h.tick(3000);
  h.state();
  assert.match(h.rec.vdj.at(-1), /^deck 4 load .* deck 4 play$/, 'the next song on the other deck');
  assert.equal(h.packed().PAST.length, 1, 'the songs played before');
  await h.act('pause');
  assert.equal(h.rec.vdj.at(-1), 'deck 4 stop', 'a pause stops the clip');
  await h.act('resume');
  assert.match(h.rec.vdj.at(-1), /^deck 4 load .* deck 4 play$/, 'and a resume plays it again');

  const card = h.view('a').cards[0];
  const wins = [];
  for (const stage of ['line', 'line', 'house']) {
    for (let i = 0; i < 40; i += 1) {
      const v = h.view('a');
      const played = new Set(v.called);
      const used = wins.filter((w) => w === 'line').length;
      const pr = cardProgress(card, played);
      if (stage === 'house' ? pr.house : pr.lines > used) break;
      await h.act('next');
    }
    const claimed = h.state().game.played.at(-1);
    assert.deepEqual(await h.guest('a', 'claim'), { ok: true }, stage);
    assert.equal(h.rec.vdj.at(-1).endsWith('stop'), true, 'the clip stops for the claim');
    assert.equal(h.display().gamePhase, 'paused');
    assert.match(h.state().gameStatus, /CLAIM/);
    assert.match(h.packed().CLAIMDETAIL[0][0], /^Ann · /);
    await h.act('confirm-claim', { voter: 'a', claimKind: stage });
    wins.push(stage);
    if (stage === 'house') break;
    const s = h.state();
    assert.equal(s.game.musicContinue, true);
    assert.equal(s.game.openStage, stage === 'line' && wins.length === 1 ? 'line' : 'house');
    assert.deepEqual(await h.act('music-continue'), { ok: true });
    assert.equal(h.state().game.played.at(-1).title, claimed.title, 'the claimed song plays again');
    assert.equal(h.state().game.musicContinue, false);
    assert.match((await h.act('music-continue')).error, /nothing to continue/);
  }
  let s = h.state();
  assert.equal(s.game.step, 'housewait');
  assert.equal(s.game.winHold, true);
  h.tick(WIN_HOLD_MS - 1);
  assert.equal(h.state().game.step, 'housewait');
  h.tick(1);
  assert.equal(h.display().gamePhase, 'results');
  assert.equal(h.display().gameHeadline, 'Lines · Ann, Ann; Full house · Ann');
  await h.act('end');
  assert.equal(h.rec.vdj.at(-1), 'tavro-video-restore');
  s = h.state();
  assert.equal(s.musicPlaylist.status, 'used');
  assert.equal((await h.start(startBody('musicbingo'))).ok, true, 'a used list starts again');
});

test('music bingo: a false claim, checked claims, decks that never run the clip, teams', async () => {
  const h = await builtGame({ maxLine: 1, maxHouse: 0, mode: 'teams', teamSize: 2, teamMin: 1, mixedTickets: 1, physicalTickets: true });
  await h.guest('a', 'join');
  await h.guest('b', 'join');
  assert.deepEqual(await h.guest('a', 'team', { name: 'Rockers' }), { ok: true });
  assert.deepEqual(await h.guest('a', 'team', { name: 'Rollers' }), { ok: true });
  assert.deepEqual(h.state().game.teams.map((x) => x.name), ['Rollers'], 'a new team replaces the one its maker was alone in');
  assert.deepEqual(await h.guest('b', 'team', { name: 'Blues' }), { ok: true });
  assert.deepEqual(await h.guest('b', 'team', { teamId: h.view('a').teamId }), { ok: true });
  assert.deepEqual(h.state().game.teams.map((x) => [x.name, x.filled]), [['Rollers', 2]], 'a team left empty goes');
  h.tick(60_000);
  assert.equal(h.display().gamePhase, 'teams');
  assert.deepEqual(h.packed().TEAM, [['Rollers', '2', '2']], 'the TV reads the member count');
  assert.deepEqual(await h.guest('b', 'team', { name: 'Blues' }), { ok: true });
  h.tick(60_000);
  assert.deepEqual(h.state().game.roster.map((p) => p.teamName), ['Rollers', 'Blues']);
  assert.match((await h.guest('a', 'claim')).error, /Not yet/);
  assert.match((await h.guest('a', 'claim', { card: h.view('b').cards[0].id })).error, /not yours/);
  await h.act('manual-claim');
  assert.deepEqual(h.state().game.claimsWaiting.map((c) => c.voter), ['paper']);
  await h.act('false-claim', { voter: 'paper' });
  assert.equal(h.state().game.musicContinue, true);
  assert.equal(h.state().game.openStage, 'line');
  // the DJ software runs no job: the list says so while it is current
  h.tick(7000);
  assert.equal(h.state().musicPlaylist.error, DECKS_OFF);
  assert.equal(h.state().game.vdjError.length > 0, true);
});

test('music bingo: song tickets as a PDF with titles in any script', async () => {
  const h = await builtGame();
  h.ctx.dataDir = path.dirname(lib.dir);
  const r = await h.act('music-tickets-pdf', { count: 7 });
  assert.equal(r.ok, true, JSON.stringify(r));
  const text = execFileSync('pdftotext', [r.file, '-']).toString();
  assert.match(text, /ticket 1 of 7/);
  assert.equal(execFileSync('pdfinfo', [r.file]).toString().match(/Pages:\s+(\d+)/)[1], '2');
  const titles = h.state().musicPlaylist.songs.filter((s) => !s.missing).map((s) => s.title);
  const shown = titles.filter((x) => text.includes(x));
  assert.ok(shown.length >= 15, `song titles print (${shown.length})`);
  assert.ok(titles.some((x) => /[^\u0000-\u024f]/.test(x) && text.includes(x)) || !titles.some((x) => /[^\u0000-\u024f]/.test(x)), 'non-Latin titles print');
  assert.match((await h.act('music-tickets-pdf', { count: 1001 })).error, /at most 1000/);
  fs.rmSync(path.dirname(r.file), { recursive: true, force: true });
  assert.equal(stripSize(20), 2);
  assert.equal(stripSize(31), 3);
  assert.equal(stripSize(90), 6);
});

test('music tickets: every card holds three full rows of 5 songs; a strip holds every song', () => {
  for (const n of [16, 20, 29, 31, 36, 37, 45, 89, 90, 120]) {
    const ids = Array.from({ length: n }, (_, i) => i + 1);
    for (let round = 0; round < 20; round += 1) {
      const strip = songStrip(ids);
      assert.equal(strip.length, stripSize(n), `${n} songs`);
      for (const card of [...strip, songCard(ids)]) {
        assert.deepEqual(card.rows.map((r) => r.filter((id) => id > 0).length), [5, 5, 5], `${n} songs: rows of 5`);
        assert.equal(new Set(card.rows.flat()).size, 15, `${n} songs: no song twice on a card`);
      }
      const onStrip = new Set(strip.flatMap((c) => c.rows.flat()));
      assert.equal(onStrip.size, Math.min(n, 90), `${n} songs: every song on the strip (up to 90)`);
    }
  }
});

test('music bingo: a row with blanks (a short card saved before) is never a line', async () => {
  const h = await builtGame({ maxLine: 1, maxHouse: 1 });
  await h.guest('a', 'join');
  h.tick(60_000);
  h.state();
  // a card dealt the old way (rows of 5, 5 and 2 songs) whose short row is all played
  const snap = h.games.snapshot();
  const order = snap.game.s.order;
  snap.game.s.cards.a = [{ id: 'c99', rows: [order.slice(2, 7), order.slice(7, 12), [order[0], order[1], 0, 0, 0]], strip: true, dabs: [] }];
  snap.game.s.played = [order[0], order[1]];
  const r = makeGames({ saved: snap, t: h.clock.t, names: { a: 'Ann' } });
  assert.match((await r.guest('a', 'claim')).error, /^Not yet/);
  assert.equal(r.state().game.claimsWaiting.length, 0);
});

test('music bingo: a list under the minimum is refused when built and when started, with the minimum', async () => {
  const h = makeGames();
  const lib2 = readLibrary(lib.dir);
  h.ctx.recentPlays = () => lib2.songs.slice(0, 12).map((s) => ({ title: s.title, artist: s.artist }));
  assert.deepEqual(await h.act('music-playlist-build', { type: 'recent', songCount: 30 }),
    { ok: false, error: 'A game needs at least 16 songs; this has 12. Pick a bigger list or category.' });
  const p = h.state().musicPlaylist;
  for (const x of [...p.lists, ...p.categories]) assert.ok((x.count ?? x.songs ?? 16) >= 16, `${x.name}: a game can use it`);
  // a short list kept from before (a saved round) names the minimum at the start
  const saved = h.games.snapshot();
  saved.shelves.musicbingo = { list: { status: 'ready', filter: { type: 'recent', list: '', category: '' }, songs: lib2.songs.slice(0, 13).map((s) => ({ ...s, label: '', missing: false })), error: '', verify: null, strip: 0 } };
  const r = makeGames({ saved });
  assert.equal((await r.start(startBody('musicbingo'))).error, 'A game needs at least 16 songs; this has 13. Pick a bigger list or category.');
});
