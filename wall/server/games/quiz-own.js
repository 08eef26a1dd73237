// The quiz's own question list: the round plan the booth syncs, typed and fetched questions, pictures and
// songs from the DJ's media folder, saved quizzes, reuse marks, and the `quizOwn`/`quizPack` state objects.
// It lives between games (the booth builds it before a quiz starts) in <data>/quiz-own.json; saved quizzes
// are <data>/quiz-packs/<id>.json. Both are written atomically.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import crypto from 'node:crypto';
import { cleanLine } from '../text.js';
import { sniffImage } from '../images.js';
import { JsonFile, writeFileAtomic } from '../persist.js';
import { steadyMs } from '../clock.js';
import { ok, fail, readInt } from './framework.js';
import { createTriviaClient, SUBJECTS, DIFFICULTIES, QUESTION_MAX, ANSWER_MAX } from './content/trivia.js';

export const ROUNDS_MAX = 10;
export const AMOUNT_MAX = 50;
export const QUESTIONS_MAX = 60; // per round, typed and fetched together
const PACKS_MAX = 200;
const MEDIA_MAX = 500;
const SEEN_MAX = 5000;
const PICTURE_MAX = 8 * 1024 * 1024;
const PICTURE_EXT = new Set(['.jpg', '.jpeg', '.png', '.webp']);
const SONG_EXT = new Set(['.mp3', '.m4a', '.aac', '.wav', '.aif', '.aiff', '.flac', '.ogg', '.mp4']);

export const NOT_READY = 'Finish My questions first. Each round needs the number you set on Play.';
const FETCH_FAIL = 'Questions could not load. Check the internet on this Mac.';
const ONE_FAIL = 'Could not load a question. Check the internet on this Mac.';

// A 0-based position sent by the booth (a whole number, or its text); -1 for anything else.
function position(v) {
  const n = typeof v === 'string' && /^\d{1,4}$/.test(v.trim()) ? Number(v) : v;
  return Number.isInteger(n) && n >= 0 ? n : -1;
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const diffLabel = (d) => (DIFFICULTIES.includes(d) ? d[0].toUpperCase() + d.slice(1) : '');
const seenKey = (text) => crypto.createHash('sha256').update(String(text).toLowerCase()).digest('base64url').slice(0, 16);

/** The booth's category number: `%d` of the value's integer reading (numbers truncate, text reads its leading digits). */
function categoryOf(v) {
  if (typeof v === 'number' && Number.isFinite(v)) return Math.trunc(v);
  if (typeof v === 'string') {
    const m = /^\s*([+-]?\d+)/.exec(v);
    return m ? Number.parseInt(m[1], 10) : 0;
  }
  return 0;
}

/**
 * The plan keys of a booth body ({rounds, roundPlan, amount}) as the plan this list holds:
 * {amount, rounds: [{category, difficulty, subject}]}. Values are kept as the booth sent them so the
 * signature echoes the booth's own.
 */
export function readPlan(body) {
  const rounds = readInt(body, 'rounds', 1, ROUNDS_MAX, 1);
  const amount = readInt(body, 'amount', 1, AMOUNT_MAX, 10);
  const list = Array.isArray(body?.roundPlan) ? body.roundPlan : [];
  const out = [];
  for (let i = 0; i < rounds; i += 1) {
    const r = isObject(list[i]) ? list[i] : i === 0 ? { category: body?.category, difficulty: body?.difficulty } : {};
    const category = categoryOf(r.category);
    const difficulty = cleanLine(typeof r.difficulty === 'string' ? r.difficulty : '', 16);
    const subject = cleanLine(typeof r.subject === 'string' ? r.subject : '', 40) || SUBJECTS[category] || 'Mixed';
    out.push({ category, difficulty, subject });
  }
  return { amount, rounds: out };
}

/** The plan's signature, computed as the booth computes its own: own|amount|cat:diff,cat:diff… */
export function planSig(plan) {
  return `own|${plan.amount}|${plan.rounds.map((r) => `${r.category}:${r.difficulty}`).join(',')}`;
}

/** A question as the list keeps it (every text cleaned). */
function makeQuestion({ question, correct, wrong, source, category = 0, difficulty = '' }) {
  return {
    question: cleanLine(question, QUESTION_MAX),
    correct: cleanLine(correct, ANSWER_MAX),
    wrong: (wrong ?? []).slice(0, 3).map((w) => cleanLine(w, ANSWER_MAX)),
    source: source === 'web' ? 'web' : 'own',
    category, difficulty,
    picture: '', music: '', startSec: 0,
  };
}

/** A fetched question still fits a round when the round asks for its subject (or any) and its difficulty (or any). */
function fits(q, round) {
  if (q.source !== 'web') return true;
  const catOk = round.category === 0 || q.category === round.category;
  const diffOk = !DIFFICULTIES.includes(round.difficulty) || q.difficulty === round.difficulty;
  return catOk && diffOk;
}

function readSavedQuestion(q) {
  if (!isObject(q) || typeof q.question !== 'string' || typeof q.correct !== 'string') return null;
  const out = makeQuestion({ ...q, wrong: Array.isArray(q.wrong) ? q.wrong.map((w) => (typeof w === 'string' ? w : '')) : [] });
  if (!out.question || !out.correct) return null;
  out.category = Number.isInteger(q.category) ? q.category : 0;
  out.difficulty = DIFFICULTIES.includes(q.difficulty) ? q.difficulty : '';
  out.picture = safeName(q.picture);
  out.music = safeName(q.music);
  out.startSec = Number.isInteger(q.startSec) ? Math.min(10800, Math.max(0, q.startSec)) : 0;
  return out;
}

/** A plain file name that cannot leave its folder (and can sit in a quoted deck job), or ''. */
function safeName(name) {
  if (typeof name !== 'string' || !name || name.length > 200) return '';
  if (name !== path.basename(name) || name === '.' || name === '..' || name.startsWith('.')) return '';
  if (/["\\/\u0000-\u001F\u007F]/.test(name)) return '';
  return name;
}

function readSaved(s) {
  const plan = isObject(s?.plan) ? readPlan({ rounds: s.plan.rounds?.length, roundPlan: s.plan.rounds, amount: s.plan.amount }) : readPlan({});
  const rounds = plan.rounds.map((_, i) => {
    const r = Array.isArray(s?.rounds) && isObject(s.rounds[i]) ? s.rounds[i] : {};
    const qs = Array.isArray(r.questions) ? r.questions.map(readSavedQuestion).filter(Boolean).slice(0, QUESTIONS_MAX) : [];
    return { reusing: r.reusing === true, questions: qs };
  });
  return { plan, rounds };
}

/**
 * ctx: {dataDir, log(line), now()}. opts.trivia: a trivia client (tests); else one on the service setting.
 * Returns the quiz's desk for the games registry (its `state`, `actions` and `settle`, and what quiz.js asks).
 */
export function createQuizDesk(ctx, opts = {}) {
  const log = (line) => ctx.log?.(line);
  const dataDir = typeof ctx.dataDir === 'string' ? ctx.dataDir : '';
  const packDir = dataDir ? path.join(dataDir, 'quiz-packs') : '';
  const file = dataDir ? new JsonFile(path.join(dataDir, 'quiz-own.json'), () => snapshot()) : null;

  let saved = null;
  try { saved = file?.load() ?? null; } catch { saved = null; }
  const first = readSaved(saved ?? {});
  let plan = first.plan;
  let rounds = first.rounds;
  let synced = isObject(saved?.plan); // no plan from the booth yet: the default plan has no signature
  let status = '';
  let error = '';
  let current = 0;
  let total = 0;
  let consumed = saved?.consumed === true;
  let mediaDir = typeof saved?.mediaDir === 'string' ? saved.mediaDir : '';
  let media = [];
  let mediaAt = -Infinity;
  let seen = Array.isArray(saved?.seen) ? saved.seen.filter((k) => typeof k === 'string').slice(-SEEN_MAX) : [];
  let seenSet = new Set(seen);
  let packs = [];
  let gen = 0; // bumps on every change of the list's shape: a build for an older shape drops its results
  const work = new Set();

  const trivia = opts.trivia ?? createTriviaClient({ token: typeof saved?.token === 'string' ? saved.token : '', onToken: () => save() });

  function snapshot() {
    return { v: 1, plan, rounds, consumed, mediaDir, seen, token: trivia.token?.() ?? '' };
  }

  // Written at once (atomically): the list changes only on booth actions and once per question asked.
  function save() {
    if (!file) return;
    try {
      file.saveSync();
    } catch (e) {
      log(`quiz: could not save the question list: ${e.code || e.message}`);
    }
  }

  function track(p) {
    work.add(p);
    const done = () => work.delete(p);
    p.then(done, done);
    return p;
  }

  function settleStatus() {
    if (status === 'building' || status === 'refreshing') return;
    status = synced && rounds.every((r) => r.questions.length >= plan.amount) ? 'ready' : '';
    error = '';
  }

  // ---- packs -------------------------------------------------------------------------------------

  function listPacks() {
    if (!packDir) { packs = []; return; }
    let names = [];
    try { names = fs.readdirSync(packDir); } catch { names = []; }
    const out = [];
    for (const n of names) {
      const m = /^([a-f0-9]{12})\.json$/.exec(n);
      if (!m) continue;
      try {
        const p = JSON.parse(fs.readFileSync(path.join(packDir, n), 'utf8'));
        const name = cleanLine(p?.name, 60);
        if (name) out.push({ id: m[1], name, savedAt: Number(p.savedAt) || 0 });
      } catch { /* a broken pack is not listed */ }
    }
    out.sort((a, b) => a.savedAt - b.savedAt || a.id.localeCompare(b.id));
    packs = out.slice(0, PACKS_MAX).map(({ id, name }) => ({ id, name }));
  }

  // ---- media ------------------------------------------------------------------------------------

  function listMedia(force = false) {
    const now = steadyMs();
    if (!force && now - mediaAt < 5000) return;
    mediaAt = now;
    if (!mediaDir) { media = []; return; }
    let entries = [];
    try { entries = fs.readdirSync(mediaDir, { withFileTypes: true }); } catch { entries = []; }
    const out = [];
    for (const d of entries) {
      if (!d.isFile() || !safeName(d.name)) continue;
      const ext = path.extname(d.name).toLowerCase();
      if (PICTURE_EXT.has(ext)) out.push({ kind: 'picture', name: d.name });
      else if (SONG_EXT.has(ext)) out.push({ kind: 'music', name: d.name });
    }
    out.sort((a, b) => a.name.localeCompare(b.name));
    media = out.slice(0, MEDIA_MAX);
  }

  /** The absolute path of a file of the media folder, found inside that folder only; '' otherwise. */
  function mediaFile(name, kind) {
    const n = safeName(name);
    if (!n || !mediaDir) return '';
    const ext = path.extname(n).toLowerCase();
    if (kind === 'picture' ? !PICTURE_EXT.has(ext) : !SONG_EXT.has(ext)) return '';
    let real;
    let dir;
    try {
      dir = fs.realpathSync(mediaDir);
      real = fs.realpathSync(path.join(dir, n));
    } catch {
      return '';
    }
    if (path.dirname(real) !== dir || /["\u0000-\u001F]/.test(real)) return '';
    let st;
    try { st = fs.statSync(real); } catch { return ''; }
    if (!st.isFile()) return '';
    if (kind === 'picture') {
      if (st.size < 32 || st.size > PICTURE_MAX) return '';
      const head = Buffer.alloc(Math.min(st.size, 64 * 1024));
      try {
        const fd = fs.openSync(real, 'r');
        try { fs.readSync(fd, head, 0, head.length, 0); } finally { fs.closeSync(fd); }
      } catch { return ''; }
      if (!sniffImage(head)) return '';
    }
    return real;
  }

  // ---- reading booth bodies ---------------------------------------------------------------------

  function adopt(body) {
    const next = readPlan(body);
    const sameShape = planSig(next) === planSig(plan) && synced;
    const kept = next.rounds.map((r, i) => {
      const old = rounds[i] ?? { reusing: false, questions: [] };
      return { reusing: old.reusing, questions: old.questions.filter((q) => fits(q, r)) };
    });
    plan = next;
    rounds = kept;
    if (!sameShape) gen += 1;
    synced = true;
  }

  function at(body, needIndex) {
    const r = position(body.round);
    if (r < 0 || r >= rounds.length) return { error: 'Pick a round of this quiz.' };
    if (!needIndex) return { r };
    const i = position(body.index);
    if (i < 0 || i >= rounds[r].questions.length) return { error: 'Pick a question in the list first.' };
    return { r, i };
  }

  // Questions asked of the service, at most, to swap one for a new one.
  const REFRESH_TRIES = 12;

  async function fetchFor(round, amount) {
    const res = await trivia.fetchQuestions({ amount, category: round.category, difficulty: round.difficulty });
    return {
      reusing: res.reusing,
      questions: res.questions.map((q) => makeQuestion({ ...q, source: 'web', category: round.category, difficulty: q.difficulty || round.difficulty })),
    };
  }

  async function build() {
    const mine = gen + 1;
    gen = mine;
    status = 'building';
    error = '';
    total = plan.rounds.length;
    current = 1;
    const built = [];
    try {
      for (let i = 0; i < plan.rounds.length; i += 1) {
        current = i + 1;
        const r = await fetchFor(plan.rounds[i], plan.amount);
        if (gen !== mine) return;
        built.push(r);
      }
    } catch (e) {
      if (gen !== mine) return;
      status = 'error';
      error = e.message || FETCH_FAIL;
      log(`quiz: building failed: ${error}`);
      return;
    }
    rounds = built;
    consumed = false;
    status = '';
    settleStatus();
    save();
  }

  // ---- actions ----------------------------------------------------------------------------------

  const idle = (running) => (running === 'quiz' ? 'A quiz is running. Change the questions after it.' : '');

  // The start of every action that edits the list: no quiz running, the booth's plan adopted, the position read.
  function editAt(body, running, needIndex) {
    if (idle(running)) return { refusal: fail(idle(running), 409) };
    adopt(body);
    const where = at(body, needIndex);
    return where.error ? { refusal: fail(where.error) } : where;
  }

  // The end of every action that changed the list.
  function changed() {
    settleStatus();
    save();
    return ok();
  }

  const actions = {
    async 'quiz-own-sync'(body, { running }) {
      if (idle(running)) return fail(idle(running), 409);
      adopt(body);
      settleStatus();
      save();
      return ok({ sig: planSig(plan) });
    },

    async 'quiz-build'(body, { running }) {
      if (idle(running)) return fail(idle(running), 409);
      if (status === 'building') return fail('The quiz is being built. Wait for it to finish.', 409);
      adopt(body);
      track(build());
      return ok();
    },

    async 'quiz-web-one'(body, { running }) {
      if (status === 'building' || status === 'refreshing') return fail('The quiz is being built. Wait for it to finish.', 409);
      const where = editAt(body, running, false);
      if (where.refusal) return where.refusal;
      if (rounds[where.r].questions.length >= QUESTIONS_MAX) return fail('That round is full. Remove a question first.');
      const mine = gen;
      let got;
      try {
        got = await track(fetchFor(plan.rounds[where.r], 1));
      } catch (e) {
        return fail(e.message || ONE_FAIL, 502);
      }
      if (gen !== mine) return fail('The quiz changed meanwhile. Try again.', 409);
      rounds[where.r].questions.push(got.questions[0]);
      if (got.reusing) rounds[where.r].reusing = true;
      return changed();
    },

    async 'quiz-own-add'(body, { running }) {
      const where = editAt(body, running, false);
      if (where.refusal) return where.refusal;
      const q = makeQuestion({ question: body.question, correct: body.correct, wrong: [body.wrong1, body.wrong2, body.wrong3].map((w) => (typeof w === 'string' ? w : '')), source: 'own' });
      if (!q.question || !q.correct) return fail('Type the question, and type the right answer on the green letter.');
      const answers = [q.correct, ...q.wrong.filter(Boolean)].map((a) => a.toLowerCase());
      if (new Set(answers).size !== answers.length) return fail('Two answers are the same. Make each one different.');
      if (rounds[where.r].questions.length >= QUESTIONS_MAX) return fail('That round is full. Remove a question first.');
      rounds[where.r].questions.push(q);
      return changed();
    },

    async 'quiz-refresh'(body, { running }) {
      if (status === 'building' || status === 'refreshing') return fail('The quiz is being built. Wait for it to finish.', 409);
      const where = editAt(body, running, true);
      if (where.refusal) return where.refusal;
      const old = rounds[where.r].questions[where.i];
      if (old.source !== 'web') return fail('Only a question from the internet can be swapped for a new one.');
      const mine = gen;
      status = 'refreshing';
      let got;
      try {
        // One at a time until it is one the round does not ask yet: the service's
        // session hands out each question once before it starts over.
        const asked = new Set(rounds[where.r].questions.map((q) => q.question));
        for (let tries = 0; tries < REFRESH_TRIES && !got; tries++) {
          const one = (await track(fetchFor(plan.rounds[where.r], 1))).questions[0];
          if (one && !asked.has(one.question)) got = one;
        }
      } catch (e) {
        status = '';
        settleStatus();
        return fail(e.message || 'Could not refresh that question.', 502);
      }
      status = '';
      if (gen !== mine || rounds[where.r]?.questions[where.i] !== old) {
        settleStatus();
        return fail('The quiz changed meanwhile. Try again.', 409);
      }
      if (!got) {
        settleStatus();
        return fail('The question service had no other question for this round. Try again.', 502);
      }
      rounds[where.r].questions[where.i] = got;
      return changed();
    },

    async 'quiz-own-remove'(body, { running }) {
      const where = editAt(body, running, true);
      if (where.refusal) return where.refusal;
      rounds[where.r].questions.splice(where.i, 1);
      return changed();
    },

    async 'quiz-pack-save'(body) {
      if (!packDir) return fail('Could not update that saved quiz.', 500);
      const id = typeof body.id === 'string' && /^[a-f0-9]{12}$/.test(body.id) ? body.id : '';
      listPacks();
      const existing = id ? packs.find((p) => p.id === id) : undefined;
      if (id && !existing) return fail('That saved quiz is gone. Save it as a new one.', 404);
      if (!id && packs.length >= PACKS_MAX) return fail('There are too many saved quizzes. Delete one first.');
      const name = cleanLine(body.name, 60) || existing?.name || `Quiz ${packs.length + 1}`;
      const newId = id || crypto.randomBytes(6).toString('hex');
      const pack = { v: 1, id: newId, name, savedAt: Date.now(), plan, rounds };
      try {
        await fsp.mkdir(packDir, { recursive: true });
        await writeFileAtomic(path.join(packDir, `${newId}.json`), JSON.stringify(pack));
      } catch (e) {
        log(`quiz: could not save a quiz: ${e.code || e.message}`);
        return fail('Could not update that saved quiz.', 500);
      }
      listPacks();
      return ok({ id: newId, saved: true });
    },

    async 'quiz-pack-load'(body, { running }) {
      if (idle(running)) return fail(idle(running), 409);
      if (status === 'building') return fail('The quiz is being built. Wait for it to finish.', 409);
      const id = typeof body.id === 'string' && /^[a-f0-9]{12}$/.test(body.id) ? body.id : '';
      if (!id || !packDir) return fail('Save a quiz first.');
      let p;
      try {
        p = JSON.parse(await fsp.readFile(path.join(packDir, `${id}.json`), 'utf8'));
      } catch {
        return fail('That saved quiz could not be read.', 404);
      }
      const got = readSaved(p);
      plan = got.plan;
      rounds = got.rounds;
      synced = true;
      consumed = false;
      gen += 1;
      settleStatus();
      save();
      return ok();
    },

    async 'quiz-pack-delete'(body) {
      const id = typeof body.id === 'string' && /^[a-f0-9]{12}$/.test(body.id) ? body.id : '';
      if (!id || !packDir) return fail('Save a quiz first.');
      try {
        await fsp.unlink(path.join(packDir, `${id}.json`));
      } catch (e) {
        if (e.code !== 'ENOENT') return fail('Could not update that saved quiz.', 500);
      }
      listPacks();
      return ok();
    },

    async 'quiz-folder'(body) {
      const folder = typeof body.folder === 'string' ? body.folder : '';
      if (!folder || !path.isAbsolute(folder) || /["\u0000-\u001F]/.test(folder)) return fail('Pick a folder of pictures and songs');
      let real;
      try {
        real = fs.realpathSync(folder);
        if (!fs.statSync(real).isDirectory()) throw new Error('not a folder');
      } catch {
        return fail('That folder could not be read.');
      }
      mediaDir = real;
      listMedia(true);
      save();
      return ok({ count: media.length });
    },

    async 'quiz-media'(body, { running }) {
      if (idle(running)) return fail(idle(running), 409);
      const where = at(body, true);
      if (where.error) return fail(where.error);
      const q = rounds[where.r].questions[where.i];
      const kind = body.kind;
      if (kind === 'clear') {
        q.picture = '';
        q.music = '';
        q.startSec = 0;
      } else if (kind === 'picture' || kind === 'music') {
        if (!mediaFile(body.file, kind)) {
          return fail(kind === 'picture' ? 'That picture is not in the folder, or is not a JPEG, PNG or WebP under 8 MB.' : 'That song is not in the folder.');
        }
        if (kind === 'picture') q.picture = body.file;
        else {
          q.music = body.file;
          q.startSec = readInt(body, 'startSec', 0, 10800, 0);
        }
      } else {
        return fail('Could not put that on the question.');
      }
      save();
      return ok();
    },
  };

  listPacks();
  settleStatus();

  return {
    actions,

    state() {
      listMedia();
      const sig = synced ? planSig(plan) : '';
      const quizOwn = {
        status, error, consumed, amount: plan.amount, current, total,
        rounds: plan.rounds.map((p, i) => ({
          subject: p.subject,
          diffLabel: diffLabel(p.difficulty),
          reusing: rounds[i]?.reusing ?? false,
          questions: (rounds[i]?.questions ?? []).map((q) => ({
            question: q.question, correct: q.correct, picture: q.picture, music: q.music,
            source: q.source, reused: seenSet.has(seenKey(q.question)),
          })),
        })),
        mediaDir, sig, packs, media,
      };
      return { top: { quizOwn, quizPack: { status, consumed, sig, error } } };
    },

    /** Why a quiz with this start body cannot start now ('' when it can). */
    refusal(body) {
      if (status === 'building' || status === 'refreshing') return 'The quiz is being built. Wait for it to finish.';
      if (status !== 'ready' || !synced) return NOT_READY;
      if (planSig(readPlan(body)) !== planSig(plan)) return NOT_READY;
      return '';
    },

    /** The questions a game plays: the first `amount` of each round, with media paths checked now. */
    questionsForGame() {
      return plan.rounds.map((p, i) => ({
        subject: p.subject,
        diffLabel: diffLabel(p.difficulty),
        questions: rounds[i].questions.slice(0, plan.amount).map((q) => ({
          question: q.question,
          correct: q.correct,
          wrong: q.wrong.filter(Boolean),
          picture: q.picture ? mediaFile(q.picture, 'picture') : '',
          music: q.music ? mediaFile(q.music, 'music') : '',
          startSec: q.startSec,
        })),
      }));
    },

    /** A game started with this list. */
    markConsumed() {
      consumed = true;
      save();
    },

    /** A question was asked in a game: later lists mark it as used. */
    noteAsked(text) {
      const k = seenKey(text);
      if (seenSet.has(k)) return;
      seen.push(k);
      if (seen.length > SEEN_MAX) seen = seen.slice(-SEEN_MAX);
      seenSet = new Set(seen);
      save();
    },

    /** A picture path that still looks like a picture of the folder ('' when it does not). */
    stillPicture(p) {
      return p && mediaFile(path.basename(p), 'picture') === p ? p : '';
    },

    async settle() {
      while (work.size) await Promise.allSettled([...work]);
    },
  };
}
