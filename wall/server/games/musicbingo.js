// Music bingo: cards of song titles on phones and paper; the songs of the built list play as clips on decks
// 3 and 4 through guarded deck jobs (load, start at a hot cue or at 45 s, play playSec, stop, gap gapSec).
// Steps: "lobby" → "teams" (mode teams) → "play" (clip, then gap, then the next song) → "paused" while
// claims wait (the clip stops) → after the judgement "waiting" with musicContinue until `music-continue`
// plays the claimed song again and goes on → the last prize: "housewait" (15 s winner hold) → "results".
// Prizes: maxLine line prizes one after another, then the full house when maxHouse is on.
import {
  ok, fail, readInt, readFlag, readText, setPhase, player, rosterView, newTeam, teamOf, membersOf, moveToTeam, fillTeams, shuffle, arrayOf,
  isText, isFlag, intIn, soundFields,
} from './framework.js';
import { cardProgress } from './tickets/numbers.js';
import { dealSongCards, stripSize } from './tickets/songs.js';
import {
  PAPER, initTickets, ticketCode, giveCards, cardsOf, dealtKeys, redeem, dab, addClaim, claimWaiting, claimsView,
  claimLine, rosterWithTickets, judgeAction, guestClaim, kickByName, readTicketKeys, soundTickets, soundTicketKeys, atLeastOneCard,
} from './bingo-claims.js';
import { writeTicketsPdf, PDF_MAX } from './tickets/pdf.js';
import { holdNote, gateHolds } from './code-gate.js';
import {
  NOT_READY, listActions, listOf, listReady, playable, playlistView, onVerified, loadJob, songLabel, MIN_SONGS, tooShort,
} from './musicbingo-list.js';

export const WIN_HOLD_MS = 15_000;
const START_AT = 'goto 45000ms';
const WORDS = { line: 'a line', house: 'full house' };
export const DECKS_OFF = 'The DJ software did not play the clip. Turn on the video effect.';

const openStage = (g) => g.cfg.stages[g.s.stage] ?? '';
const songs = (e) => listOf(e.shelf)?.songs ?? [];
const playedSet = (g) => new Set(g.s.played);
const current = (g) => g.s.order[g.s.pos] ?? 0;
const freeCards = (cfg) => !cfg.paperOnly && !cfg.pay;

function deal(g, voter, singles, strips) {
  return giveCards(g, voter, dealSongCards(g.s.order, singles, strips, dealtKeys(g)));
}

/**
 * Lines a card has that no confirmed prize used yet. A line is a row of 5 songs, every one played: a row
 * with blanks (a card dealt short before every card was full) is never a line.
 */
function freshLines(g, card, played) {
  const used = g.s.wins.filter((w) => w.card === card.id && w.kind === 'line').length;
  return card.rows.filter((r) => r.length === 5 && r.every((id) => id > 0 && played.has(id))).length - used;
}

function cardWinsStage(g, card, stage, played) {
  if (stage === 'house') return cardProgress(card, played).house;
  return stage === 'line' && freshLines(g, card, played) > 0;
}

/** A clip: the checked load line, then a hot cue if the song has one, else 45 s in, then play. */
const clipJob = (load, deck) => `${load} & deck ${deck} has_cue 1 ? deck ${deck} goto_cue 1 : deck ${deck} ${START_AT} & deck ${deck} play`;

function stopJob(g, e) {
  if (g.s.deck) e.vdj(`deck ${g.s.deck} stop`);
}

/** Start the clip of the next song (or the current one again): load, cue, play on the other deck. */
function startClip(g, at, e, again = false) {
  if (!again) g.s.pos += 1;
  const id = current(g);
  if (!id) {
    toResults(g, at, e);
    return;
  }
  const song = songs(e)[id - 1];
  const deck = g.s.deck === 3 ? 4 : 3;
  const load = song ? loadJob(song, deck) : '';
  if (!load) { // the file went away since the build: skip the song
    startClip(g, at, e);
    return;
  }
  g.s.deck = deck;
  e.vdj(clipJob(load, deck));
  if (!g.s.played.includes(id)) g.s.played.push(id);
  g.s.clip = 'clip';
  g.s.musicContinue = false;
  setPhase(g, 'play', at, g.cfg.playSec * 1000);
  if (g.cfg.autoCall) autoClaims(g, at, e);
}

function toResults(g, at, e) {
  stopJob(g, e);
  g.s.clip = '';
  g.s.musicContinue = false;
  setPhase(g, 'results', at);
}

function autoClaims(g, at, e) {
  const stage = openStage(g);
  if (!stage) return;
  const played = playedSet(g);
  for (const p of g.roster) {
    if (claimWaiting(g, p.voter)) continue;
    const card = cardsOf(g, p.voter).find((c) => cardWinsStage(g, c, stage, played));
    if (card) fileClaim(g, { voter: p.voter, kind: stage, name: p.name, card: card.id, checked: true }, at, e);
  }
}

function fileClaim(g, claim, at, e) {
  if (!addClaim(g, claim, at)) return;
  stopJob(g, e);
  g.s.clip = '';
  setPhase(g, 'paused', at);
}

/** Every confirmed winner in confirm order, a prize's winners together: "Line · Ann; Full house · Bob, Cy". */
export function winnersText(wins) {
  const groups = [];
  for (const w of wins) {
    const name = w.name || 'Paper ticket';
    if (groups.at(-1)?.kind === w.kind) groups.at(-1).names.push(name);
    else groups.push({ kind: w.kind, names: [name] });
  }
  const word = (x) => (x.kind === 'house' ? 'Full house' : x.names.length > 1 ? 'Lines' : 'Line');
  return groups.map((x) => `${word(x)} · ${x.names.join(', ')}`).join('; ');
}

function afterJudge(g, at, e) {
  if (g.s.claims.length) return;
  const stage = openStage(g);
  if (g.s.wins.length > g.s.winsSeen) {
    g.s.winsSeen = g.s.wins.length;
    g.s.stage += 1;
  }
  if (stage && g.s.stage >= g.cfg.stages.length) {
    setPhase(g, 'housewait', at, WIN_HOLD_MS);
    return;
  }
  g.s.musicContinue = true;
  setPhase(g, 'waiting', at);
}

export default {
  kind: 'musicbingo',
  title: 'Music Bingo',
  phases: ['lobby', 'teams', 'play', 'waiting', 'paused', 'housewait', 'results'],
  lobbyPhase: 'lobby',
  joinPhases: ['lobby', 'teams', 'play', 'paused', 'waiting'],
  guestParts: ['cards'], // g.s.cards: one entry per guest; a guest's action touches only its own
  unsaved: ['dab'], // a dab is a tap on the phone: shown at once, never saved by itself

  readStart(body, e) {
    const list = listOf(e.shelf);
    if (list && list.songs.length < MIN_SONGS && list.status !== 'building') return { error: tooShort(list.songs.length) };
    if (!listReady(list)) return { error: NOT_READY };
    if (playable(list).length < MIN_SONGS) return { error: `At least ${MIN_SONGS} songs must play. Build the list again or refresh the missing songs.` };
    const maxLine = readInt(body, 'maxLine', 0, 4, 1);
    const maxHouse = readInt(body, 'maxHouse', 0, 1, 1) === 1;
    const stages = [...Array(maxLine).fill('line'), ...(maxHouse ? ['house'] : [])];
    if (!stages.length) return { error: 'Turn on at least one prize.' };
    return {
      cfg: atLeastOneCard({
        stages, ...readTicketKeys(body, 1),
        prize: readText(body, 'prize', 60),
        teams: body.mode === 'teams',
        teamSize: readInt(body, 'teamSize', 2, 8, 4),
        teamMin: readInt(body, 'teamMin', 1, 15, 3),
        lobbyMin: readInt(body, 'lobbyMin', 1, 30, 3),
        hostStart: readFlag(body, 'hostStart', false),
        playSec: readInt(body, 'playSec', 8, 60, 30),
        gapSec: readInt(body, 'gapSec', 2, 15, 3),
        showNow: readFlag(body, 'showNow', true),
        showPlayed: readFlag(body, 'showPlayed', true),
      }),
    };
  },

  begin(g, e) {
    const list = listOf(e.shelf);
    list.status = 'inuse';
    list.error = '';
    const order = playable(list);
    list.strip = stripSize(order.length);
    g.s = { order: shuffle(order), pos: -1, played: [], clip: '', deck: 0, musicContinue: false, stage: 0, winsSeen: 0 };
    initTickets(g.s);
    setPhase(g, 'lobby', e.now, g.cfg.hostStart ? 0 : g.cfg.lobbyMin * 60_000);
  },

  onJoin(g, p) {
    if (freeCards(g.cfg)) deal(g, p.voter, g.cfg.singles, g.cfg.strips);
  },

  onDeadline(g, at, e) {
    if (g.phase === 'lobby' && g.cfg.teams) {
      setPhase(g, 'teams', at, g.cfg.teamMin * 60_000);
      return;
    }
    if (g.phase === 'lobby' || g.phase === 'teams') {
      if (g.cfg.teams) fillTeams(g, g.cfg.teamSize);
      startClip(g, at, e);
      return;
    }
    if (g.phase === 'play' && g.s.clip === 'clip') {
      stopJob(g, e);
      g.s.clip = 'gap';
      setPhase(g, 'play', at, g.cfg.gapSec * 1000);
      return;
    }
    if (g.phase === 'play') {
      startClip(g, at, e);
      return;
    }
    if (g.phase === 'housewait') toResults(g, at, e);
  },

  onPause(g, e) {
    if (g.phase === 'play' && g.s.clip === 'clip') stopJob(g, e);
  },

  onResume(g, shift, e) {
    // the clip starts again for the time it had left
    const song = g.phase === 'play' && g.s.clip === 'clip' ? songs(e)[current(g) - 1] : null;
    const load = song ? loadJob(song, g.s.deck) : '';
    if (load) e.vdj(clipJob(load, g.s.deck));
  },

  onVdjTimeout(g, e) {
    const list = listOf(e.shelf);
    if (list) list.error = DECKS_OFF;
  },

  onEnd(g, e) {
    const list = listOf(e.shelf);
    if (list) { list.status = 'used'; list.error = ''; }
    stopJob(g, e);
    e.vdj('tavro-video-restore');
  },

  actions: {
    next(g, body, e) {
      if (!['play', 'waiting'].includes(g.phase)) return fail(g.phase === 'paused' ? 'A claim is waiting. Judge it first.' : 'No song is playing now.', 409);
      stopJob(g, e);
      startClip(g, e.now, e);
      return ok();
    },
    'music-continue'(g, body, e) {
      if (!g.s.musicContinue) return fail('There is nothing to continue.', 409);
      startClip(g, e.now, e, true);
      return ok();
    },
    'manual-claim'(g, body, e) {
      const stage = openStage(g);
      if (!stage) return fail('No prize is open.', 409);
      if (!['play', 'paused', 'waiting'].includes(g.phase)) return fail('No song is playing now.', 409);
      fileClaim(g, { voter: PAPER, kind: stage, name: 'Paper ticket', checked: false }, e.now, e);
      return ok();
    },
    'confirm-claim': judgeAction(true, { prize: (g) => g.cfg.prize, words: WORDS, after: afterJudge }),
    'false-claim': judgeAction(false, { prize: () => '', words: WORDS, after: afterJudge }),
    'sell-ticket'(g, body) { return sell(g, 'ticket'); },
    'sell-strip'(g, body) { return sell(g, 'strip'); },
    'bingo-kick': kickByName,
  },

  guestActions: {
    claim(g, gid, body, e) {
      const played = playedSet(g);
      const stage = openStage(g);
      return guestClaim(g, gid, body, {
        stage, phases: ['play', 'paused', 'waiting'], wins: (c) => cardWinsStage(g, c, stage, played),
        notYet: 'Not yet: no card of yours has that prize with the songs played.',
        file: (claim) => fileClaim(g, claim, e.now, e),
      });
    },
    dab(g, gid, body) {
      return dab(g, gid, body, (card) => card.rows.flat().filter((n) => n > 0));
    },
    code(g, gid, body, e) {
      if (!player(g, gid)) return fail('Join the game first.', 403);
      if (!g.cfg.pay) return fail('This game has no tickets to buy.', 409);
      const r = redeem(g, gid, body.code, null, e);
      if (!r.what) return r;
      deal(g, gid, r.what === 'strip' ? 0 : 1, r.what === 'strip' ? 1 : 0);
      return ok();
    },
    team(g, gid, body) {
      const p = player(g, gid);
      if (!p) return fail('Join the game first.', 403);
      if (!g.cfg.teams || !['lobby', 'teams'].includes(g.phase)) return fail('Teams are not forming now.', 409);
      let t = teamOf(g, body.teamId);
      if (t && t.id !== p.teamId && membersOf(g, t.id) >= g.cfg.teamSize) return fail('That team is full.', 409);
      if (!t) {
        const name = readText(body, 'name', 24);
        if (!name) return fail('Pick a team or type a new team name.');
        t = newTeam(g, name); // the team the guest is alone in gives way to it
      }
      moveToTeam(g, p, t);
      return ok();
    },
  },

  stateKeys(g, e) {
    const cfg = g.cfg;
    const list = songs(e);
    const claimsWaiting = claimsView(g);
    const stage = openStage(g);
    let status = `Music Bingo · ${g.s.played.length} of ${g.s.order.length} played`;
    if (g.phase === 'lobby' || g.phase === 'teams') status = 'Music Bingo · players joining';
    if (claimsWaiting.length) status = `Music Bingo · check ${WORDS[claimsWaiting[0].kind]}`;
    else if (g.s.musicContinue) status = 'Music Bingo · press Continue game';
    if (g.phase === 'housewait') status = 'Music Bingo · full house won';
    if (g.phase === 'results') status = 'Music Bingo · results';
    if (cfg.pay) status += holdNote(g.s.gate, e.now);
    return {
      claim: claimsWaiting.length > 0,
      status,
      game: {
        hostStart: cfg.hostStart && g.phase === 'lobby',
        physicalTickets: cfg.paperOnly, manualCall: cfg.manualCall, mixedTickets: cfg.mixed, phoneCall: cfg.phoneCall,
        musicContinue: g.s.musicContinue,
        claimsWaiting,
        openStage: ['housewait', 'results'].includes(g.phase) ? '' : stage,
        winHold: g.phase === 'housewait',
        played: g.s.played.map((id) => ({ title: songLabel(list[id - 1] ?? { title: '' }), artist: list[id - 1]?.artist ?? '' })),
        songTotal: g.s.order.length,
        roster: rosterWithTickets(g, rosterView(g)),
        ticketSale: { open: cfg.pay, eventPass: false, latest: g.s.sale.latest, code: g.s.sale.code },
        codeHolds: gateHolds(g.s.gate, e.now),
        winners: g.s.wins.map((w) => ({ name: w.name, kind: w.kind, prize: w.prize })),
        musicPlaylist: playlistView(e.shelf),
      },
    };
  },

  display(g, e) {
    const cfg = g.cfg;
    const list = songs(e);
    const rows = [];
    // the notice in the paused look: the claim being checked, the DJ's pause, or every winner
    const line = claimLine(g, e.lang, WORDS, winnersText(g.s.wins));
    if (line) rows.push(['CLAIMDETAIL', line]);
    if (g.phase === 'lobby') {
      if (cfg.hostStart) rows.push(['HOST']);
      if (cfg.teams) rows.push(['LOBBYNEXT', 'teams']);
      return { records: rows, remain: !cfg.hostStart };
    }
    if (g.phase === 'teams') {
      for (const t of g.teams) rows.push(['TEAM', t.name, membersOf(g, t.id), cfg.teamSize]);
      return { records: rows };
    }
    if (g.phase === 'results') {
      return { records: rows, headline: winnersText(g.s.wins) || 'Music Bingo', sub: `Music Bingo  ·  Game ${g.number}`, remain: false };
    }
    if (g.phase === 'paused' || g.phase === 'housewait') return { records: rows, remain: false };
    const id = current(g);
    const song = list[id - 1];
    rows.push(['NOW', cfg.showNow && song ? songLabel(song) : '', cfg.showNow && song ? song.artist : '']);
    rows.push(['PROG', g.s.played.length, g.s.order.length]);
    let until;
    if (g.phase === 'play' && g.deadline) {
      const left = Math.max(0, g.deadline - (g.paused ? g.pausedAt : e.now));
      rows.push([g.s.clip === 'clip' ? 'CLIPLEFT' : 'BREAKLEFT', Math.ceil(left / 1000)]);
      until = e.now + (left % 1000 || 1000);
    }
    if (cfg.showPlayed) {
      for (const pid of g.s.played) {
        if (pid === id && g.s.clip === 'clip') continue;
        const s = list[pid - 1];
        if (s) rows.push(['PAST', songLabel(s), s.artist]);
      }
    }
    return { records: rows, remain: false, until };
  },

  guestView(g, gid, e) {
    const cfg = g.cfg;
    const list = songs(e);
    const stage = openStage(g);
    const played = playedSet(g);
    const mine = cardsOf(g, gid).map((c) => ({ id: c.id, rows: c.rows, strip: c.strip, dabs: c.dabs, left: cardProgress(c, played).left }));
    const ids = new Set([...mine.flatMap((c) => c.rows.flat()), ...g.s.played]);
    const table = {};
    for (const id of ids) if (id > 0 && list[id - 1]) table[id] = [songLabel(list[id - 1]), list[id - 1].artist];
    const now = current(g);
    const p = player(g, gid);
    return {
      cards: mine, songs: table, called: g.s.played, last: cfg.showNow && g.phase === 'play' && g.s.clip === 'clip' ? now : 0,
      markCalled: cfg.markCalled, autoDab: cfg.autoDab, autoArrange: cfg.autoArrange, autoCall: cfg.autoCall,
      openStage: ['housewait', 'results'].includes(g.phase) ? '' : stage,
      canClaim: !!stage && ['play', 'paused', 'waiting'].includes(g.phase) && !!p && !claimWaiting(g, gid)
        && (mine.length > 0 || ((cfg.paperOnly || cfg.mixed) && cfg.phoneCall)),
      claimWaiting: claimWaiting(g, gid), outcome: g.s.outcomes[gid] ?? null,
      codeBox: cfg.pay, paperOnly: cfg.paperOnly, phoneCall: cfg.phoneCall,
      winners: g.s.wins.map((w) => ({ name: w.name, kind: w.kind })),
      teamsOn: cfg.teams, teamId: p?.teamId ?? '', teams: g.teams.map((t) => ({ id: t.id, name: t.name })),
    };
  },

  /** The song list on the shelf: built, checked and kept in rounds with or without a game; paper tickets. */
  desk(ctx, shelf) {
    const inUse = (running) => running === 'musicbingo';
    return {
      state: () => ({ top: { musicPlaylist: playlistView(shelf) } }),
      verify: (report, { e }) => onVerified(listOf(shelf), report, e),
      actions: {
        ...Object.fromEntries(Object.entries(listActions).map(([name, fn]) => [name, (body, { running, e }) => fn(shelf, body, e, inUse(running))])),
        'music-tickets-pdf': (body, { e }) => ticketsPdf(shelf, body, e),
      },
    };
  },

  restore(g, log) {
    soundTicketKeys(g.cfg, log, 'music bingo');
    soundFields(g.cfg, [['prize', isText, ''], ['teams', isFlag, false], ['teamSize', intIn(2, 8), 4], ['teamMin', intIn(1, 15), 3],
      ['lobbyMin', intIn(1, 30), 3], ['hostStart', isFlag, false], ['playSec', intIn(8, 60), 30], ['gapSec', intIn(2, 15), 3],
      ['showNow', isFlag, true], ['showPlayed', isFlag, true]], log, 'music bingo');
    return arrayOf(g.s.order, Number.isInteger) && arrayOf(g.s.played, Number.isInteger) && Number.isInteger(g.s.pos)
      && arrayOf(g.cfg.stages, (k) => k === 'line' || k === 'house') && Number.isInteger(g.s.stage) && soundTickets(g.s, Number.isInteger, log, g.cfg.stages);
  },
};

function sell(g, what) {
  if (!g.cfg.pay) return fail('Turn on Pay for a ticket to sell tickets.', 409);
  const code = ticketCode(g.s.sold.map((x) => x.code));
  g.s.sold.push({ code, what, used: '' });
  g.s.sale = { latest: code, code };
  return ok({ code });
}

async function ticketsPdf(shelf, body, e) {
  const list = listOf(shelf);
  if (!listReady(list)) return fail(NOT_READY, 409);
  const count = readInt(body, 'count', 1, Infinity, 1);
  if (count > PDF_MAX) return fail(`Print at most ${PDF_MAX} tickets at a time.`);
  const ids = playable(list);
  const size = stripSize(ids.length);
  const cards = [];
  const seen = new Set();
  while (cards.length < count) cards.push(...dealSongCards(ids, count - cards.length >= size ? 0 : 1, count - cards.length >= size ? 1 : 0, seen));
  const tickets = cards.slice(0, count).map((c, i) => ({
    heading: `Music Bingo · ticket ${i + 1} of ${count}`,
    cells: c.rows.map((r) => r.map((id) => (id ? `${songLabel(list.songs[id - 1])}\n${list.songs[id - 1].artist}` : ''))),
  }));
  return writeTicketsPdf({ dataDir: e.dataDir, kind: 'music', tickets, title: 'Music Bingo', now: e.wallAt(e.now), wide: false, big: false });
}
