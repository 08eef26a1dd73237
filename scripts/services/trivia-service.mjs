// Loopback stand-in of the trivia question service, in the widely used open trivia format, answering from
// this project's own question bank (trivia-bank.txt).
//
//   node trivia-service.mjs [--bank FILE] [--host 127.0.0.1] [--port 0] [--cert server.pem --key server.key]
//
// GET /api.php?amount=1..50&category=N&difficulty=easy|medium|hard&type=multiple&token=T
//   → {"response_code":0,"results":[{"type","difficulty","category","question","correct_answer",
//      "incorrect_answers"}]} with every text as HTML entities, as the real service sends by default.
//   response_code 1: not enough questions; 2: a bad parameter; 3: unknown token; 4: the token has seen
//   every question that matches.
// GET /api_token.php?command=request → {"response_code":0,"token"}; command=reset&token=T → {"response_code":0}.
// With --cert and --key it speaks https, else plain http. Prints "listening PORT" once it accepts requests
// and stops on SIGTERM or SIGINT.
import http from 'node:http';
import https from 'node:https';
import crypto from 'node:crypto';
import path from 'node:path';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const NAMES = {
  9: 'General Knowledge', 11: 'Entertainment: Film', 12: 'Entertainment: Music', 14: 'Entertainment: Television',
  15: 'Entertainment: Video Games', 17: 'Science & Nature', 21: 'Sports', 22: 'Geography', 23: 'History',
  26: 'Celebrities', 27: 'Animals',
};
const DIFFS = ['easy', 'medium', 'hard'];
const TOKENS_MAX = 1000;

/** The bank's questions: [{id, category, difficulty, question, correct, wrong:[3]}]. */
export function readBank(file) {
  const out = [];
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [cat, difficulty, question, correct, ...wrong] = line.split('|');
    const category = Number(cat);
    if (!NAMES[category] || !DIFFS.includes(difficulty) || !question || !correct || wrong.length !== 3) {
      throw new Error(`bad bank line: ${line}`);
    }
    out.push({ id: out.length, category, difficulty, question, correct, wrong });
  }
  return out;
}

const entities = (s) => s.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#039;' })[c]);

function shuffled(list) {
  const a = list.slice();
  for (let i = a.length - 1; i > 0; i -= 1) {
    const j = crypto.randomInt(i + 1);
    [a[i], a[j]] = [a[j], a[i]];
  }
  return a;
}

/** The request handler over a bank (exported for tests that serve it themselves). */
export function triviaHandler(bank) {
  const tokens = new Map(); // token → Set of served question ids

  return (req, res) => {
    const send = (status, obj) => {
      const body = JSON.stringify(obj);
      res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
      res.end(body);
    };
    const url = new URL(req.url, 'http://stand-in');
    const q = url.searchParams;
    if (req.method !== 'GET') return send(405, { response_code: 2 });
    if (url.pathname === '/api_token.php') {
      if (q.get('command') === 'request') {
        if (tokens.size >= TOKENS_MAX) tokens.delete(tokens.keys().next().value);
        const token = crypto.randomBytes(32).toString('hex');
        tokens.set(token, new Set());
        return send(200, { response_code: 0, response_message: 'Token Generated Successfully!', token });
      }
      if (q.get('command') === 'reset') {
        const t = q.get('token') ?? '';
        if (!tokens.has(t)) return send(200, { response_code: 3, token: '' });
        tokens.set(t, new Set());
        return send(200, { response_code: 0, token: t });
      }
      return send(200, { response_code: 2 });
    }
    if (url.pathname !== '/api.php') return send(404, { response_code: 2 });
    const amount = Number(q.get('amount'));
    const category = q.has('category') ? Number(q.get('category')) : 0;
    const difficulty = q.get('difficulty') ?? '';
    const type = q.get('type') ?? '';
    if (!Number.isInteger(amount) || amount < 1 || amount > 50 || (category && !NAMES[category])
      || (difficulty && !DIFFS.includes(difficulty)) || (type && type !== 'multiple')) {
      return send(200, { response_code: 2, results: [] });
    }
    let seen = null;
    if (q.has('token')) {
      seen = tokens.get(q.get('token'));
      if (!seen) return send(200, { response_code: 3, results: [] });
    }
    const all = bank.filter((x) => (!category || x.category === category) && (!difficulty || x.difficulty === difficulty));
    if (all.length < amount) return send(200, { response_code: 1, results: [] });
    const fresh = seen ? all.filter((x) => !seen.has(x.id)) : all;
    if (fresh.length < amount) return send(200, { response_code: 4, results: [] });
    const picked = shuffled(fresh).slice(0, amount);
    for (const x of picked) seen?.add(x.id);
    return send(200, {
      response_code: 0,
      results: picked.map((x) => ({
        type: 'multiple',
        difficulty: x.difficulty,
        category: entities(NAMES[x.category]),
        question: entities(x.question),
        correct_answer: entities(x.correct),
        incorrect_answers: x.wrong.map(entities),
      })),
    });
  };
}

function parseArgs(argv) {
  const opts = { host: '127.0.0.1', port: 0, bank: path.join(HERE, 'trivia-bank.txt') };
  for (let i = 0; i < argv.length; i += 2) {
    const [key, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`missing value for ${key}`);
    if (key === '--bank') opts.bank = value;
    else if (key === '--host') opts.host = value;
    else if (key === '--port') opts.port = Number(value);
    else if (key === '--cert') opts.cert = value;
    else if (key === '--key') opts.key = value;
    else throw new Error(`unknown option ${key}`);
  }
  return opts;
}

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const handler = triviaHandler(readBank(opts.bank));
  const server = opts.cert && opts.key
    ? https.createServer({ cert: readFileSync(opts.cert), key: readFileSync(opts.key) }, handler)
    : http.createServer(handler);
  server.listen(opts.port, opts.host, () => process.stdout.write(`listening ${server.address().port}\n`));
  const stop = () => server.close(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
