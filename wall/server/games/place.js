// Place game ("Geo Guesser"): each round the phones that joined see a photo; every guest, or every team with
// one pin per team, drops a pin on a world map; at the reveal the wall measures the great-circle distances
// and ranks them. Phases: "lobby" (lobbyMin) → "teams" (teamMin, teams mode only) → per place "guess"
// (seconds) → "reveal" (revealSec) → … → "results" (kept until the host ends the game). "loading" only while
// a round's photo is not on disk (a stand-in photo is searched; `next` skips the place). A missing pin counts
// 20000 km. The photos are built before the game by the photo desk (place/photos.js), which also answers the
// booth's build, refresh and token actions with or without a game.
import {
  ok, fail, readInt, readText, setPhase, player, teamOf, newTeam, membersOf, teamsWithout, moveToTeam, fillTeams, TEAM_NAME_MAX, isObj, isText, arrayOf, mapOf,
  intIn, soundFields,
} from './framework.js';
import { createPhotoDesk } from './place/photos.js';
import { distanceKm, readPoint, NO_PIN_KM } from './place/geo.js';

const LOADING_CHECK_MS = 1000; // how often "loading" looks for its photo again
const ALL_PINNED_MS = 5000; // once every pin is in, the guess ends this soon (pins can still be moved)

/** Distances in packed records and views: km with metre precision, no trailing zeros (byte-stable). */
const km3 = (km) => String(Math.round(km * 1000) / 1000);
const deg = (x) => String(Math.round(x * 1e5) / 1e5);

/** Who pins: every player (singles), or every team that has a member (teams). [{key, name, voters}] */
function owners(g) {
  if (g.cfg.mode !== 'teams') return g.roster.map((p) => ({ key: `v:${p.voter}`, name: p.name || 'Guest', voters: [p.voter] }));
  return g.teams.map((t) => ({ key: `t:${t.id}`, name: t.name, voters: g.roster.filter((p) => p.teamId === t.id).map((p) => p.voter) }))
    .filter((o) => o.voters.length);
}

function ownerKeyOf(g, voter) {
  const p = player(g, voter);
  if (!p) return '';
  if (g.cfg.mode !== 'teams') return `v:${voter}`;
  return p.teamId && teamOf(g, p.teamId) ? `t:${p.teamId}` : '';
}

const deskOf = (e) => e.desk?.photos;
const roundPins = (g, r = g.s.round) => g.s.pins[r] ?? {};
const pinnedCount = (g) => { const pins = roundPins(g); return owners(g).filter((o) => pins[o.key]).length; };

/** km of one owner in round r (a revealed round), NO_PIN_KM without a pin. */
function roundKm(g, r, key) {
  return g.s.km[r]?.[key] ?? NO_PIN_KM;
}

function totalKm(g, key) {
  let sum = 0;
  for (let r = 0; r < g.s.km.length; r += 1) if (g.s.km[r]) sum += roundKm(g, r, key);
  return sum;
}

/** Owners closest first by `score`; ties keep the owners' order (join order, team order). */
function ranked(g, score) {
  return owners(g).map((o, i) => ({ ...o, i, v: score(o) })).sort((a, b) => a.v - b.v || a.i - b.i);
}

/** The round whose truth and pins the map shows: the current one in reveal, the last revealed one in results. */
function shownRound(g) {
  if (g.phase === 'reveal') return g.s.round;
  for (let r = g.s.km.length - 1; r >= 0; r -= 1) if (g.s.km[r]) return r;
  return -1;
}

function startRound(g, at, e) {
  const place = g.cfg.places[g.s.round];
  g.s.pins[g.s.round] = g.s.pins[g.s.round] ?? {};
  if (deskOf(e)?.onDisk(place.file)) {
    setPhase(g, 'guess', at, g.cfg.seconds * 1000);
    return;
  }
  e.log(`place: the photo of place ${g.s.round + 1} is not on disk; looking for another`);
  deskOf(e)?.spare(place.file, g.cfg.places.map((p) => p.name));
  setPhase(g, 'loading', e.now, LOADING_CHECK_MS);
}

function reveal(g, at) {
  const place = g.cfg.places[g.s.round];
  const pins = roundPins(g);
  const km = {};
  for (const o of owners(g)) {
    const pin = pins[o.key];
    km[o.key] = pin ? distanceKm(pin.lat, pin.lon, place.lat, place.lon) : NO_PIN_KM;
  }
  g.s.km[g.s.round] = km;
  setPhase(g, 'reveal', at, g.cfg.revealSec * 1000);
}

/** After a reveal or a skipped place: the next place, or the results. */
function nextRound(g, at, e) {
  if (g.s.round + 1 < g.cfg.rounds) {
    g.s.round += 1;
    startRound(g, at, e);
  } else {
    setPhase(g, 'results', at);
    const best = ranked(g, (o) => totalKm(g, o.key))[0];
    e.chat(best ? `Geo Guesser won by ${best.name}` : 'Geo Guesser is over');
  }
}

const placeGame = {
  kind: 'place',
  title: 'Geo Guesser',
  phases: ['lobby', 'teams', 'loading', 'guess', 'reveal', 'results'],
  lobbyPhase: 'lobby',
  joinPhases: ['lobby', 'teams'],

  /** The photo desk lives for the whole night, game or not; `placeBuild` shows in `game` either way. */
  desk(ctx) {
    const photos = createPhotoDesk({ dataDir: ctx.dataDir, log: (line) => ctx.log?.(line) });
    return {
      photos,
      state: () => ({ game: { placeBuild: photos.view() } }),
      actions: {
        'place-build': (body, { running }) => reply(photos.build(body.count, running === 'place')),
        'place-refresh': (body, { running }) => reply(photos.refresh(body.index, running === 'place')),
        'place-token': () => photos.tokenRead(),
        'place-token-save': async (body) => {
          if (body.token !== undefined && typeof body.token !== 'string') return fail('token must be text.');
          const r = await photos.tokenSave(body.token ?? '');
          return r.ok ? r : { httpStatus: 400, reply: r };
        },
      },
    };
  },

  readStart(body, e) {
    const desk = deskOf(e);
    if (!desk) return { error: 'The place game has no photo desk on this wall.' };
    const rounds = readInt(body, 'rounds', 1, 10, 1);
    const refusal = desk.startRefusal(rounds);
    if (refusal) return { error: refusal };
    return {
      cfg: {
        rounds,
        seconds: readInt(body, 'seconds', 10, 60, 20),
        revealSec: readInt(body, 'revealSec', 3, 15, 6),
        lobbyMin: readInt(body, 'lobbyMin', 1, 30, 3),
        mode: body.mode === 'teams' ? 'teams' : 'singles',
        teamSize: readInt(body, 'teamSize', 2, 8, 4),
        teamMin: readInt(body, 'teamMin', 1, 15, 3),
        prize: readText(body, 'prize', 60),
        places: desk.take(rounds),
      },
    };
  },

  begin(g, e) {
    g.s = { round: 0, pins: [], km: [], skipped: [] };
    setPhase(g, 'lobby', e.now, g.cfg.lobbyMin * 60_000);
  },

  onDeadline(g, at, e) {
    if (g.phase === 'lobby') {
      if (g.cfg.mode === 'teams') {
        setPhase(g, 'teams', at, g.cfg.teamMin * 60_000);
        e.chat('Geo Guesser: make your teams');
      } else {
        startRound(g, at, e);
      }
    } else if (g.phase === 'teams') {
      fillTeams(g, g.cfg.teamSize);
      startRound(g, at, e);
    } else if (g.phase === 'loading') {
      const place = g.cfg.places[g.s.round];
      const spare = deskOf(e)?.onDisk(place.file) ? null : deskOf(e)?.spare(place.file, g.cfg.places.map((p) => p.name));
      if (spare) g.cfg.places[g.s.round] = spare;
      if (spare || deskOf(e)?.onDisk(place.file)) setPhase(g, 'guess', e.now, g.cfg.seconds * 1000);
      else setPhase(g, 'loading', e.now, LOADING_CHECK_MS);
    } else if (g.phase === 'guess') {
      reveal(g, at);
    } else if (g.phase === 'reveal') {
      nextRound(g, at, e);
    }
  },

  actions: {
    next(g, body, e) {
      if (g.phase === 'results') return fail('The game is over. End it to close the card.', 409);
      if (g.phase === 'loading') {
        g.s.skipped[g.s.round] = true;
        nextRound(g, e.now, e);
      } else {
        placeGame.onDeadline(g, e.now, e);
      }
      return ok();
    },
  },

  guestActions: {
    pin(g, voter, body, e) {
      if (g.phase !== 'guess') return fail('Pins are closed.', 409);
      if (!player(g, voter)) return fail('Join the game first.', 403);
      const key = ownerKeyOf(g, voter);
      if (!key) return fail('Join a team first.', 403);
      const pt = readPoint(body.lat, body.lon);
      if (!pt) return fail('Drop the pin on the map.');
      const pins = roundPins(g);
      pins[key] = { lat: pt.lat, lon: pt.lon, by: voter };
      g.s.pins[g.s.round] = pins;
      if (pinnedCount(g) >= owners(g).length && g.deadline - e.now > ALL_PINNED_MS) g.deadline = e.now + ALL_PINNED_MS;
      return ok({ lat: pt.lat, lon: pt.lon });
    },
    'team-new'(g, voter, body) {
      if (g.cfg.mode !== 'teams' || !['lobby', 'teams'].includes(g.phase)) return fail('Teams are made before the first place.', 409);
      const p = player(g, voter);
      if (!p) return fail('Join the game first.', 403);
      const name = readText(body, 'teamName', TEAM_NAME_MAX) || readText(body, 'name', TEAM_NAME_MAX);
      if (!name) return fail('Type a team name.');
      // the team a guest is alone in gives way to their new one
      if (teamsWithout(g, p).some((t) => t.name.toLowerCase() === name.toLowerCase())) return fail('That team name is taken.', 409);
      moveToTeam(g, p, newTeam(g, name));
      return ok({ teamId: p.teamId });
    },
    'team-join'(g, voter, body) {
      if (g.cfg.mode !== 'teams' || !['lobby', 'teams'].includes(g.phase)) return fail('Teams are made before the first place.', 409);
      const p = player(g, voter);
      if (!p) return fail('Join the game first.', 403);
      const t = teamOf(g, body.teamId);
      if (!t) return fail('No such team.');
      if (p.teamId !== t.id && membersOf(g, t.id) >= g.cfg.teamSize) return fail('That team is full.', 409);
      moveToTeam(g, p, t);
      return ok({ teamId: t.id });
    },
  },

  stateKeys(g) {
    const r = g.s.round;
    const out = { mode: g.cfg.mode, prize: g.cfg.prize, rounds: g.cfg.rounds, round: r + 1, pinned: pinnedCount(g), expected: owners(g).length };
    const shown = shownRound(g);
    if (shown >= 0 && (g.phase === 'reveal' || g.phase === 'results')) {
      const p = g.cfg.places[shown];
      out.place = { name: p.name, lat: p.lat, lon: p.lon };
    }
    out.ranking = ranked(g, (o) => totalKm(g, o.key)).map((o) => ({ name: o.name, totalKm: Math.round(o.v * 1000) / 1000 }));
    let status = `Geo Guesser · ${g.phase} · ${g.roster.length} joined`;
    if (g.phase === 'guess') status = `Geo Guesser · place ${r + 1} of ${g.cfg.rounds} · ${out.pinned} of ${out.expected} pinned`;
    else if (g.phase === 'reveal') status = `Geo Guesser · place ${r + 1} of ${g.cfg.rounds} · reveal`;
    else if (g.phase === 'loading') status = `Geo Guesser · place ${r + 1} of ${g.cfg.rounds} · finding the photo`;
    else if (g.phase === 'results') status = `Geo Guesser · results${out.ranking[0] ? ` · ${out.ranking[0].name} closest` : ''}`;
    return { game: out, status };
  },

  display(g, e) {
    const phase = g.phase;
    const r = g.s.round;
    const rows = [];
    if (phase === 'lobby' && g.cfg.mode === 'teams') rows.push(['LOBBYNEXT', 'teams']);
    if (['loading', 'guess', 'reveal', 'results'].includes(phase)) rows.push(['ROUND', r + 1, g.cfg.rounds]);
    if (phase === 'guess') rows.push(['PINNED', pinnedCount(g), owners(g).length]);
    const place = g.cfg.places[r];
    if (['guess', 'reveal', 'results'].includes(phase) && place) rows.push(['CREDIT', place.credit]);
    const shown = shownRound(g);
    if ((phase === 'reveal' || phase === 'results') && shown >= 0) {
      const truth = g.cfg.places[shown];
      rows.push(['TRUTH', deg(truth.lat), deg(truth.lon)]);
      const pins = roundPins(g, shown);
      for (const o of owners(g)) {
        const pin = pins[o.key];
        if (pin) rows.push(['PIN', o.name, deg(pin.lat), deg(pin.lon), km3(roundKm(g, shown, o.key))]);
      }
    }
    if (phase === 'reveal') {
      for (const o of ranked(g, (x) => roundKm(g, r, x.key))) rows.push(['RANK', o.name, km3(o.v), km3(totalKm(g, o.key))]);
    } else if (phase === 'results') {
      for (const o of ranked(g, (x) => totalKm(g, x.key))) rows.push(['RANK', o.name, km3(o.v)]);
    }
    if (g.paused) rows.push(['PLACEPHASE', phase]);
    const players = phase === 'lobby' || phase === 'teams' ? g.roster.length : owners(g).length;
    return {
      records: rows,
      headline: g.cfg.prize,
      players,
      photo: phase === 'guess' && place ? deskOf(e).photoPath(place.file) : '',
      remain: phase !== 'results' && phase !== 'loading',
    };
  },

  guestView(g, voter) {
    const r = g.s.round;
    const phase = g.phase;
    const key = voter ? ownerKeyOf(g, voter) : '';
    const place = g.cfg.places[r];
    const v = {
      mode: g.cfg.mode, prize: g.cfg.prize, round: r + 1, rounds: g.cfg.rounds,
      pinned: pinnedCount(g), expected: owners(g).length,
      canPin: phase === 'guess' && !!key, pin: null, photo: '', pano: false, credit: '',
      team: null, teams: [], teamSize: g.cfg.teamSize, result: null,
    };
    if (['guess', 'reveal', 'results'].includes(phase) && place) {
      v.photo = `/uploads/${place.file}`;
      v.pano = place.file.includes('-pano.');
      v.credit = place.credit;
    }
    const myPin = key ? roundPins(g)[key] : null;
    if (myPin) v.pin = { lat: myPin.lat, lon: myPin.lon };
    if (g.cfg.mode === 'teams') {
      const mine = voter ? player(g, voter)?.teamId : '';
      v.teams = g.teams.map((t) => ({ id: t.id, name: t.name, filled: g.roster.filter((p) => p.teamId === t.id).length, mine: t.id === mine }));
      const t = mine ? teamOf(g, mine) : null;
      v.team = t ? { id: t.id, name: t.name } : null;
    }
    const shown = shownRound(g);
    if ((phase === 'reveal' || phase === 'results') && shown >= 0) {
      const truth = g.cfg.places[shown];
      const pins = roundPins(g, shown);
      v.result = {
        round: shown + 1,
        truth: { lat: truth.lat, lon: truth.lon, name: truth.name },
        km: key ? roundKm(g, shown, key) : null,
        totalKm: key ? totalKm(g, key) : null,
        pin: key && pins[key] ? { lat: pins[key].lat, lon: pins[key].lon } : null,
        ranking: ranked(g, (o) => (phase === 'reveal' ? roundKm(g, shown, o.key) : totalKm(g, o.key)))
          .map((o) => ({ name: o.name, km: roundKm(g, shown, o.key), totalKm: totalKm(g, o.key), me: o.key === key })),
      };
    }
    return v;
  },

  restore(g, log) {
    const s = g.s;
    soundFields(g.cfg, [['seconds', intIn(10, 60), 20], ['revealSec', intIn(3, 15), 6], ['lobbyMin', intIn(1, 30), 3], ['teamSize', intIn(2, 8), 4],
      ['teamMin', intIn(1, 15), 3], ['prize', isText, ''], ['mode', (v) => v === 'teams' || v === 'singles', 'singles']], log, 'place');
    const point = (p) => isObj(p) && Number.isFinite(p.lat) && Number.isFinite(p.lon);
    const place = (p) => point(p) && isText(p.name) && isText(p.file) && isText(p.credit ?? '');
    return Number.isInteger(g.cfg.rounds) && arrayOf(g.cfg.places, place) && g.cfg.places.length >= g.cfg.rounds
      && intIn(0, g.cfg.rounds - 1)(s?.round)
      && arrayOf(s.pins, (r) => r === null || mapOf(r, point)) && arrayOf(s.km, (r) => r === null || mapOf(r, Number.isFinite)) && Array.isArray(s.skipped);
  },
};

export default placeGame;

function reply(r) {
  return r.error ? fail(r.error, 409) : ok();
}
