// A night at the bar against a running wall, on loopback: guests join through the guest API and post
// shout-outs, photos (phone-sized JPEG files, as the guest page sends them), song requests, reactions, tips and
// votes; the booth polls /api/state once a second and moderates (approve, highlight, reject, block and unblock,
// hold, next, skip, vote start and stop). Bounded in time and in request count; it stops by itself.
//
// A busy night loads what a busy night shows: first it turns on, as the booth would, what is off by default
// (photos, tips on the wall with a tip link, the reactions and tippers cards), checks that the wall holds them,
// and at the end that photos, tips, reactions, votes and a featured card really happened.
//
//   node bench/night/night.mjs --port 18917 [--seconds 240] [--guests 50]
//        [--picture build/wall-tv.png --shots DIR]   copies the TV picture at the night's moments
//
// At the end it checks that every post a guest got an id for is still on the wall (none lost; a wall that does
// not answer leaves them unchecked, reported as such): by id in the booth's lists and in each guest's own list
// of posts, and, for posts that neither shows (the booth gets at most 500 rows a list, a guest its last 30
// posts), by the lists' full counts. Then it prints request counts, failures and latencies per endpoint, and
// every refusal (4xx) by endpoint, status and the wall's reason. Exit code 1, with the reason printed, when a
// request failed with 5xx or no answer, the wall refused a request for a reason the night does not expect
// (EXPECTED below), a post went missing, or a part of the load never happened.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';

const args = Object.fromEntries(process.argv.slice(2).reduce((acc, a, i, all) => {
  if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : '1']);
  return acc;
}, []));
const PORT = Number(args.port) || 8787;
const SECONDS = Math.min(600, Math.max(20, Number(args.seconds) || 240));
const GUESTS = Math.min(200, Math.max(2, Number(args.guests) || 50));
const PICTURE = args.picture ?? '';
const SHOTS = args.shots ?? '';
const MAX_REQUESTS = 50_000;
// The night's clock starts once the wall answers and the pictures are made (see main).
let t0 = Date.now();
let end = t0 + SECONDS * 1000;
// Idle connections are let go after 4 s, before the wall's 5 s keep-alive ends them (which races a request sent
// at that moment); a request that still meets a connection the wall just closed is sent again once on a new one.
const agent = new http.Agent({ keepAlive: true, maxSockets: 64, timeout: 4000 });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rnd = (n) => Math.floor(Math.random() * n);
const pick = (xs) => xs[rnd(xs.length)];
const elapsed = () => ((Date.now() - t0) / 1000).toFixed(1);
const say = (...a) => console.log(`[${elapsed().padStart(6)}s]`, ...a);

// ---- requests, counted per endpoint --------------------------------------------------------------
const stats = new Map();
let sent = 0;
function note(key, status, ms) {
  const s = stats.get(key) ?? { n: 0, codes: {}, lat: [] };
  s.n += 1;
  s.codes[status] = (s.codes[status] ?? 0) + 1;
  if (typeof status === 'number') s.lat.push(ms);
  stats.set(key, s);
}

// Refusals the night expects, by endpoint, status and the wall's reason: races a real night has too (a guest
// taps on what it saw a moment ago; the booth acts on a list up to a second old) and the limits a lively guest
// meets. Any other 4xx is a fault of the night or of the wall, and fails the run.
const BLOCKED = "You can't post tonight.";
const SLOW = 'Slow down a little and try again.';
const EXPECTED = {
  'POST /api/guest/post': { 429: [SLOW], 403: [BLOCKED] },
  'POST /api/guest/request': { 429: [SLOW], 403: [BLOCKED] },
  'POST /api/guest/react': { 429: [SLOW], 403: [BLOCKED], 404: ['That post is not on screen.'] },
  'POST /api/guest/vote': { 429: [SLOW], 403: [BLOCKED], 409: ['No vote is running.'] },
  'POST /api/highlight': { 409: ['That post is not on screen.'] },
};
const refusals = new Map(); // "key\tstatus\treason" -> count
function refused(key, status, json) {
  const reason = typeof json?.error === 'string' ? json.error : '(no reason given)';
  const k = `${key}\t${status}\t${reason}`;
  refusals.set(k, (refusals.get(k) ?? 0) + 1);
}
const expected = (key, status, reason) => (EXPECTED[key]?.[status] ?? []).includes(reason);

function request(method, p, body, headers = {}, retry = true) {
  if (++sent > MAX_REQUESTS) return Promise.resolve({ status: 0, json: null });
  const key = `${method} ${p.split('?')[0]}`;
  return new Promise((resolve) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const started = process.hrtime.bigint();
    const req = http.request({
      host: '127.0.0.1', port: PORT, method, path: p, agent: retry ? agent : false, timeout: 10_000,
      headers: { ...headers, ...(data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) },
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const ms = Number(process.hrtime.bigint() - started) / 1e6;
        note(key, res.statusCode, ms);
        let json = null;
        try { json = JSON.parse(Buffer.concat(chunks).toString()); } catch { /* not JSON */ }
        if (res.statusCode >= 400 && res.statusCode < 500) refused(key, res.statusCode, json);
        resolve({ status: res.statusCode, json });
      });
    });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', (e) => {
      // A kept-alive socket that the server closed as it was reused: sent again once, on a new connection, as
      // browsers do.
      if (retry && req.reusedSocket && e.code === 'ECONNRESET') {
        note(key, 'retried', 0);
        resolve(request(method, p, body, headers, false));
        return;
      }
      say(`${key}: ${e.message}`);
      note(key, `error:${e.message}`, 0);
      resolve({ status: 0, json: null });
    });
    req.end(data);
  });
}
const booth = (p, body) => request('POST', p, body ?? {});

// ---- pictures guests send: real PNG files made here, JPEG copies through ImageMagick when present ----
function png(width, height, seed) {
  const crcTable = new Int32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  const crc = (buf) => { let c = -1; for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8); return (c ^ -1) >>> 0; };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type), data]);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(td));
    return Buffer.concat([len, td, c]);
  };
  const raw = Buffer.alloc((width * 3 + 1) * height);
  const [r0, g0, b0] = [(seed * 97) % 256, (seed * 57 + 80) % 256, (seed * 151 + 160) % 256];
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) {
      const o = row + 1 + x * 3;
      const disc = (x - width / 2) ** 2 + (y - height / 2) ** 2 < (height / 3) ** 2;
      raw[o] = disc ? 255 - r0 : (r0 + x) & 255;
      raw[o + 1] = disc ? 255 - g0 : (g0 + y) & 255;
      raw[o + 2] = disc ? 255 - b0 : (b0 + ((x ^ y) & 63)) & 255;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4); ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// The guest page shrinks a photo to 1600 px on its long side and sends it as JPEG at quality 0.82: the night
// sends the same (landscape and portrait), and one small PNG in four; PNG alone where ImageMagick is missing.
function makePhotos() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-night-'));
  const photos = [];
  for (let i = 0; i < 8; i++) {
    const [w, h] = i % 2 ? [1600, 1200] : [1200, 1600];
    const p = path.join(dir, `${i}.png`);
    fs.writeFileSync(p, png(w, h, i + 1));
    try {
      execFileSync('convert', [p, '-quality', '82', path.join(dir, `${i}.jpg`)], { stdio: 'ignore', timeout: 20_000 });
      photos.push(`data:image/jpeg;base64,${fs.readFileSync(path.join(dir, `${i}.jpg`)).toString('base64')}`);
    } catch {
      photos.push(`data:image/png;base64,${fs.readFileSync(p).toString('base64')}`);
    }
    if (i % 4 === 0) photos.push(`data:image/png;base64,${png(i % 8 ? 480 : 360, i % 8 ? 360 : 480, i + 1).toString('base64')}`);
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return photos;
}

// What a busy night turns on (off by default): the booth's Settings tab posts these.
const NIGHT_SETTINGS = {
  allowPhotos: true, allowReactions: true, showTipsOnWall: true, tipLinks: ['https://tips.example/dj', '', ''],
  showReactCard: true, showTippersCard: true,
};
/** Posts the night's settings and reads them back; the reason when the wall refused or does not hold them. */
async function turnOn() {
  const r = await request('POST', '/api/settings', NIGHT_SETTINGS);
  if (r.status !== 200) return `POST /api/settings answered ${r.status}: ${r.json?.error ?? ''}`;
  const g = await request('GET', '/api/settings');
  const off = Object.entries(NIGHT_SETTINGS).filter(([k, v]) => JSON.stringify(g.json?.settings?.[k]) !== JSON.stringify(v)).map(([k]) => k);
  return off.length ? `the wall does not hold ${off.join(', ')} after POST /api/settings` : '';
}

// ---- the night -----------------------------------------------------------------------------------
const WORDS = ['Happy birthday Sam!', 'Play some ABBA please', 'Best night ever', 'Hi from table 4',
  'Congrats to the newlyweds 🎉', 'DJ you rock', 'Shots for the bar!', 'Olá from Lisbon',
  'Who is up for karaoke?', 'Dance floor is on fire 🔥', 'Cheers Anna & Ben', 'Long live the weekend'];
const SONGS = [['Dancing Queen', 'ABBA'], ['Mr. Brightside', 'The Killers'], ['Yeah!', 'Usher'],
  ['Valerie', 'Amy Winehouse'], ['September', 'Earth, Wind & Fire'], ['Toxic', 'Britney Spears'],
  ['Wonderwall', 'Oasis'], ['Uptown Funk', 'Mark Ronson']];
const EMOJIS = ['❤️', '🔥', '😂', '👏', '🎉', '😍'];
const NAMES = ['Ann', 'Ben', 'Cleo', 'Dev', 'Eli', 'Fay', 'Gus', 'Hana', 'Ivo', 'Jo', 'Kai', 'Lea', 'Max',
  'Nia', 'Oli', 'Pia', 'Quin', 'Rae', 'Sol', 'Tom', 'Uma', 'Vic', 'Wen', 'Xia', 'Yan', 'Zoe'];

const posted = new Map();  // post id -> {kind, gid}
const requested = new Set();
// What the night loaded, counted from the wall's answers (200) and the booth's polls.
const loaded = { photos: 0, tips: 0, reactions: 0, votes: 0, 'polls with a featured post': 0, 'polls with a vote running': 0 };
let photos = [];
let blockedGid = '';
let voteOptions = [];

async function guest(i) {
  await sleep(rnd(Math.min(20_000, SECONDS * 100)));
  const name = `${pick(NAMES)} ${i}`;
  const j = await request('POST', '/api/guest/join', { name });
  if (j.status !== 200 || !j.json?.gid) return;
  const gid = j.json.gid;
  const as = { 'X-Tavro-Guest': gid };
  const reacted = new Set();
  let n = 0;
  while (Date.now() < end - 5000) {
    await sleep(3000 + rnd(5000));
    const st = await request('GET', '/api/guest/state', undefined, as);
    const s = st.json;
    if (!s?.ok) continue;
    if (s.vote?.active && !s.vote.closed && !s.vote.mine && s.vote.options?.length) {
      const v = await request('POST', '/api/guest/vote', { option: pick(s.vote.options).id }, as);
      if (v.status === 200) loaded.votes += 1;
      continue;
    }
    // One reaction a featured post, as the page offers (more than one is off by default).
    if (s.featured && !reacted.has(s.featured.id) && Math.random() < 0.5) {
      reacted.add(s.featured.id);
      const rr = await request('POST', '/api/guest/react', { id: s.featured.id, emoji: pick(EMOJIS) }, as);
      if (rr.status === 200) loaded.reactions += 1;
      continue;
    }
    if (Math.random() < 0.55 || s.me?.blocked) continue;  // just looking
    n += 1;
    const cid = `c${i}-${n}`;
    const roll = Math.random();
    const kind = roll < 0.5 ? 'shoutout' : roll < 0.7 && photos.length ? 'photo' : roll < 0.8 && s.open?.tips && s.open?.tipPosts ? 'tip' : 'request';
    if (kind === 'request') {
      const [title, artist] = pick(SONGS);
      const rq = await request('POST', '/api/guest/request', { kind: Math.random() < 0.8 ? 'music' : 'karaoke', title, artist, cid }, as);
      if (rq.status === 200) requested.add(rq.json.id);
      continue;
    }
    const body = {
      shoutout: { kind, text: `${pick(WORDS)} #${n}`, cid },
      photo: { kind, text: Math.random() < 0.5 ? 'Us tonight' : '', photo: pick(photos), cid },
      tip: { kind, amount: `£${1 + rnd(20)}`, text: 'for the DJ', cid },
    }[kind];
    const r = await request('POST', '/api/guest/post', body, as);
    if (r.status === 200 && r.json?.id) {
      posted.set(r.json.id, { gid, cid });
      if (kind === 'photo') loaded.photos += 1;
      if (kind === 'tip') loaded.tips += 1;
    }
  }
}

async function shot(name) {
  if (!PICTURE || !SHOTS) return;
  await sleep(2500);  // the host writes the picture once a second; the poll runs behind
  try {
    fs.mkdirSync(SHOTS, { recursive: true });
    fs.copyFileSync(PICTURE, path.join(SHOTS, `${name}.png`));
    say(`picture: ${name}.png`);
  } catch (e) { say(`picture ${name}: ${e.message}`); }
}

let lastState = null;
async function boothPoll() {
  while (Date.now() < end) {
    const r = await request('GET', '/api/state');
    if (r.json) {
      lastState = r.json;
      if ((r.json.feed ?? []).some((p) => p.pinned)) loaded['polls with a featured post'] += 1;
      if (r.json.voteActive && !r.json.voteClosed) loaded['polls with a vote running'] += 1;
    }
    await sleep(1000);
  }
}

async function boothNight() {
  const at = (f) => t0 + f * SECONDS * 1000;
  const waitUntil = async (t) => { while (Date.now() < t) await sleep(Math.min(500, t - Date.now())); };
  await shot('01-join-card');
  let step = 0;
  const done = new Set();
  const once = async (key, f, fn) => { if (!done.has(key) && Date.now() >= at(f)) { done.add(key); await fn(); } };
  while (Date.now() < end - 2000) {
    await sleep(1500 + rnd(1000));
    step += 1;
    const s = lastState;
    if (!s) continue;
    const pending = s.pending ?? [];
    const feed = s.feed ?? [];
    // approve most, reject some
    if (pending.length) {
      const p = pending[pending.length - 1];
      if (Math.random() < 0.85) await booth('/api/show', { id: p.id });
      else await booth('/api/reject', { id: p.id });
    }
    if ((s.tips ?? []).length && Math.random() < 0.5) await booth('/api/show', { id: s.tips[0].id });
    if (step % 7 === 0 && feed.length) await booth('/api/highlight', { id: pick(feed).id });
    if (step % 11 === 0) await booth('/api/next');
    if (step % 13 === 0) await booth('/api/skip');
    if (step % 17 === 0 && (s.requests ?? []).length) await booth('/api/request-mark', { id: pick(s.requests).id, mark: pick(['played', 'refuse', '']) });
    await once('photo-shot', 0.25, async () => {
      const ph = feed.find((p) => p.type === 'photo');
      if (ph) await booth('/api/highlight', { id: ph.id });
      await shot('02-feed-and-featured-photo');
    });
    await once('block', 0.35, async () => {
      const victim = pending[0] ?? feed[0];
      if (victim) { const r = await booth('/api/block', { id: victim.id }); if (r.status === 200) blockedGid = victim.voter; say('block', victim.name, r.status); }
    });
    await once('hold-on', 0.4, async () => { say('hold', (await booth('/api/night', { action: 'hold' })).status); });
    await once('hold-shot', 0.43, async () => { await shot('03-held-featured'); });
    await once('hold-off', 0.47, async () => { say('hold off', (await booth('/api/night', { action: 'hold' })).status); });
    await once('unblock', 0.5, async () => {
      if (blockedGid) say('unblock', (await booth('/api/unblock', { id: blockedGid })).status);
    });
    await once('vote', 0.55, async () => {
      const r = await booth('/api/vote-start', { title: 'Next genre?', options: ['Disco', 'Rock', 'Hip hop'], duration: Math.round(SECONDS * 0.2) });
      say('vote start', r.status);
      voteOptions = ['Disco', 'Rock', 'Hip hop'];
    });
    await once('vote-shot', 0.62, async () => { await shot('04-vote-running'); });
    await once('vote-stop', 0.7, async () => { say('vote stop', (await booth('/api/vote-stop')).status); await shot('05-vote-closed'); });
    await once('booth-post', 0.8, async () => { say('DJ post', (await booth('/api/booth-post', { text: 'Last orders at the bar!' })).status); await shot('06-dj-post'); });
  }
  await shot('07-end');
}

// The booth's lists for the final check: the first complete answer of GET /api/state within FINAL_WAIT_MS.
const FINAL_WAIT_MS = 15_000;
async function finalState() {
  const until = Date.now() + FINAL_WAIT_MS;
  for (;;) {
    const r = await request('GET', '/api/state');
    if (r.status === 200 && r.json && Array.isArray(r.json.pending) && Array.isArray(r.json.feed)) return r.json;
    if (Date.now() >= until) return null;
    await sleep(500);
  }
}

/**
 * Posts and requests the wall answered with an id that it no longer has. By id: the booth's lists and each
 * guest's own posts (/api/guest/state). The rest, which no list sent (the booth gets the first 500 rows of a list,
 * a guest its last 30), must fit in what the lists' counts hold beyond the rows sent; what does not is lost.
 */
async function lostPosts(st) {
  const POSTS = ['pending', 'feed', 'rejected', 'tips'];
  const known = new Set(POSTS.flatMap((k) => (st[k] ?? []).map((p) => p.id)));
  const byGuest = new Map();
  for (const [id, { gid }] of posted) if (!known.has(id)) byGuest.set(gid, [...(byGuest.get(gid) ?? []), id]);
  for (const gid of byGuest.keys()) {
    const me = await request('GET', '/api/guest/state', undefined, { 'X-Tavro-Guest': gid });
    for (const p of me.json?.posts ?? []) known.add(p.id);
  }
  const unseen = [...posted.keys()].filter((id) => !known.has(id));
  const counts = st.counts ?? {};
  const room = POSTS.reduce((n, k) => n + Math.max(0, (counts[k] ?? 0) - (st[k]?.length ?? 0)), 0);
  const lost = unseen.slice(room);
  const reqKnown = new Set((st.requests ?? []).map((r) => r.id));
  const reqRoom = Math.max(0, (counts.requests ?? 0) - (st.requests?.length ?? 0));
  const lostReq = [...requested].filter((id) => !reqKnown.has(id)).slice(reqRoom);
  return { lost, lostReq, byId: posted.size - unseen.length, byCount: unseen.length - lost.length };
}

function pct(xs, p) { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : NaN; }

async function main() {
  // The wall may still be starting: wait for it without counting the refused connections.
  const up = () => new Promise((resolve) => {
    const req = http.get({ host: '127.0.0.1', port: PORT, path: '/api/display', timeout: 2000 }, (res) => {
      res.resume();
      resolve(res.statusCode === 200);
    });
    req.on('timeout', () => req.destroy());
    req.on('error', () => resolve(false));
  });
  for (let i = 0; i < 150 && !(await up()); i++) await sleep(200);
  photos = makePhotos();
  const kb = photos.map((p) => Math.round((p.length * 3) / 4 / 1024)).sort((a, b) => a - b);
  say(`night: ${GUESTS} guests for ${SECONDS} s on 127.0.0.1:${PORT}, ${photos.length} pictures (${kb[0]}–${kb.at(-1)} KiB)`);
  const off = await turnOn();
  if (off) {
    console.log(`night failed: ${off}`);
    agent.destroy();
    process.exitCode = 1;
    return;
  }
  t0 = Date.now();
  end = t0 + SECONDS * 1000;
  const d = await request('GET', '/api/display');
  say('display:', d.json ? `joinUrl=${d.json.joinUrl} showQr=${d.json.showQr} allowPhotos=${d.json.allowPhotos}` : d.status);
  await Promise.all([boothPoll(), boothNight(), ...Array.from({ length: GUESTS }, (_, i) => guest(i))]);

  // Every post a guest got an id for is still in one of the booth's lists. A wall that does not answer
  // (stopped, or starting again) is asked again for a while; one that never answers leaves the posts
  // unchecked, which is a failure of its own and never counted as lost posts.
  const st = await finalState();
  let failed = 0;
  if (st) {
    const { lost, lostReq, byId, byCount } = await lostPosts(st);
    const line = (k) => `${k} ${st[k]?.length}/${st.counts?.[k]}`;
    say(`posts: ${posted.size} accepted; booth lists (rows sent/count): ${['pending', 'feed', 'rejected', 'tips', 'requests'].map(line).join(' ')}`);
    say(`lost posts: ${lost.length}${lost.length ? ` (${lost.slice(0, 5).join(', ')})` : ''} (${byId} found by id, ${byCount} by count); lost requests: ${lostReq.length}`);
    failed += lost.length + lostReq.length;
  } else {
    say(`posts not checked: the wall did not answer GET /api/state for ${FINAL_WAIT_MS / 1000} s (${posted.size} posts and ${requested.size} requests accepted)`);
    failed += 1;
  }
  console.log('endpoint'.padEnd(28), 'n'.padStart(6), 'p50 ms'.padStart(8), 'p99 ms'.padStart(8), ' codes');
  for (const [k, s] of [...stats].sort()) {
    console.log(k.padEnd(28), String(s.n).padStart(6), pct(s.lat, 50).toFixed(1).padStart(8), pct(s.lat, 99).toFixed(1).padStart(8), ' ', JSON.stringify(s.codes));
    for (const c of Object.keys(s.codes)) if (c.startsWith('error') || Number(c) >= 500) failed += s.codes[c];
  }
  // Every refusal by its reason; one the night does not expect fails the run.
  const reasons = [];
  if (refusals.size) console.log('refusals (endpoint, status, the wall\'s reason):');
  for (const [k, n] of [...refusals].sort()) {
    const [key, status, reason] = k.split('\t');
    const ok = expected(key, Number(status), reason);
    console.log(`  ${key.padEnd(26)} ${status} ×${String(n).padEnd(5)} ${reason}${ok ? '' : '   <- not expected'}`);
    if (!ok) reasons.push(`${key} answered ${status} "${reason}" ${n} time(s)`);
  }
  // The load the night is for: each part happened at least once.
  console.log(`loaded: ${Object.entries(loaded).map(([k, n]) => `${k} ${n}`).join(', ')}`);
  for (const [k, n] of Object.entries(loaded)) if (!n) reasons.push(`no ${k}: the night did not load what it means to`);
  console.log(`requests: ${sent}; failures (5xx, no answer, lost): ${failed}; unexpected refusals or missing load: ${reasons.length}`);
  for (const r of reasons) console.log(`night failed: ${r}`);
  agent.destroy();
  process.exitCode = failed || reasons.length ? 1 : 0;
}

main();
