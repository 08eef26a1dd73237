// Pub quiz: guests join in the lobby, form teams (team mode), then play the own list's rounds.
// Steps: "lobby" (lobbyMin) → "teams" (teamMin, team mode) → per round: "ready" (the round's card) → per
// question: "question" (seconds) → "reveal" (revealSec) → after the round's last question "board" → the next
// round's "ready", or "results" after the last round (kept until the host ends the game). With `timers` off
// nothing advances by itself: the host's Next drives every step. A question is revealed early once every
// player (singles) or every team with members (teams) has answered.
//
// Answers: one per player in singles, one per team in team mode; the first answer given counts and cannot
// be changed (every member's phone shows the team's answer). A right answer scores 1 point. The correct
// option reaches the TV and the phones only from the reveal on.
//
// The live question's song (a song put on the question from the media folder) plays on deck 3 of the DJ
// software through guarded deck jobs: remember the mixer, load, go to the start second, play while the
// question is open, stop at the reveal, and the mixer is restored when the game reaches its results or ends.
import {
  ok, fail, readInt, readText, readFlag, setPhase, player, teamOf, newTeam, membersOf, teamsWithout, moveToTeam, fillTeams, shuffle,
  TEAM_NAME_MAX, isObj, isNum, isText, isFlag, arrayOf, mapOf, intIn, soundFields,
} from './framework.js';
import { createQuizDesk, NOT_READY } from './quiz-own.js';

export const KEYS = ['A', 'B', 'C', 'D'];
// Option colours on the TV (OPT records) and on the phones: red, blue, yellow, green.
export const COLORS = ['#E11D48', '#2563EB', '#EAB308', '#16A34A'];
export const READY_MS = 5000;
export const BOARD_MS = 12_000;
const TEAMS_MAX = 40;
const BOARD_ROWS = 10; // rows of the board a phone gets (its own row comes too)
const byName = new Intl.Collator('en').compare;
const DECK = 3;

const teamsMode = (g) => g.cfg.mode === 'teams';
const roundOf = (g) => g.cfg.quiz[g.s.round];
const questionOf = (g) => roundOf(g)?.questions[g.s.q];
const inQuestion = (g) => g.phase === 'question' || g.phase === 'reveal';

/** The key an answer is stored under: the player, or the player's team. */
function whoOf(g, voter) {
  if (!teamsMode(g)) return voter;
  return player(g, voter)?.teamId ?? '';
}

/** Every answering side: {id, name} per player (singles) or per team with members (teams). */
function sides(g) {
  if (!teamsMode(g)) return g.roster.map((p) => ({ id: p.voter, name: p.name || 'Guest' }));
  return g.teams.filter((t) => g.roster.some((p) => p.teamId === t.id)).map((t) => ({ id: t.id, name: t.name }));
}

/** Totals per side id over every round. */
function totals(g) {
  const sum = new Map();
  for (const r of g.s.points) for (const id of Object.keys(r)) sum.set(id, (sum.get(id) ?? 0) + r[id]);
  return sum;
}

function total(g, id) {
  let sum = 0;
  for (const r of g.s.points) sum += r[id] ?? 0;
  return sum;
}

/** Sides that take a place in the ranking: every current side, and any team that scored before it emptied. */
function ranked(g) {
  const list = sides(g);
  const sum = totals(g);
  if (teamsMode(g)) {
    const present = new Set(list.map((x) => x.id));
    for (const t of g.teams) if (!present.has(t.id) && (sum.get(t.id) ?? 0) > 0) list.push({ id: t.id, name: t.name });
  }
  for (const x of list) x.score = sum.get(x.id) ?? 0;
  return list.sort((a, b) => b.score - a.score || byName(a.name, b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

function roundWinners(g, r) {
  const pts = g.s.points[r] ?? {};
  const list = sides(g);
  let best = 0;
  for (const x of list) best = Math.max(best, pts[x.id] ?? 0);
  if (best < 1) return [];
  return list.filter((x) => pts[x.id] === best).sort((a, b) => byName(a.name, b.name));
}

/** Places as the TV ranks them: equal integer scores share a place. */
function places(rows) {
  let place = 0;
  return rows.map((r, i) => {
    if (i === 0 || r.score !== rows[i - 1].score) place = i + 1;
    return { ...r, place };
  });
}

function counts(g) {
  const c = KEYS.map(() => 0);
  for (const a of Object.values(g.s.answers)) {
    const i = KEYS.indexOf(a.key);
    if (i >= 0) c[i] += 1;
  }
  return c;
}

function everyoneAnswered(g) {
  const list = sides(g);
  return list.length > 0 && list.every((x) => g.s.answers[x.id]);
}

// ---- the song ------------------------------------------------------------------------------------

function songStart(g, e) {
  const q = questionOf(g);
  if (!q?.music) return;
  if (!g.s.mixHeld) {
    e.vdj('tavro-video-remember');
    g.s.mixHeld = true;
  }
  g.s.songError = false;
  e.vdj(`deck ${DECK} load "${q.music}"`);
  e.vdj(`deck ${DECK} goto ${Math.max(0, q.startSec) * 1000}ms & deck ${DECK} level 100% & deck ${DECK} play`);
  g.s.songOn = true;
}

function songStop(g, e) {
  if (!g.s.songOn) return;
  e.vdj(`deck ${DECK} stop`);
  g.s.songOn = false;
}

function mixerBack(g, e) {
  songStop(g, e);
  if (g.s.mixHeld) {
    e.vdj('tavro-video-restore');
    g.s.mixHeld = false;
  }
}

// ---- steps ---------------------------------------------------------------------------------------

function timed(g, ms) {
  return g.cfg.timers ? ms : 0;
}

function enterReady(g, at) {
  setPhase(g, 'ready', at, timed(g, READY_MS));
}

function enterQuestion(g, at, e) {
  g.s.answers = {};
  const q = questionOf(g);
  g.s.photo = q.picture ? (e.desk?.stillPicture(q.picture) ?? '') : '';
  setPhase(g, 'question', at, timed(g, g.cfg.seconds * 1000));
  e.desk?.noteAsked(q.question);
  songStart(g, e);
}

function reveal(g, at, e) {
  const q = questionOf(g);
  const pts = (g.s.points[g.s.round] ??= {});
  for (const [who, a] of Object.entries(g.s.answers)) {
    if (a.key === KEYS[q.correct]) pts[who] = (pts[who] ?? 0) + 1;
  }
  songStop(g, e);
  setPhase(g, 'reveal', at, timed(g, g.cfg.revealSec * 1000));
}

function step(g, at, e) {
  switch (g.phase) {
    case 'lobby':
      if (teamsMode(g)) setPhase(g, 'teams', at, g.cfg.teamMin * 60_000);
      else enterReady(g, at);
      break;
    case 'teams':
      fillTeams(g, g.cfg.teamSize);
      enterReady(g, at);
      break;
    case 'ready':
      enterQuestion(g, at, e);
      break;
    case 'question':
      reveal(g, at, e);
      break;
    case 'reveal':
      if (g.s.q + 1 < roundOf(g).questions.length) {
        g.s.q += 1;
        enterQuestion(g, at, e);
      } else {
        setPhase(g, 'board', at, timed(g, BOARD_MS));
        const w = roundWinners(g, g.s.round).map((x) => x.name);
        e.chat(w.length ? `Quiz round ${g.s.round + 1}: ${w.join(', ')}` : `Quiz round ${g.s.round + 1} is over`);
      }
      break;
    case 'board':
      if (g.s.round + 1 < g.cfg.quiz.length) {
        g.s.round += 1;
        g.s.q = 0;
        enterReady(g, at);
      } else {
        setPhase(g, 'results', at);
        mixerBack(g, e);
        const top = places(ranked(g)).filter((x) => x.place === 1 && x.score > 0).map((x) => x.name);
        e.chat(top.length ? `Quiz won by ${top.join(', ')}` : 'The quiz is over');
      }
      break;
    default:
      break;
  }
}

// ---- the module ----------------------------------------------------------------------------------

function readAnswerKey(body) {
  const k = typeof body.key === 'string' ? body.key.trim().toUpperCase() : '';
  return KEYS.includes(k) ? k : '';
}

export default {
  kind: 'quiz',
  title: 'Pub Quiz',
  phases: ['lobby', 'teams', 'ready', 'question', 'reveal', 'board', 'results'],
  lobbyPhase: 'lobby',
  joinPhases: ['lobby', 'teams'],

  desk: (ctx) => createQuizDesk(ctx),

  readStart(body, e) {
    if (!e.desk) return { error: NOT_READY };
    const refusal = e.desk.refusal(body);
    if (refusal) return { error: refusal };
    const quiz = e.desk.questionsForGame().map((r) => ({
      subject: r.subject,
      diffLabel: r.diffLabel,
      questions: r.questions.map((q) => {
        const order = shuffle([0, ...q.wrong.map((_, i) => i + 1)]);
        const texts = [q.correct, ...q.wrong];
        return {
          question: q.question,
          options: order.map((i) => texts[i]),
          correct: order.indexOf(0),
          picture: q.picture,
          music: q.music,
          startSec: q.startSec,
        };
      }),
    }));
    if (!quiz.length || quiz.some((r) => !r.questions.length)) return { error: NOT_READY };
    return {
      cfg: {
        prize: readText(body, 'prize', 60),
        mode: body.mode === 'teams' ? 'teams' : 'singles',
        teamSize: readInt(body, 'teamSize', 2, 8, 4),
        teamMin: readInt(body, 'teamMin', 1, 15, 3),
        lobbyMin: readInt(body, 'lobbyMin', 1, 30, 3),
        seconds: readInt(body, 'seconds', 10, 60, 20),
        revealSec: readInt(body, 'revealSec', 3, 15, 6),
        timers: readFlag(body, 'timers', true),
        quiz,
      },
    };
  },

  begin(g, e) {
    g.s = { round: 0, q: 0, answers: {}, points: [], photo: '', songOn: false, mixHeld: false, songError: false };
    setPhase(g, 'lobby', e.now, g.cfg.lobbyMin * 60_000);
    e.desk?.markConsumed();
    e.chat('Pub quiz: join on your phone');
  },

  onDeadline(g, at, e) {
    step(g, at, e);
  },

  onPause(g, e) {
    if (g.s.songOn) e.vdj(`deck ${DECK} pause`);
  },

  onResume(g, shift, e) {
    if (g.s.songOn) e.vdj(`deck ${DECK} play`);
  },

  onEnd(g, e) {
    mixerBack(g, e);
  },

  onVdjTimeout(g) {
    g.s.songError = true;
  },

  actions: {
    next(g, body, e) {
      if (g.phase === 'results') return fail('The quiz is over. End it to close the results.', 409);
      step(g, e.now, e);
      return ok();
    },
  },

  guestActions: {
    answer(g, voter, body, e) {
      if (g.phase !== 'question') return fail(g.phase === 'reveal' ? 'Time is up for this question.' : 'There is no question to answer now.', 409);
      if (!player(g, voter)) return fail('Join the quiz first.', 403);
      const who = whoOf(g, voter);
      if (!who || (teamsMode(g) && !teamOf(g, who))) return fail('Join a team first.', 409);
      const key = readAnswerKey(body);
      const q = questionOf(g);
      if (!key || KEYS.indexOf(key) >= q.options.length) return fail('Pick one of the answers.');
      if (g.s.answers[who]) return fail(teamsMode(g) ? 'Your team has answered already.' : 'Your answer is in already.', 409);
      g.s.answers[who] = { key, by: voter, at: e.now };
      if (everyoneAnswered(g)) reveal(g, e.now, e);
      return ok({ key });
    },
    'team-create'(g, voter, body) {
      if (!teamsMode(g)) return fail('This quiz is played alone.', 409);
      if (g.phase !== 'lobby' && g.phase !== 'teams') return fail('Teams are set now.', 409);
      const p = player(g, voter);
      if (!p) return fail('Join the quiz first.', 403);
      const name = readText(body, 'name', TEAM_NAME_MAX);
      if (!name) return fail('Type a team name.');
      // the team a guest is alone in gives way to their new one
      const stay = teamsWithout(g, p);
      if (stay.some((t) => t.name.toLowerCase() === name.toLowerCase())) return fail('That team name is taken.', 409);
      if (stay.length >= TEAMS_MAX) return fail('There are enough teams. Join one.', 409);
      moveToTeam(g, p, newTeam(g, name));
      return ok({ teamId: p.teamId });
    },
    'team-join'(g, voter, body) {
      if (!teamsMode(g)) return fail('This quiz is played alone.', 409);
      if (g.phase !== 'lobby' && g.phase !== 'teams') return fail('Teams are set now.', 409);
      const p = player(g, voter);
      if (!p) return fail('Join the quiz first.', 403);
      const t = teamOf(g, body.teamId);
      if (!t) return fail('No such team.');
      if (p.teamId === t.id) return ok({ teamId: t.id });
      if (membersOf(g, t.id) >= g.cfg.teamSize) return fail('That team is full.', 409);
      moveToTeam(g, p, t);
      return ok({ teamId: t.id });
    },
  },

  stateKeys(g) {
    const q = questionOf(g);
    const cue = g.phase === 'question' && q?.music ? { path: q.music, startSec: q.startSec } : null;
    const R = g.cfg.quiz.length;
    let status = `Quiz · lobby · ${g.roster.length} joined`;
    if (g.phase === 'teams') status = `Quiz · teams · ${g.teams.length} teams`;
    else if (g.phase === 'ready') status = `Quiz · round ${g.s.round + 1} of ${R} · get ready`;
    else if (g.phase === 'question') status = `Quiz · round ${g.s.round + 1} of ${R} · question ${g.s.q + 1} of ${roundOf(g).questions.length} · ${Object.keys(g.s.answers).length} of ${sides(g).length} answered`;
    else if (g.phase === 'reveal') status = `Quiz · round ${g.s.round + 1} of ${R} · answer ${g.s.q + 1} shown`;
    else if (g.phase === 'board') status = `Quiz · round ${g.s.round + 1} of ${R} · scores`;
    else if (g.phase === 'results') status = 'Quiz · final scores';
    if (q?.music && inQuestion(g) && g.s.songError) status += ' · the song needs the video effect on in the DJ software';
    const game = { claimsWaiting: [], prize: g.cfg.prize, mode: g.cfg.mode, round: g.s.round + 1, rounds: R };
    if (cue) game.quizCue = cue;
    game.roster = g.roster.map((p) => ({ voter: p.voter, name: p.name || 'Guest', teamId: p.teamId, teamName: teamOf(g, p.teamId)?.name ?? '', tickets: 0 }));
    return { game, status };
  },

  display(g) {
    const rows = [];
    const R = g.cfg.quiz.length;
    const round = roundOf(g);
    const q = questionOf(g);
    const out = { records: rows, headline: '', sub: '', photo: '' };
    switch (g.phase) {
      case 'lobby':
        if (teamsMode(g)) rows.push(['LOBBYNEXT', 'teams']);
        break;
      case 'teams':
        for (const t of g.teams) rows.push(['TEAM', t.name, g.roster.filter((p) => p.teamId === t.id).length, g.cfg.teamSize]);
        break;
      case 'ready':
        out.headline = `Round ${g.s.round + 1}: ${round.subject}`;
        out.sub = [`Round ${g.s.round + 1} of ${R}`, round.diffLabel, `${round.questions.length} questions`].filter(Boolean).join('  ·  ');
        rows.push(['RULE', teamsMode(g) ? 'Answer on your phone. One answer per team: the first one counts.' : 'Answer on your phone. One answer each.']);
        out.remain = false;
        break;
      case 'question':
      case 'reveal': {
        const shown = g.phase === 'reveal';
        const c = counts(g);
        out.headline = q.question;
        out.sub = [`Round ${g.s.round + 1} of ${R}`, `Question ${g.s.q + 1} of ${round.questions.length}`, round.subject].join('  ·  ');
        out.photo = g.s.photo;
        q.options.forEach((text, i) => rows.push(['OPT', KEYS[i], text, COLORS[i], shown ? c[i] : -1]));
        if (shown) rows.push(['CORRECT', KEYS[q.correct]]);
        else rows.push(['RULE', teamsMode(g) ? 'One answer per team: the first one counts.' : 'One answer each, on your phone.']);
        break;
      }
      case 'board': {
        rows.push(['ROUND', g.s.round + 1, R, round.subject, round.diffLabel]);
        for (const x of ranked(g)) rows.push(['SCORE', x.name, x.score]);
        for (const x of roundWinners(g, g.s.round)) rows.push(['RWIN', x.name]);
        break;
      }
      case 'results':
        for (const x of ranked(g)) rows.push(['SCORE', x.name, x.score]);
        out.remain = false;
        break;
      default:
        break;
    }
    if (g.cfg.prize && (g.phase === 'lobby' || g.phase === 'results')) out.headline = g.cfg.prize;
    return out;
  },

  guestView(g, voter) {
    const p = player(g, voter);
    const who = p ? whoOf(g, voter) : '';
    const mode = g.cfg.mode;
    const R = g.cfg.quiz.length;
    const view = { mode, prize: g.cfg.prize, round: g.s.round + 1, rounds: R, teamSize: g.cfg.teamSize, teamId: p?.teamId ?? '', teamName: teamOf(g, p?.teamId)?.name ?? '' };
    if (teamsMode(g) && (g.phase === 'lobby' || g.phase === 'teams')) {
      view.teams = g.teams.map((t) => ({ id: t.id, name: t.name, filled: g.roster.filter((x) => x.teamId === t.id).length }));
    }
    const round = roundOf(g);
    if (g.phase === 'ready') view.subject = round.subject;
    if (inQuestion(g)) {
      const q = questionOf(g);
      const shown = g.phase === 'reveal';
      const c = counts(g);
      Object.assign(view, {
        subject: round.subject,
        questionNumber: g.s.q + 1, // `number` is the game's number tonight
        count: round.questions.length,
        question: q.question,
        options: q.options.map((text, i) => ({ key: KEYS[i], text, color: COLORS[i], ...(shown ? { votes: c[i] } : {}) })),
        mine: who ? g.s.answers[who]?.key ?? '' : '',
      });
      if (shown) {
        view.correct = KEYS[q.correct];
        view.right = !!view.mine && view.mine === view.correct;
      }
    }
    if (g.phase === 'reveal' || g.phase === 'board' || g.phase === 'results') {
      const rows = places(ranked(g));
      view.board = rows.filter((x, i) => i < BOARD_ROWS || x.id === who).map((x) => ({ name: x.name, score: x.score, place: x.place, me: x.id === who }));
      view.score = who ? total(g, who) : 0;
      view.roundScore = who ? g.s.points[g.s.round]?.[who] ?? 0 : 0;
      if (g.phase === 'board') view.roundWinners = roundWinners(g, g.s.round).map((x) => x.name);
      if (g.phase === 'results') view.winners = rows.filter((x) => x.place === 1 && x.score > 0).map((x) => x.name);
    }
    return view;
  },

  restore(g, log) {
    soundFields(g.cfg, [['prize', isText, ''], ['mode', (v) => v === 'teams' || v === 'singles', 'singles'], ['teamSize', intIn(2, 8), 4],
      ['teamMin', intIn(1, 15), 3], ['lobbyMin', intIn(1, 30), 3], ['seconds', intIn(10, 60), 20], ['revealSec', intIn(3, 15), 6],
      ['timers', isFlag, true]], log, 'quiz');
    const maybe = (v, ok) => v === undefined || v === null || ok(v);
    const question = (q) => isObj(q) && isText(q.question) && arrayOf(q.options, isText) && intIn(0, q.options.length - 1)(q.correct)
      && maybe(q.picture, isText) && maybe(q.music, isText) && maybe(q.startSec, isNum);
    const round = (r) => isObj(r) && isText(r.subject) && maybe(r.diffLabel, isText) && arrayOf(r.questions, question) && r.questions.length > 0;
    return arrayOf(g.cfg.quiz, round) && g.cfg.quiz.length > 0 && isObj(g.s)
      && intIn(0, g.cfg.quiz.length - 1)(g.s.round) && intIn(0, (g.cfg.quiz[g.s.round]?.questions.length ?? 1) - 1)(g.s.q)
      && arrayOf(g.s.points, (r) => r === null || mapOf(r, isNum)) && mapOf(g.s.answers, isObj);
  },
};
