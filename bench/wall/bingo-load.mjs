// Bingo on the local wall server, in its own process (this process is the load generator):
//   node bench/wall/bingo-load.mjs [seconds=15]
// 1. Paper tickets: 1,000 tickets as a PDF at 90 and at 75 balls (wall time, the wall's CPU time, file size),
//    while the plug-in polls /api/display every 150 ms (p50/p99/max of those polls during the build).
// 2. A 90-ball bingo with 300 phones joined, calls every 2 s: the phones poll /api/guest/game every second
//    and dab now and then, the booth polls /api/state, the plug-in /api/display every 150 ms. Prints the
//    latencies, then /api/display in a closed loop against a bare node:http server answering the same bytes.
import fs from 'node:fs';
import { request, sleep, pct, pool, displayAgainstCeiling, withWall, latencyLine } from './http-load.mjs';

const RUN_S = Math.min(60, Math.max(5, Number(process.argv[2]) || 15));
const GUESTS = 300;
const json = (r) => { try { return JSON.parse(r.text); } catch { return null; } };

function cpuSeconds(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(f[11]) + Number(f[12])) / 100;
  } catch { return NaN; }
}

/** Poll /api/display every 150 ms until stop() and return the latencies. */
function pluginPoll(port) {
  const lat = [];
  let on = true;
  const done = (async () => {
    while (on) {
      lat.push((await request(port, 'GET', '/api/display')).ms);
      await sleep(150);
    }
  })();
  return { async stop() { on = false; await done; return lat; } };
}

async function pdfRun(port, child, balls) {
  const poll = pluginPoll(port);
  await sleep(600);
  const cpu0 = cpuSeconds(child.pid);
  const t0 = process.hrtime.bigint();
  const r = json(await request(port, 'POST', '/api/game-action', { action: 'bingo-tickets-pdf', count: 1000, balls }));
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const cpu = cpuSeconds(child.pid) - cpu0;
  const lat = await poll.stop();
  if (!r?.ok) { console.log(`  ${balls} balls: failed: ${r?.error}`); return; }
  const size = fs.statSync(r.file).size;
  console.log(`  ${balls} balls: 1000 tickets in ${ms.toFixed(0)} ms wall, ${(cpu * 1000).toFixed(0)} ms wall-server CPU, ${(size / 1024).toFixed(0)} KiB (${(size / 1000).toFixed(0)} B a ticket)`);
  console.log(`    /api/display during the build: ${lat.length} polls  p50 ${pct(lat, 50).toFixed(2)} ms  p99 ${pct(lat, 99).toFixed(2)} ms  max ${Math.max(...lat).toFixed(2)} ms`);
}

async function main() {
  await withWall(async ({ port, data, child }) => {
    console.log('paper tickets (PDF, A4, six a page, DejaVu Sans subset):');
    await pdfRun(port, child, 90);
    await pdfRun(port, child, 75);

    const start = json(await request(port, 'POST', '/api/game-start', {
      kind: 'bingo', balls: 90, autoSec: 2, lobbyMin: 30, hostStart: true, maxLine: 1, maxTwoline: 1, maxHouse: 1,
      freeSingles: 2, freeStrips: 1, showRecent: true, markCalled: true, autoDab: false, autoCall: false, phoneCall: true,
    }));
    if (!start?.ok) { console.log(`bingo did not start: ${start?.error}`); return; }
    const guests = [];
    await pool([...Array(GUESTS).keys()], 32, async (i) => {
      const gid = json(await request(port, 'POST', '/api/guest/join', { name: `Guest ${i}` })).gid;
      await request(port, 'POST', '/api/guest/game', { action: 'join' }, { 'X-Tavro-Guest': gid });
      guests.push(gid);
    });
    await request(port, 'POST', '/api/game-action', { action: 'begin' });
    const st = json(await request(port, 'GET', '/api/state'));
    console.log(`bingo: ${st.game.roster.length} phones joined, ${st.game.roster.reduce((s, p) => s + p.tickets, 0)} cards, calls every 2 s`);

    const cpu0 = cpuSeconds(child.pid);
    const end = Date.now() + RUN_S * 1000;
    const poll = pluginPoll(port);
    const stateLat = [];
    const guestLat = [];
    let errors = 0;
    const booth = (async () => {
      while (Date.now() < end) {
        try { stateLat.push((await request(port, 'GET', '/api/state')).ms); } catch { errors += 1; }
        await sleep(1000);
      }
    })();
    const crowd = guests.map(async (gid, i) => {
      await sleep((i * 7) % 1000);
      while (Date.now() < end) {
        try {
          const r = await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': gid });
          guestLat.push(r.ms);
          const v = json(r)?.game;
          if (v?.cards?.length && Math.random() < 0.2) {
            const c = v.cards[0];
            await request(port, 'POST', '/api/guest/game', { action: 'dab', card: c.id, n: c.rows[0].find((n) => n) }, { 'X-Tavro-Guest': gid });
          }
        } catch { errors += 1; }
        await sleep(1000);
      }
    });
    await Promise.all([booth, ...crowd]);
    const displayLat = await poll.stop();
    const cpu = cpuSeconds(child.pid) - cpu0;
    console.log(latencyLine('/api/display', displayLat, RUN_S));
    console.log(latencyLine('/api/state', stateLat, RUN_S));
    console.log(latencyLine('/api/guest/game', guestLat, RUN_S));
    console.log(`  wall CPU ${cpu.toFixed(2)} s over ${RUN_S} s (${((cpu / RUN_S) * 100).toFixed(0)} % of a core), errors ${errors}`);
    await displayAgainstCeiling(port, data, { concurrency: 16, seconds: 5, title: 'bingo /api/display, closed loop' });
  });
}

main().catch((e) => { console.error(e); process.exit(1); });
