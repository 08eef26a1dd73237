// Client of the trivia question service: the widely used open trivia format (GET /api.php?amount&category&
// difficulty&type=multiple&token → {response_code, results:[{category, type, difficulty, question,
// correct_answer, incorrect_answers}]}, texts as HTML entities; GET /api_token.php?command=request|reset).
// The address is a setting: TAVRO_TRIVIA_SERVICE (http(s)://host[:port]); TAVRO_SERVICE_CA names an extra
// trusted certificate authority for an https stand-in. Every reply is bounded in time and size, and
// every text is decoded and cleaned like guest text before anyone sees it.
import { cleanLine } from '../../text.js';
import { fetchOnce, FetchError } from './fetch.js';

export const DEFAULT_SERVICE = 'https://opentdb.com';
export const MAX_BODY = 256 * 1024;
export const TIMEOUT_MS = 10_000;
export const QUESTION_MAX = 300;
export const ANSWER_MAX = 120;

// Subjects as the booth numbers them.
export const SUBJECTS = {
  0: 'Mixed', 9: 'General knowledge', 11: 'Film', 12: 'Music', 14: 'Television', 15: 'Video games',
  17: 'Science & nature', 21: 'Sport', 22: 'Geography', 23: 'History', 26: 'Celebrities', 27: 'Animals',
};
export const DIFFICULTIES = ['easy', 'medium', 'hard'];

const NEEDS_INTERNET = 'Questions could not load. Check the internet on this Mac.';

export class TriviaError extends Error {
  constructor(message, code = 'fail') {
    super(message);
    this.code = code;
  }
}

/** The service's base address from the environment, or null when it is not a usable http(s) address. */
export function serviceBase(env = process.env) {
  const raw = String(env.TAVRO_TRIVIA_SERVICE ?? '').trim() || DEFAULT_SERVICE;
  let u;
  try {
    u = new URL(raw);
  } catch {
    return null;
  }
  if ((u.protocol !== 'http:' && u.protocol !== 'https:') || !u.hostname) return null;
  return `${u.protocol}//${u.host}${u.pathname.replace(/\/+$/, '')}`;
}

const FAILED = {
  offline: NEEDS_INTERNET,
  timeout: 'The question service did not answer in time. Check the internet on this Mac.',
  huge: 'The question service sent far too much. Nothing was taken.',
};
const NOT_A_LIST = 'The question service sent something that is not a question list.';

/** GET a JSON object from the service: bounded in time and size; anything else is a TriviaError. */
export async function getJson(url, { timeoutMs = TIMEOUT_MS, maxBody = MAX_BODY } = {}) {
  let r;
  try {
    r = await fetchOnce(url, { maxBytes: maxBody, timeoutMs, headers: { Accept: 'application/json' } });
  } catch (e) {
    if (e instanceof FetchError) throw new TriviaError(FAILED[e.kind], e.kind === 'huge' ? 'fail' : 'net');
    throw e;
  }
  if (r.status === 429) throw new TriviaError('The question service is busy. Try again in a few seconds.', 'busy');
  if (r.status !== 200) throw new TriviaError(`The question service answered with an error (${r.status}).`);
  let value;
  try { value = JSON.parse(r.body.toString('utf8')); } catch { value = undefined; }
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new TriviaError(NOT_A_LIST);
  return value;
}

// ---- HTML entities -------------------------------------------------------------------------------

const NAMED = {
  amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ', shy: '', ndash: '–', mdash: '—', hellip: '…',
  lsquo: '‘', rsquo: '’', ldquo: '“', rdquo: '”', sbquo: '‚', bdquo: '„', laquo: '«', raquo: '»', deg: '°',
  eacute: 'é', Eacute: 'É', egrave: 'è', Egrave: 'È', ecirc: 'ê', euml: 'ë', aacute: 'á', Aacute: 'Á', agrave: 'à',
  acirc: 'â', auml: 'ä', Auml: 'Ä', aring: 'å', Aring: 'Å', atilde: 'ã', aelig: 'æ', ccedil: 'ç', Ccedil: 'Ç',
  iacute: 'í', Iacute: 'Í', igrave: 'ì', icirc: 'î', iuml: 'ï', oacute: 'ó', Oacute: 'Ó', ograve: 'ò', ocirc: 'ô',
  ouml: 'ö', Ouml: 'Ö', otilde: 'õ', oslash: 'ø', Oslash: 'Ø', uacute: 'ú', Uacute: 'Ú', ugrave: 'ù', ucirc: 'û',
  uuml: 'ü', Uuml: 'Ü', ntilde: 'ñ', Ntilde: 'Ñ', szlig: 'ß', yacute: 'ý', copy: '©', reg: '®', trade: '™',
  pound: '£', euro: '€', yen: '¥', cent: '¢', times: '×', divide: '÷', frac12: '½', frac14: '¼', frac34: '¾',
  sup2: '²', sup3: '³', micro: 'µ', pi: 'π', alpha: 'α', beta: 'β', gamma: 'γ', delta: 'δ', Delta: 'Δ',
  omega: 'ω', Omega: 'Ω', sigma: 'σ', Sigma: 'Σ', lambda: 'λ', mu: 'μ', theta: 'θ', scaron: 'š', Scaron: 'Š',
  zcaron: 'ž', Zcaron: 'Ž', oelig: 'œ', OElig: 'Œ', iexcl: '¡', iquest: '¿', middot: '·', bull: '•', prime: '′',
  Prime: '″', plusmn: '±', ordm: 'º', ordf: 'ª', sect: '§', para: '¶', larr: '←', rarr: '→', hearts: '♥',
};

/** Decode the HTML entities the service sends (named, decimal and hex); unknown ones stay as they are. */
export function decodeEntities(text) {
  return String(text).replace(/&(#x[0-9a-fA-F]{1,6}|#[0-9]{1,7}|[A-Za-z][A-Za-z0-9]{1,31});/g, (all, name) => {
    if (name[0] === '#') {
      const code = name[1] === 'x' || name[1] === 'X' ? Number.parseInt(name.slice(2), 16) : Number.parseInt(name.slice(1), 10);
      if (!(code > 0 && code <= 0x10ffff) || (code >= 0xd800 && code <= 0xdfff)) return '';
      return String.fromCodePoint(code);
    }
    return Object.hasOwn(NAMED, name) ? NAMED[name] : all;
  });
}

const clean = (v, max) => cleanLine(decodeEntities(typeof v === 'string' ? v : ''), max);

/**
 * One result item as a question {question, correct, wrong:[3], difficulty}, or null when it is not a whole
 * four-answer question (a true/false item, missing or empty texts, repeated answers).
 */
export function readItem(item) {
  if (!item || typeof item !== 'object' || Array.isArray(item)) return null;
  const question = clean(item.question, QUESTION_MAX);
  const correct = clean(item.correct_answer, ANSWER_MAX);
  const wrongIn = Array.isArray(item.incorrect_answers) ? item.incorrect_answers : [];
  const wrong = wrongIn.slice(0, 3).map((w) => clean(w, ANSWER_MAX));
  if (!question || !correct || wrong.length !== 3 || wrong.some((w) => !w)) return null;
  const all = [correct, ...wrong].map((a) => a.toLowerCase());
  if (new Set(all).size !== 4) return null;
  const difficulty = DIFFICULTIES.includes(item.difficulty) ? item.difficulty : '';
  return { question, correct, wrong, difficulty };
}

/**
 * A client of one service. fetchQuestions() keeps a session token so one night does not repeat itself;
 * when the service says every question of the token was used, the token is reset and the answer says
 * `reusing`. opts: {base (else the environment), timeoutMs, maxBody, busyWaitMs, token, onToken(token)}.
 */
export function createTriviaClient(opts = {}) {
  let token = typeof opts.token === 'string' ? opts.token : '';
  const busyWaitMs = opts.busyWaitMs ?? 5200;
  const limits = { timeoutMs: opts.timeoutMs ?? TIMEOUT_MS, maxBody: opts.maxBody ?? MAX_BODY };
  const setToken = (t) => { token = t; opts.onToken?.(t); };
  const baseOrThrow = () => {
    const b = opts.base ?? serviceBase();
    if (!b) throw new TriviaError('The question service address is not a web address. Check TAVRO_TRIVIA_SERVICE.');
    return b;
  };

  async function call(path) {
    for (let attempt = 0; ; attempt += 1) {
      try {
        return await getJson(`${baseOrThrow()}${path}`, limits);
      } catch (e) {
        if (e.code !== 'busy' || attempt >= 2) throw e;
        await new Promise((r) => setTimeout(r, busyWaitMs));
      }
    }
  }

  async function newToken() {
    const r = await call('/api_token.php?command=request');
    if (r.response_code !== 0 || typeof r.token !== 'string' || !/^[A-Za-z0-9]{1,128}$/.test(r.token)) {
      throw new TriviaError('The question service gave no session. Try again.');
    }
    setToken(r.token);
  }

  return {
    token: () => token,

    /**
     * Up to `amount` questions of a category (0 = any) and difficulty ('' = any). Returns
     * {questions, reusing}; throws a TriviaError with a text for the booth.
     */
    async fetchQuestions({ amount, category = 0, difficulty = '' }) {
      const n = Math.min(50, Math.max(1, Math.trunc(amount) || 1));
      let reusing = false;
      if (!token) {
        try { await newToken(); } catch (e) { if (e.code === 'net') throw e; /* play on without a session */ }
      }
      for (let attempt = 0; attempt < 4; attempt += 1) {
        const q = new URLSearchParams({ amount: String(n), type: 'multiple' });
        if (SUBJECTS[category] && category !== 0) q.set('category', String(category));
        if (DIFFICULTIES.includes(difficulty)) q.set('difficulty', difficulty);
        if (token) q.set('token', token);
        const r = await call(`/api.php?${q}`);
        const code = r.response_code;
        if (code === 0) {
          if (!Array.isArray(r.results)) throw new TriviaError(NOT_A_LIST);
          const questions = r.results.slice(0, n).map(readItem).filter(Boolean);
          if (!questions.length) throw new TriviaError('The question service sent no usable question.');
          return { questions, reusing };
        }
        if (code === 1) throw new TriviaError('The question service has too few questions for that subject and difficulty. Pick another or ask for fewer.', 'short');
        if (code === 3) { setToken(''); await newToken(); continue; }
        if (code === 4) {
          const rr = await call(`/api_token.php?command=reset&token=${encodeURIComponent(token)}`);
          if (rr.response_code !== 0) { setToken(''); await newToken(); }
          reusing = true;
          continue;
        }
        if (code === 5) { await new Promise((res) => setTimeout(res, busyWaitMs)); continue; }
        throw new TriviaError('The question service refused the request.');
      }
      throw new TriviaError('The question service did not give questions. Try again.');
    },
  };
}
