// Load run of the games on the local wall server: a race with 300 guests joined and betting.
//   node bench/wall/games-race.mjs [seconds=20]
// The wall runs in its own process; this process is the load generator. 300 guests join the race, then
// poll /api/guest/game every second and change their pick now and then while betting is open; the booth
// polls /api/state once a second; the plug-in polls /api/display every 150 ms. Prints p50/p99 of
// /api/display during the run (goal: p99 ≤ 5 ms) and the wall's CPU time, then a closed-loop run of
// /api/display against a bare node:http server answering the same bytes (the ceiling), with the ratio.
import fs from 'node:fs';
import { request, sleep, pct, pool, displayAgainstCeiling, withWall, latencyLine } from './http-load.mjs';

const RUN_S = Math.min(80, Math.max(5, Number(process.argv[2]) || 20));
const GUESTS = 300;
const THROUGHPUT_S = 5;
const CONCURRENCY = 16;
const GOAL_P99_MS = 5;
const json = (r) => { try { return JSON.parse(r.text); } catch { return null; } };

/** CPU seconds (user + system) used so far by a process, from /proc (Linux); NaN elsewhere. */
function cpuSeconds(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(f[11]) + Number(f[12])) / 100;
  } catch { return NaN; }
}

async function main() {
  await withWall(async ({ port, data, child }) => {
    const start = await request(port, 'POST', '/api/game-start', { kind: 'horserace', horses: 8, lobbyMin: 10, betSec: 90, raceSec: 16, emojis: [] });
    if (start.status === 501 && /not ready on this wall yet/.test(start.text)) {
      console.log('skipped: this wall still runs the games stub (wire wall/server/games/index.js into the server first)');
      return;
    }
    const guests = [];
    await pool([...Array(GUESTS).keys()], 32, async (i) => {
      const r = await request(port, 'POST', '/api/guest/join', { name: `Guest ${i}` });
      const gid = json(r).gid;
      await request(port, 'POST', '/api/guest/game', { action: 'join' }, { 'X-Tavro-Guest': gid });
      guests.push(gid);
    });
    await request(port, 'POST', '/api/game-action', { action: 'begin' });
    const st = json(await request(port, 'GET', '/api/state'));
    console.log(`race: ${st.game.runners.length} guests joined, phase ${st.game.phase}, betting for up to 90 s`);

    const cpu0 = cpuSeconds(child.pid);
    const t0 = Date.now();
    const end = t0 + Math.min(RUN_S, 85) * 1000;
    const displayLat = [];
    const stateLat = [];
    const guestLat = [];
    let bets = 0;
    let errors = 0;
    const plugin = (async () => {
      while (Date.now() < end) {
        try {
          displayLat.push((await request(port, 'GET', '/api/display')).ms);
          await request(port, 'POST', '/api/music-meter', { d3: 0.5, d4: 0.25 });
        } catch { errors += 1; }
        await sleep(150);
      }
    })();
    const booth = (async () => {
      while (Date.now() < end) {
        const t1 = Date.now();
        try { stateLat.push((await request(port, 'GET', '/api/state')).ms); } catch { errors += 1; }
        await sleep(Math.max(0, 1000 - (Date.now() - t1)));
      }
    })();
    const crowd = guests.map(async (gid, i) => {
      await sleep((i * 7) % 1000);
      while (Date.now() < end) {
        try {
          guestLat.push((await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': gid })).ms);
          if (Math.random() < 0.3) {
            const r = await request(port, 'POST', '/api/guest/game', { action: 'bet', horse: 1 + Math.floor(Math.random() * 8) }, { 'X-Tavro-Guest': gid });
            if (json(r)?.ok) bets += 1;
          }
        } catch { errors += 1; }
        await sleep(1000);
      }
    });
    await Promise.all([plugin, booth, ...crowd]);
    const runS = (Date.now() - t0) / 1000;
    const cpu = cpuSeconds(child.pid) - cpu0;
    const f = (x) => x.toFixed(2);
    const p99 = pct(displayLat, 99);
    console.log(`run: ${f(runS)} s, ${bets} bets placed or changed, ${errors} errors; wall CPU ${f(cpu)} s (${f((100 * cpu) / runS)} % of one core)`);
    console.log(`${latencyLine('/api/display', displayLat, runS)}  (goal p99 ≤ ${GOAL_P99_MS} ms: ${p99 <= GOAL_P99_MS ? 'met' : 'MISSED'})`);
    console.log(latencyLine('/api/state', stateLat, runS));
    console.log(latencyLine('/api/guest/game', guestLat, runS));

    await displayAgainstCeiling(port, data, { concurrency: CONCURRENCY, seconds: THROUGHPUT_S, title: 'throughput with the race in its betting step' });
  });
}

main().catch((err) => { console.error(err); process.exit(1); });
