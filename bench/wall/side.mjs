// The wall and a bare node:http server side by side, at the same moment, each on a core of its own:
//   node bench/wall/side.mjs [--scenes crowd,quiz,bingo,touch] [--seconds 20] [--every 10] [--cores 10]
//                            [--server-cores 2] [--posts 10000] [--guests 1000] [--cpu-prof DIR]
//
// Each scene starts the real wall (wall/server/server.js, a fresh data folder) and the bare server
// (bare-server.mjs), which answers every method and path with the bytes the wall gave it in that scene, so both
// send the same sizes. Then the same load goes to both at once, from load generators in processes of their own:
//   crowd  a stored night of --posts posts (a third on screen) and --guests guests who each post a shout-out
//          every 10 s and poll their page every 3 s (crowd.mjs, 4 processes a server)
//   quiz   300 phones answer a question every 3 s, each at its own moment of the first 2 s (phones.mjs)
//   bingo  a 90-ball bingo calling every 2 s; 300 phones fetch their view every second and dab now and then
//   touch  a snake game of the wall's own touch games; 300 phones tap 5 times a second
// and the booth polls /api/state once a second. The plug-in's poll of /api/display is timed by one probe.mjs (a
// process and a core of its own) that asks both servers at the same moment each tick, so a stall of the probe
// itself counts against both alike; it polls every --every ms instead of the plug-in's 150 ms so a p99 stands
// on more than 1,000 samples (the count is printed beside it).
//
// Cores: --cores N of the CPUs this process may use (taskset or a cgroup's cpuset are honoured; all of them when
// fewer are allowed), the least busy first: --server-cores for the wall and as many for the bare server (a node process has threads besides its
// event loop: the collector's helpers, the file system pool), one for the probe, the load generators on the
// rest. Prints every figure and ratio, met or missed, and for each server how long its event loop was held up
// and its collector's pauses (loop-watch.mjs, loaded into both); the crowd also prints what the wall wrote to
// disk per post.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { allowedCpus, pickCpus, spawnOn } from './cores.mjs';
import { freePort, requester, sleep, pool } from './http-load.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SERVER = path.resolve(process.env.TAVRO_BENCH_SERVER || path.join(HERE, '..', '..', 'wall', 'server', 'server.js'));
const arg = (name, def) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : def;
};
const SCENES = arg('scenes', 'crowd,quiz,bingo,touch').split(',');
const SECONDS = Math.max(5, Number(arg('seconds', '20')));
const EVERY = Math.max(1, Number(arg('every', '10')));
const SERVER_CORES = Math.max(1, Number(arg('server-cores', '2')));
const CORES = Math.max(2 * SERVER_CORES + 2, Number(arg('cores', '10')));
const POSTS = Number(arg('posts', '10000'));
const GUESTS = Number(arg('guests', '1000'));
const PROF = arg('cpu-prof', ''); // a folder: the wall writes its CPU profile of each scene there when it stops
const PHONES = 300;
const QUIZ_PERIOD_MS = 3000;
const GOAL_RATIO = 1.0;
const MIN_SAMPLES = 1000;

const request = requester(new http.Agent({ keepAlive: true, maxSockets: 256 }));
const json = (r) => { try { return JSON.parse(r.text); } catch { return null; } };
const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : '-');

/** CPU ms (user + system) and bytes written so far by a process (Linux /proc). */
function usage(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    const io = Object.fromEntries(fs.readFileSync(`/proc/${pid}/io`, 'utf8').trim().split('\n').map((l) => l.split(': ')).map(([k, v]) => [k, Number(v)]));
    return { cpu: ((Number(f[11]) + Number(f[12])) * 1000) / 100, written: io.write_bytes };
  } catch { return { cpu: NaN, written: NaN }; }
}

/** A stored night of n posts (a third on screen, a third waiting) from `guests` guests, in the state file's format. */
function seed(dir, n, guests) {
  const now = Date.now();
  const gs = {};
  for (let i = 0; i < guests; i++) {
    const gid = `seed${String(i).padStart(18, '0')}`;
    gs[gid] = { gid, name: `Seed ${i}`, color: '', venue: false, createdAt: now, lastAt: now, addr: '10.0.0.9', posts: 0, votes: 0 };
  }
  const gids = Object.keys(gs);
  const posts = [];
  for (let i = 0; i < n; i++) {
    const shown = i % 3 === 0;
    posts.push({ id: `p${(i + 1).toString(36)}`, gid: gids[i % gids.length], kind: 'shoutout', name: `Seed ${i % guests}`, text: `Seeded shout-out number ${i} for everybody on the dance floor tonight, happy birthday Sam!`,
      photo: '', color: '', amount: '', status: shown ? 'shown' : i % 3 === 1 ? 'pending' : 'rejected', createdAt: now, lastAt: now, shownAt: shown ? now : 0,
      inFeed: shown, reactions: shown ? { '🔥': 3 } : {}, reactors: {}, reactTimes: [], hot: false });
    gs[gids[i % gids.length]].posts += 1;
  }
  fs.writeFileSync(path.join(dir, 'wall-state.json'), JSON.stringify({ v: 1, nextId: n + 10, posts, guests: gs, settings: { repeatMessages: true } }));
}

/** Runs a node script on cpus; resolves its stdout when it exits. */
function run(cpus, script, args) {
  const p = spawnOn(cpus, [path.join(HERE, script), ...args.map(String)], { stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  p.stdout.on('data', (d) => { out += d; });
  return { p, out: () => out, done: new Promise((r) => p.on('exit', () => r(out))) };
}

const lastJson = (text) => JSON.parse(text.trim().split('\n').filter((l) => l.startsWith('{')).at(-1));

async function waitUp(port) {
  for (let i = 0; i < 600; i++) {
    try { await request(port, 'GET', '/api/display'); return; } catch { await sleep(50); }
  }
  throw new Error(`nothing answers on port ${port}`);
}

/** Joins `n` guests to the wall (and to its game when `game`); their ids. */
async function joinPhones(port, n, game) {
  const gids = [];
  await pool([...Array(n).keys()], 32, async (i) => {
    const gid = json(await request(port, 'POST', '/api/guest/join', { name: `Phone ${i}` })).gid;
    if (game) await request(port, 'POST', '/api/guest/game', { action: 'join' }, { 'X-Tavro-Guest': gid });
    gids.push(gid);
  });
  return gids;
}

// ---- the scenes: setup on the wall, the bodies the bare server answers with, the load of both --------------

const SCENE = {
  crowd: {
    title: `a stored night of ${POSTS} posts; ${GUESTS} guests post every 10 s and poll their page every 3 s`,
    posts: POSTS,
    async setup(port) {
      const gid = json(await request(port, 'POST', '/api/guest/join', { name: 'Probe' })).gid;
      const as = { 'X-Tavro-Guest': gid };
      return {
        bodies: {
          'GET /api/guest/state': (await request(port, 'GET', '/api/guest/state', undefined, as)).text,
          'POST /api/guest/join': (await request(port, 'POST', '/api/guest/join', { name: 'Probe' }, as)).text,
          'POST *': (await request(port, 'POST', '/api/guest/post', { text: 'A shout-out of the usual length for the dance floor', cid: 'probe' }, as)).text,
        },
      };
    },
    /** Four crowd processes a server; they join first, then post and poll from "go". */
    async load(cpus, ports) {
      const per = Math.ceil(GUESTS / 4);
      const crowds = ports.flatMap((port, s) => [0, 1, 2, 3].map((k) => run([cpus[(s * 4 + k) % cpus.length]], 'crowd.mjs', [port, per, 10])));
      while (!crowds.every((c) => c.out().includes('ready'))) await sleep(50);
      return {
        go: () => { for (const c of crowds) c.p.stdin.write('go\n'); },
        async stop() {
          for (const c of crowds) c.p.kill('SIGTERM');
          const rs = (await Promise.all(crowds.map((c) => c.done))).map(lastJson);
          const side = (s) => rs.slice(s * 4, s * 4 + 4);
          return ports.map((_, s) => ({
            posts: side(s).reduce((a, r) => a + r.posts, 0), failed: side(s).reduce((a, r) => a + r.failed, 0),
            act: { p50: Math.max(...side(s).map((r) => r.post.p50)), p99: Math.max(...side(s).map((r) => r.post.p99)) },
            view: { p99: Math.max(...side(s).map((r) => r.state.p99)) },
          }));
        },
      };
    },
  },

  quiz: {
    title: `${PHONES} phones answer a question every ${QUIZ_PERIOD_MS / 1000} s, spread over its first 2 s`,
    async setup(port, gidsFile) {
      const act = (action, body = {}) => request(port, 'POST', '/api/game-action', { action, ...body });
      const questions = Math.ceil((SECONDS * 1000) / QUIZ_PERIOD_MS) + 1;
      const plan = { source: 'own', rounds: 1, roundPlan: [{ category: 0, difficulty: '', subject: 'Mixed' }], category: 0, difficulty: '', amount: questions };
      await act('quiz-own-sync', plan);
      for (let n = 0; n < questions; n++) {
        await act('quiz-own-add', { ...plan, round: 0, question: `Question ${n + 1}?`, correct: `Right ${n}`, wrong1: 'Wrong a', wrong2: 'Wrong b', wrong3: 'Wrong c' });
      }
      const start = json(await request(port, 'POST', '/api/game-start', { kind: 'quiz', ...plan, lobbyMin: 10, seconds: 60, revealSec: 15, timers: true, mode: 'singles' }));
      if (!start?.ok) throw new Error(`the quiz did not start: ${start?.error}`);
      const gids = await joinPhones(port, PHONES, true);
      fs.writeFileSync(gidsFile, gids.join('\n'));
      await act('next'); // lobby → the round's card
      await act('next'); // the first question
      const step = async () => json(await request(port, 'GET', '/api/guest/game'))?.game?.step;
      return {
        bodies: { 'GET /api/guest/game': (await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': gids[0] })).text, 'POST *': '{"ok":true}' },
        // The booth opens the next question at the start of every period (after the reveal every answer brings).
        async drive(startAt, mirror) {
          for (let k = 1; startAt + k * QUIZ_PERIOD_MS < startAt + SECONDS * 1000; k++) {
            await sleep(startAt + k * QUIZ_PERIOD_MS - 30 - Date.now());
            for (let i = 0; i < 3 && (await step()) !== 'question'; i++) { await act('next'); mirror('/api/game-action', { action: 'next' }); }
            if ((await step()) !== 'question') { await act('next'); mirror('/api/game-action', { action: 'next' }); }
          }
        },
      };
    },
    load: (cpus, ports, gidsFile, startAt) => phones(cpus, ports, 'quiz', gidsFile, startAt),
  },

  bingo: {
    title: `a 90-ball bingo calling every 2 s; ${PHONES} phones fetch their view every second and dab one time in five`,
    async setup(port, gidsFile) {
      const start = json(await request(port, 'POST', '/api/game-start', {
        kind: 'bingo', balls: 90, autoSec: 2, lobbyMin: 30, hostStart: true, maxLine: 1, maxTwoline: 1, maxHouse: 1,
        freeSingles: 2, freeStrips: 1, showRecent: true, markCalled: true, autoDab: false, autoCall: false, phoneCall: true,
      }));
      if (!start?.ok) throw new Error(`bingo did not start: ${start?.error}`);
      const gids = await joinPhones(port, PHONES, true);
      fs.writeFileSync(gidsFile, gids.join('\n'));
      await request(port, 'POST', '/api/game-action', { action: 'begin' });
      return { bodies: { 'GET /api/guest/game': (await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': gids[0] })).text, 'POST *': '{"ok":true}' } };
    },
    load: (cpus, ports, gidsFile, startAt) => phones(cpus, ports, 'bingo', gidsFile, startAt),
  },

  touch: {
    title: `snake, one of the wall's touch games; ${PHONES} phones tap 5 times a second`,
    async setup(port, gidsFile) {
      const start = json(await request(port, 'POST', '/api/game-start', { kind: 'touch', touchGame: 'snake', touchMin: 0 }));
      if (!start?.ok) throw new Error(`the touch game did not start: ${start?.error}`);
      const gids = await joinPhones(port, PHONES, false);
      fs.writeFileSync(gidsFile, gids.join('\n'));
      await request(port, 'POST', '/api/game-action', { action: 'begin' });
      return { bodies: { 'GET /api/guest/game': (await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': gids[0] })).text, 'POST *': '{"ok":true}' } };
    },
    load: (cpus, ports, gidsFile, startAt) => phones(cpus, ports, 'touch', gidsFile, startAt),
  },
};

/** One phones.mjs process a server, both starting at startAt. */
function phones(cpus, ports, mode, gidsFile, startAt) {
  const ps = ports.map((port, s) => run([cpus[s % cpus.length]], 'phones.mjs', [port, mode, gidsFile, startAt, SECONDS, QUIZ_PERIOD_MS]));
  return { go() {}, stop: async () => (await Promise.all(ps.map((p) => p.done))).map(lastJson) };
}

// ---- one scene, both servers ---------------------------------------------------------------------------------

async function runScene(name, cpu) {
  const scene = SCENE[name];
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-side-'));
  if (scene.posts) seed(data, scene.posts, GUESTS);
  const port = await freePort();
  const barePort = await freePort();
  const flags = PROF ? ['--cpu-prof', '--cpu-prof-dir', path.resolve(PROF)] : [];
  const profsBefore = PROF && fs.existsSync(PROF) ? new Set(fs.readdirSync(PROF)) : new Set();
  const watch = ['--import', pathToFileURL(path.join(HERE, 'loop-watch.mjs')).href];
  const loopFile = (side) => path.join(data, `loop-${side}.json`);
  const wall = spawnOn(cpu.wall, [...watch, ...flags, SERVER, '0', String(port)], {
    env: { ...process.env, TAVRO_DATA: data, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: data, TAVRO_BENCH_LOOP_FILE: loopFile('wall') }, stdio: 'ignore',
  });
  let bare = null;
  try {
    await waitUp(port);
    const gidsFile = path.join(data, 'phones.txt');
    const s = await scene.setup(port, gidsFile);
    const bodies = {
      'GET /api/display': (await request(port, 'GET', '/api/display')).text,
      'GET /api/state': (await request(port, 'GET', '/api/state')).text,
      ...s.bodies,
    };
    const map = {};
    for (const [k, text] of Object.entries(bodies)) {
      const file = path.join(data, `body-${Object.keys(map).length}.json`);
      fs.writeFileSync(file, text);
      map[k] = file;
    }
    fs.writeFileSync(path.join(data, 'paths.json'), JSON.stringify(map));
    bare = spawnOn(cpu.bare, [...watch, path.join(HERE, 'bare-server.mjs'), String(barePort), path.join(data, 'paths.json')], {
      env: { ...process.env, TAVRO_BENCH_LOOP_FILE: loopFile('bare') }, stdio: 'ignore',
    });
    await waitUp(barePort);
    const mirror = (p, body) => request(barePort, 'POST', p, body).catch(() => {});

    const load0 = os.loadavg()[0];
    const startAt = Date.now() + 1500;
    const load = await scene.load(cpu.load, [port, barePort], gidsFile, startAt);
    await sleep(startAt - Date.now());
    for (const p of [wall, bare]) p.kill('SIGUSR2'); // loop-watch.mjs counts from here
    const u0 = [usage(wall.pid), usage(bare.pid)];
    const journal0 = journalBytes(data);
    load.go();
    const probe = run(cpu.probe, 'probe.mjs', [port, SECONDS, EVERY, '/api/display', barePort]);
    const booths = [port, barePort].map((p, i) => run([cpu.load[i % cpu.load.length]], 'probe.mjs', [p, SECONDS, 1000, '/api/state']));
    const driving = s.drive?.(startAt, mirror);
    const { a: pw, b: pb } = lastJson(await probe.done);
    const [bw, bb] = (await Promise.all(booths.map((p) => p.done))).map(lastJson);
    await driving;
    const [lw, lb] = await load.stop();
    const u1 = [usage(wall.pid), usage(bare.pid)];
    const journal1 = journalBytes(data);
    const snapshot = fileSize(path.join(data, 'wall-state.json'));
    const [loopWall, loopBare] = await Promise.all([[wall, 'wall'], [bare, 'bare']].map(([p, side]) => stopped(p, loopFile(side))));

    const loadAvg = [load0, os.loadavg()[0]];
    const ratio = pw.p99 / pb.p99;
    const few = pw.n < MIN_SAMPLES || pb.n < MIN_SAMPLES ? ` (fewer than ${MIN_SAMPLES} samples: not a p99 to go by)` : '';
    console.log(`\n== ${name}: ${scene.title}; ${SECONDS} s; load average (1 min) ${f2(loadAvg[0])} before, ${f2(loadAvg[1])} after ==`);
    console.log(`/api/display every ${EVERY} ms, both at the same moment    polls    p50 ms   p99 ms   max ms   server CPU s`);
    console.log(`  wall (cpu ${cpu.wall})                              ${String(pw.n).padStart(7)}  ${f2(pw.p50).padStart(8)} ${f2(pw.p99).padStart(8)} ${f2(pw.max).padStart(8)}   ${f2((u1[0].cpu - u0[0].cpu) / 1000).padStart(8)}`);
    console.log(`  bare node:http (cpu ${cpu.bare})                    ${String(pb.n).padStart(7)}  ${f2(pb.p50).padStart(8)} ${f2(pb.p99).padStart(8)} ${f2(pb.max).padStart(8)}   ${f2((u1[1].cpu - u0[1].cpu) / 1000).padStart(8)}`);
    console.log(`  ratio p99 wall/bare ${f2(ratio)} (goal <= ${GOAL_RATIO.toFixed(1)}: ${ratio <= GOAL_RATIO ? 'met' : 'missed'})${few}; p50 ${f2(pw.p50 / pb.p50)}`);
    const loopLine = (l) => (l ? `loop held up p50 ${f2(l.p50)} p99 ${f2(l.p99)} max ${f2(l.max)} ms; collector ${l.gc} pauses, ${f2(l.gcMs)} ms, ${l.gcOver2} over 2 ms (longest ${f2(l.gcMax)})` : 'no loop figures');
    console.log(`  wall ${loopLine(loopWall)}\n  bare ${loopLine(loopBare)}`);
    if (PROF) {
      const file = fs.readdirSync(PROF).find((f) => f.endsWith('.cpuprofile') && !profsBefore.has(f));
      if (file) console.log(`  where the wall's busy time goes (its whole run, set-up included; self time): ${topFunctions(path.join(PROF, file)).join('; ')}`);
    }
    console.log(`booth /api/state every second: wall p50 ${f2(bw.p50)} ms p99 ${f2(bw.p99)} ms (${bw.n}, ${(bw.bytes / 1024).toFixed(0)} KiB); bare p50 ${f2(bb.p50)} ms p99 ${f2(bb.p99)} ms`);
    const side = (label, r) => `${label}: ${r.posts !== undefined ? `${r.posts} posts, ${r.failed} failed, post p50 ${f2(r.act.p50)} p99 ${f2(r.act.p99)} ms, page p99 ${f2(r.view.p99)} ms`
      : `${r.sent} requests (${r.refused} refused, ${r.errors} errors), view p50 ${f2(r.view.p50)} p99 ${f2(r.view.p99)} ms, action p50 ${f2(r.act.p50)} p99 ${f2(r.act.p99)} ms`}`;
    console.log(`  ${side('wall', lw)}\n  ${side('bare', lb)}`);
    const row = { name, wall: pw.p99, bare: pb.p99, ratio, n: Math.min(pw.n, pb.n), load: loadAvg[1] };
    if (name === 'crowd' && lw.posts > 0) {
      const written = (u1[0].written - u0[0].written) / lw.posts;
      const journal = (journal1 - journal0) / lw.posts;
      // The snapshot is rewritten whenever the journal outgrows it (and 4 MiB): its bytes, shared by the posts
      // whose journal lines made the rewrite due.
      const rewrite = journal1 >= journal0 ? (journal * snapshot) / Math.max(4 * 1024 * 1024, snapshot) : NaN;
      console.log(`disk: ${f2(written / 1024)} KiB written per post (write_bytes of the wall, whole file system blocks), the journal grew ${f2(journal / 1024)} KiB a post; `
        + `the snapshot (${(snapshot / 1024 / 1024).toFixed(1)} MiB) rewritten when the journal outgrows it adds ${f2(rewrite / 1024)} KiB a post`);
      row.disk = written + rewrite;
      console.log(`  bytes per post with the rewrite: ${(row.disk / 1000).toFixed(2)} KB (goal <= 4 KB: ${row.disk <= 4000 ? 'met' : 'missed'})`);
    }
    return row;
  } finally {
    wall.kill('SIGKILL');
    bare?.kill('SIGKILL');
    fs.rmSync(data, { recursive: true, force: true });
  }
}

/** Stops a server with SIGTERM (loop-watch.mjs writes its figures, a profiled wall its profile) and reads them. */
async function stopped(child, file) {
  const gone = new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
  child.kill('SIGTERM');
  const late = setTimeout(() => child.kill('SIGKILL'), 10_000);
  await gone;
  clearTimeout(late);
  try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; }
}

/** The five functions of a V8 CPU profile with the most self time, each with its share of the busy time (idle left out). */
function topFunctions(file) {
  const prof = JSON.parse(fs.readFileSync(file, 'utf8'));
  const byId = new Map(prof.nodes.map((n) => [n.id, n]));
  const self = new Map();
  let total = 0;
  prof.samples.forEach((id, i) => {
    const f = byId.get(id)?.callFrame;
    const dt = prof.timeDeltas[i] ?? 0;
    if (!f || f.functionName === '(idle)') return;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? `${path.basename(f.url)}:${f.lineNumber + 1}` : ''}`.trim();
    self.set(name, (self.get(name) ?? 0) + dt);
    total += dt;
  });
  return [...self].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([n, t]) => `${n} ${((100 * t) / total).toFixed(1)} %`);
}

function journalBytes(dir) {
  return fs.readdirSync(dir).filter((f) => f.startsWith('wall-journal-')).reduce((b, f) => b + fileSize(path.join(dir, f)), 0);
}

function fileSize(file) {
  try { return fs.statSync(file).size; } catch { return 0; }
}

async function main() {
  // Within the allowed set: as many as asked for, or all of it when that is fewer (but enough for one each).
  const allowed = allowedCpus().length;
  if (allowed && allowed < 2 * SERVER_CORES + 2) throw new Error(`this run needs ${2 * SERVER_CORES + 2} cores; ${allowed} are allowed here`);
  const cpus = await pickCpus(allowed ? Math.min(CORES, allowed) : CORES);
  const cpu = cpus.length
    ? {
      wall: cpus.slice(0, SERVER_CORES), bare: cpus.slice(SERVER_CORES, 2 * SERVER_CORES),
      probe: [cpus[2 * SERVER_CORES]], load: cpus.slice(2 * SERVER_CORES + 1),
    }
    : { wall: [], bare: [], probe: [], load: [] };
  console.log(`wall server: ${path.relative(process.cwd(), SERVER)}; node ${process.version}; ${os.cpus().length} cores here, `
    + `${cpus.length ? `on ${cpus.join(',')} (wall ${cpu.wall}, bare ${cpu.bare}, probe ${cpu.probe}, load ${cpu.load.join(',')})` : 'not pinned'}; `
    + `load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const rows = [];
  for (const name of SCENES) {
    if (!SCENE[name]) { console.log(`no scene ${name}`); continue; }
    rows.push(await runScene(name, cpu));
  }
  console.log('\nscene    wall p99 ms   bare p99 ms   ratio   goal <= 1.0   polls each   load average');
  for (const r of rows) {
    console.log(`${r.name.padEnd(8)} ${f2(r.wall).padStart(11)}   ${f2(r.bare).padStart(11)}   ${f2(r.ratio).padStart(5)}   ${(r.ratio <= GOAL_RATIO ? 'met' : 'missed').padEnd(11)}   ${String(r.n).padEnd(10)}${r.n < MIN_SAMPLES ? ' (too few)' : ''}   ${f2(r.load)}`);
  }
  const disk = rows.find((r) => r.disk !== undefined);
  if (disk) console.log(`disk bytes per guest post ${(disk.disk / 1000).toFixed(2)} KB (goal <= 4 KB: ${disk.disk <= 4000 ? 'met' : 'missed'}, ratio ${f2(disk.disk / 4000)})`);
}

main().catch((err) => { console.error(err); process.exit(1); });
