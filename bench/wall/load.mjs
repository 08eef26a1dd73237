// Load run of the local wall server on loopback, each figure beside a bare node:http server in the same run.
//   node bench/wall/load.mjs [--sizes 100,1000,10000] [--guests 1000] [--server path/to/server.js] [--cpu-prof dir]
//
// For each size of stored night (posts already on the wall when it starts):
//   idle   /api/display polled as the plug-in does (probe.mjs: one connection, 20 a second) and closed-loop
//          (16 connections), against the wall and against the bare server answering the same bytes;
//   crowd  the same two runs while <guests> guests (4 processes of their own) post a shout-out every 10 s
//          and poll their page every 3 s, and the booth (a process of its own) polls /api/state every second;
//          the bare server gets the same crowd and the same booth poll (answered with its fixed bytes).
// The load generators are autocannon, probe.mjs and crowd.mjs, each in a process of its own (never this one). Prints
// latencies, requests per second, the wall's CPU time per request, each ratio to the bare server, the guests'
// post latency, the bytes the wall wrote per post (/proc/<pid>/io) and what /api/state costs.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import net from 'node:net';
import path from 'node:path';
import { spawn, execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { cannon } from './http-load.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const arg = (name, def) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : def;
};
const SERVER = path.resolve(arg('server', path.resolve(HERE, '..', '..', 'wall', 'server', 'server.js')));
const SIZES = arg('sizes', '100,1000,10000').split(',').map(Number);
const GUESTS = Number(arg('guests', '1000'));
const PROF = arg('cpu-prof', ''); // a folder: the wall runs with --cpu-prof and writes its profile there at the end
const CROWD_PROCS = 4;
const POST_EVERY_S = 10; // a guest may post 6 times a minute

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

function get(port, p) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    http.get({ host: '127.0.0.1', port, path: p }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString(), ms: Number(process.hrtime.bigint() - t0) / 1e6 }));
    }).on('error', reject);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitUp(port) {
  for (let i = 0; i < 400; i++) {
    try { await get(port, '/api/display'); return; } catch { await sleep(50); }
  }
  throw new Error('server did not start');
}

/** CPU ms (user + system) and bytes written of a process so far. */
function usage(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const tick = 1000 / Number(execFileSync('getconf', ['CLK_TCK']).toString().trim() || 100);
  const io = Object.fromEntries(fs.readFileSync(`/proc/${pid}/io`, 'utf8').trim().split('\n').map((l) => l.split(': ')).map(([k, v]) => [k, Number(v)]));
  return { cpu: (Number(f[11]) + Number(f[12])) * tick, written: io.write_bytes };
}

/** A paced poll (probe.mjs) in its own process: the plug-in's by default; {n, p50, p99, max, bytes} in ms. */
function probe(port, seconds, every = 50, target = '/api/display') {
  return new Promise((resolve) => {
    const p = spawn(process.execPath, [path.join(HERE, 'probe.mjs'), String(port), String(seconds), String(every), target], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => { out += d; });
    p.on('exit', () => resolve(JSON.parse(out)));
  });
}

/** Crowd processes against a port; resolves once every guest joined. stop() ends them and sums their figures. */
async function crowd(port) {
  const procs = [];
  for (let i = 0; i < CROWD_PROCS; i++) {
    const p = spawn(process.execPath, [path.join(HERE, 'crowd.mjs'), String(port), String(Math.ceil(GUESTS / CROWD_PROCS)), String(POST_EVERY_S)], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => { out += d; });
    procs.push({ p, out: () => out });
  }
  while (!procs.every((c) => c.out().includes('ready'))) await sleep(50);
  return {
    go: () => { for (const c of procs) c.p.stdin.write('go\n'); },
    async stop() {
      const done = procs.map((c) => new Promise((r) => c.p.on('exit', r)));
      for (const c of procs) c.p.kill('SIGTERM');
      await Promise.all(done);
      const rs = procs.map((c) => JSON.parse(c.out().split('\n').find((l) => l.startsWith('{'))));
      const worst = (k, q) => Math.max(...rs.map((r) => r[k][q]));
      return { posts: rs.reduce((n, r) => n + r.posts, 0), failed: rs.reduce((n, r) => n + r.failed, 0), postP50: worst('post', 'p50'), postP99: worst('post', 'p99'), stateP99: worst('state', 'p99') };
    },
  };
}

/** A stored night of n posts (a third on screen) from 1,000 guests, in the state file's format. */
function seed(dir, n) {
  const now = Date.now();
  const guests = {};
  for (let i = 0; i < 1000; i++) {
    const gid = `seed${String(i).padStart(18, '0')}`;
    guests[gid] = { gid, name: `Seed ${i}`, color: '', venue: false, createdAt: now, lastAt: now, addr: '10.0.0.9', posts: 0, votes: 0 };
  }
  const gids = Object.keys(guests);
  const posts = [];
  for (let i = 0; i < n; i++) {
    const shown = i % 3 === 0;
    posts.push({ id: `p${(i + 1).toString(36)}`, gid: gids[i % gids.length], kind: 'shoutout', name: `Seed ${i % 1000}`, text: `Seeded shout-out number ${i} for everybody on the dance floor tonight, happy birthday Sam!`,
      photo: '', color: '', amount: '', status: shown ? 'shown' : i % 3 === 1 ? 'pending' : 'rejected', createdAt: now, lastAt: now, shownAt: shown ? now : 0,
      inFeed: shown, reactions: shown ? { '🔥': 3 } : {}, reactors: {}, reactTimes: [], hot: false });
    guests[gids[i % gids.length]].posts += 1;
  }
  fs.writeFileSync(path.join(dir, 'wall-state.json'), JSON.stringify({ v: 1, nextId: n + 10, posts, guests, settings: { repeatMessages: true } }));
}

const f1 = (x) => (Number.isFinite(x) ? x.toFixed(1) : '-');
const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : '-');

async function runSize(n) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-bench-'));
  seed(data, n);
  const port = await freePort();
  const flags = PROF ? ['--cpu-prof', '--cpu-prof-dir', path.resolve(PROF)] : [];
  const wall = spawn(process.execPath, [...flags, SERVER, '0', String(port)], { env: { ...process.env, TAVRO_DATA: data, TAVRO_LISTEN_HOST: '127.0.0.1', HOME: data }, stdio: 'ignore' });
  let bare = null;
  try {
    await waitUp(port);
    const body = (await get(port, '/api/display')).text;
    fs.writeFileSync(path.join(data, 'display.json'), body);
    const barePort = await freePort();
    bare = spawn(process.execPath, [path.join(HERE, 'bare-server.mjs'), String(barePort), path.join(data, 'display.json')], { stdio: 'ignore' });
    await waitUp(barePort);

    const st = [];
    let stateBytes = 0;
    for (let i = 0; i < 10; i++) { const r = await get(port, '/api/state'); st.push(r.ms); stateBytes = r.text.length; }
    st.sort((a, b) => a - b);

    const measure = async (target, pid) => {
      await cannon(target, { connections: 4, seconds: 1 }); // warm up
      const u0 = pid ? usage(pid) : null;
      const paced = await probe(target, 6);
      const closed = await cannon(target, { connections: 16, seconds: 5 });
      const u1 = pid ? usage(pid) : null;
      const cpuPerReq = pid ? (u1.cpu - u0.cpu) / (paced.n + closed.rps * 5) : NaN;
      return { paced, closed, cpuPerReq };
    };
    const rows = {};
    rows.idleWall = await measure(port, wall.pid);
    rows.idleBare = await measure(barePort, bare.pid);

    const journal = () => fs.readdirSync(data).filter((f) => f.startsWith('wall-journal-')).reduce((b, f) => b + fs.statSync(path.join(data, f)).size, 0);
    const c = await crowd(port);
    const io0 = usage(wall.pid);
    const j0 = journal();
    const t0 = Date.now();
    c.go();
    const booth = probe(port, 16, 1000, '/api/state');
    await sleep(2000);
    rows.crowdWall = await measure(port, wall.pid);
    const cw = await c.stop();
    const bs = await booth;
    const io1 = usage(wall.pid);
    const j1 = journal();
    const crowdS = (Date.now() - t0) / 1000;
    const cb = await crowd(barePort);
    cb.go();
    const boothBare = probe(barePort, 16, 1000, '/api/state');
    await sleep(2000);
    rows.crowdBare = await measure(barePort, bare.pid);
    await cb.stop();
    await boothBare;

    const stateAfter = await get(port, '/api/state');
    console.log(`\n== stored night of ${n} posts; ${GUESTS} guests in the crowd ==`);
    console.log(`/api/state before the crowd: ${(stateBytes / 1024).toFixed(0)} KiB, p50 ${f2(st[5])} ms, max ${f2(st[9])} ms; after: ${(stateAfter.text.length / 1024).toFixed(0)} KiB, ${f2(stateAfter.ms)} ms`);
    console.log('/api/display          polled 20/s p50 / p99 ms    closed 16 conn req/s   p50 / p99 ms    server CPU ms/req');
    for (const [label, r] of Object.entries(rows)) {
      console.log(`  ${label.padEnd(10)}           ${f2(r.paced.p50).padStart(6)} / ${f2(r.paced.p99).padEnd(8)}           ${String(Math.round(r.closed.rps)).padStart(7)}   ${f2(r.closed.p50).padStart(6)} / ${f2(r.closed.p99).padEnd(8)}   ${f2(r.cpuPerReq)}`);
    }
    const ratio = (a, b) => f2(rows[a].closed.rps / rows[b].closed.rps);
    console.log(`  ratio wall/bare req/s: idle ${ratio('idleWall', 'idleBare')}, while the crowd posts ${ratio('crowdWall', 'crowdBare')}`);
    console.log(`  ratio wall/bare paced p99: idle ${f2(rows.idleWall.paced.p99 / rows.idleBare.paced.p99)}, while the crowd posts ${f2(rows.crowdWall.paced.p99 / rows.crowdBare.paced.p99)}`);
    console.log(`booth /api/state polled every second while the crowd posts: ${bs.n} polls, p50 ${f2(bs.p50)} ms, p99 ${f2(bs.p99)} ms, max ${f2(bs.max)} ms, last body ${(bs.bytes / 1024).toFixed(0)} KiB`);
    console.log(`guest posts: ${cw.posts} in ${f1(crowdS)} s (${f1(cw.posts / crowdS)}/s), ${cw.failed} refused or failed; p50 ${f2(cw.postP50)} ms, p99 ${f2(cw.postP99)} ms; page state p99 ${f2(cw.stateP99)} ms`);
    const posts = Math.max(1, cw.posts);
    console.log(`written per post: ${f1((io1.written - io0.written) / posts / 1024)} KiB reached the disk (write_bytes of the wall's process, file system blocks included); `
      + `the journal grew ${f1(Math.max(0, j1 - j0) / posts / 1024)} KiB per post${j1 < j0 ? ' (rewritten meanwhile)' : ''}`);
    const perPost = (io1.written - io0.written) / posts;
    const goal = (ok) => (ok ? 'met' : 'missed');
    console.log(`goals: /api/display p99 <= 5 ms while the crowd posts: ${goal(rows.crowdWall.paced.p99 <= 5)} (${f2(rows.crowdWall.paced.p99)} ms; bare ${f2(rows.crowdBare.paced.p99)} ms); `
      + `guest post p99 <= 20 ms: ${goal(cw.postP99 <= 20)} (${f2(cw.postP99)} ms); <= 4 KB written per post: ${goal(perPost <= 4000)} (${f1(perPost)} B)`);
  } finally {
    if (PROF) { // a stopped wall writes its profile
      const gone = new Promise((r) => wall.once('exit', r));
      wall.kill('SIGTERM');
      await gone;
    }
    wall.kill('SIGKILL');
    bare?.kill('SIGKILL');
    fs.rmSync(data, { recursive: true, force: true });
  }
}

console.log(`wall server: ${path.relative(process.cwd(), SERVER)}; node ${process.version}; ${os.cpus().length} cores`);
for (const n of SIZES) await runSize(n);
