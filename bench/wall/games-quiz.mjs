// Load run of the pub quiz on the local wall server: 300 phones answer each question within two seconds.
//   node bench/wall/games-quiz.mjs [questions=5]
// The wall runs in its own process; this process is the load generator. 300 guests join a quiz of one round;
// for each question the 300 answers arrive spread evenly over two seconds, each phone fetching its view after
// its answer as the guest page does on a change; the booth polls /api/state once a second. Meanwhile the
// plug-in's /api/display is polled every 10 ms (denser than its real 150 ms so the window holds enough
// samples). Prints p50/p99 of /api/display inside the answer windows (goal: p99 ≤ 5 ms), the wall's CPU time,
// then /api/display in a closed loop against a bare node:http server answering the same bytes (the ceiling).
import { request, sleep, pct, pool, displayAgainstCeiling, withWall, latencyLine, cpuSeconds } from './http-load.mjs';

const QUESTIONS = Math.min(20, Math.max(1, Number(process.argv[2]) || 5));
const GUESTS = 300;
const WINDOW_MS = 2000;
const GOAL_P99_MS = 5;
const json = (r) => { try { return JSON.parse(r.text); } catch { return null; } };

async function main() {
  await withWall(async ({ port, data, child }) => {
    const act = (action, body = {}) => request(port, 'POST', '/api/game-action', { action, ...body });
    const plan = { source: 'own', rounds: 1, roundPlan: [{ category: 0, difficulty: '', subject: 'Mixed' }], category: 0, difficulty: '', amount: QUESTIONS };
    await act('quiz-own-sync', plan);
    for (let n = 0; n < QUESTIONS; n += 1) {
      await act('quiz-own-add', { ...plan, round: 0, question: `Question ${n + 1}?`, correct: `Right ${n}`, wrong1: 'Wrong a', wrong2: 'Wrong b', wrong3: 'Wrong c' });
    }
    const start = json(await request(port, 'POST', '/api/game-start', { kind: 'quiz', ...plan, lobbyMin: 10, seconds: 60, revealSec: 15, timers: true, mode: 'singles' }));
    if (!start?.ok) { console.log(`the quiz did not start: ${start?.error}`); return; }
    const guests = [];
    await pool([...Array(GUESTS).keys()], 32, async (i) => {
      const gid = json(await request(port, 'POST', '/api/guest/join', { name: `Guest ${i}` })).gid;
      await request(port, 'POST', '/api/guest/game', { action: 'join' }, { 'X-Tavro-Guest': gid });
      guests.push(gid);
    });
    await act('next'); // lobby → the round's card
    console.log(`quiz: ${guests.length} guests joined, ${QUESTIONS} questions, answers spread over ${WINDOW_MS} ms each`);

    const displayLat = [];
    const answerLat = [];
    const viewLat = [];
    let answered = 0;
    let errors = 0;
    let refusal = ''; // the first answer the wall did not take
    let measuring = false;
    let stop = false;
    const plugin = (async () => {
      while (!stop) {
        try {
          const r = await request(port, 'GET', '/api/display');
          if (measuring) displayLat.push(r.ms);
        } catch { errors += 1; }
        await sleep(10);
      }
    })();
    const booth = (async () => {
      while (!stop) {
        try { await request(port, 'GET', '/api/state'); } catch { errors += 1; }
        await sleep(1000);
      }
    })();

    const cpu0 = cpuSeconds(child.pid);
    const t0 = Date.now();
    for (let q = 0; q < QUESTIONS; q += 1) {
      await act('next'); // the card or the last reveal → the question
      const v = json(await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': guests[0] }));
      const keys = (v?.game?.options ?? []).map((o) => o.key);
      if (v?.game?.step !== 'question' || !keys.length) throw new Error(`no question open (step ${v?.game?.step})`);
      measuring = true;
      const w0 = Date.now();
      await Promise.all(guests.map(async (gid, i) => {
        await sleep((i * WINDOW_MS) / GUESTS - (Date.now() - w0));
        try {
          const r = await request(port, 'POST', '/api/guest/game', { action: 'answer', key: keys[i % keys.length] }, { 'X-Tavro-Guest': gid });
          answerLat.push(r.ms);
          const reply = json(r);
          if (reply?.ok) answered += 1;
          else refusal ||= `${r.status} ${reply?.error ?? r.text.slice(0, 80)}`;
          viewLat.push((await request(port, 'GET', '/api/guest/game', undefined, { 'X-Tavro-Guest': gid })).ms);
        } catch { errors += 1; }
      }));
      measuring = false;
      const st = json(await request(port, 'GET', '/api/state'));
      if (st?.game?.step !== 'reveal') throw new Error(`after every answer the step is ${st?.game?.step}, not reveal (${answered} answers taken; first refusal: ${refusal || 'none'})`);
    }
    const runS = (Date.now() - t0) / 1000;
    const cpu = cpuSeconds(child.pid) - cpu0;
    stop = true;
    await Promise.all([plugin, booth]);
    const f = (x) => x.toFixed(2);
    const p99 = pct(displayLat, 99);
    const windowS = (QUESTIONS * WINDOW_MS) / 1000;
    console.log(`run: ${f(runS)} s, ${answered} answers taken, ${errors} errors; wall CPU ${f(cpu)} s (${f((100 * cpu) / runS)} % of one core)`);
    console.log(`${latencyLine('/api/display', displayLat, windowS)}  (inside the answer windows; goal p99 ≤ ${GOAL_P99_MS} ms: ${p99 <= GOAL_P99_MS ? 'met' : 'MISSED'})`);
    console.log(latencyLine('answer', answerLat, windowS));
    console.log(latencyLine('/api/guest/game', viewLat, windowS));

    await act('next'); // the last reveal → the board: a body of the quiz for the ceiling run
    await displayAgainstCeiling(port, data, { concurrency: 16, seconds: 5, title: 'throughput with the quiz on its board' });
  });
}

main().catch((err) => { console.error(err); process.exit(1); });
