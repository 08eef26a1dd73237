// Load run of the local wall server on loopback: a busy night.
//   node bench/wall/load.mjs [seconds=20]
// 300 guests poll their page state and post now and then, the booth polls /api/state once a second with
// over 1,000 items in its lists, the plug-in polls /api/display every 150 ms. Prints requests per second
// and p50/p99 latency of /api/display during the night, then a closed-loop throughput run of /api/display
// against a bare node:http server answering the same bytes (the ceiling), with the ratio.
import { request, sleep, pool, displayAgainstCeiling, withWall, latencyLine } from './http-load.mjs';

const NIGHT_S = Math.min(120, Math.max(5, Number(process.argv[2]) || 20));
const GUESTS = 300;
const THROUGHPUT_S = 5;
const CONCURRENCY = 16;
async function main() {
  await withWall(async ({ port, data, child }) => {
    // seed: 300 guests, each with 3 posts and 1 request; a third of the posts shown
    const guests = [];
    await pool([...Array(GUESTS).keys()], 32, async (i) => {
      const r = await request(port, 'POST', '/api/guest/join', { name: `Guest ${i}` });
      guests.push(JSON.parse(r.text).gid);
    });
    const postIds = [];
    await pool(guests, 32, async (gid) => {
      for (let k = 0; k < 3; k++) {
        const r = await request(port, 'POST', '/api/guest/post', { text: `Shout ${k} from ${gid.slice(0, 4)}` }, { 'X-Tavro-Guest': gid });
        postIds.push(JSON.parse(r.text).id);
      }
      await request(port, 'POST', '/api/guest/request', { title: `Song ${gid.slice(0, 6)}`, artist: 'Band' }, { 'X-Tavro-Guest': gid });
    });
    await pool(postIds.filter((_, i) => i % 3 === 0), 16, (id) => request(port, 'POST', '/api/show', { id }));
    const st = JSON.parse((await request(port, 'GET', '/api/state')).text);
    const items = st.pending.length + st.requests.length + st.feed.length + st.clients.length;
    console.log(`seeded: ${st.pending.length} waiting, ${st.requests.length} requests, ${st.feed.length} live, ${st.clients.length} guests (${items} items, /api/state ${(JSON.stringify(st).length / 1024).toFixed(0)} KiB)`);

    // the busy night
    const end = Date.now() + NIGHT_S * 1000;
    const displayLat = [];
    const stateLat = [];
    const guestLat = [];
    let posts = 0;
    let errors = 0;
    const plugin = (async () => {
      while (Date.now() < end) {
        try {
          const r = await request(port, 'GET', '/api/display');
          displayLat.push(r.ms);
          await request(port, 'POST', '/api/music-meter', { d3: 0.5, d4: 0.25 });
        } catch { errors += 1; }
        await sleep(150);
      }
    })();
    const booth = (async () => {
      while (Date.now() < end) {
        const t0 = Date.now();
        try {
          const r = await request(port, 'GET', '/api/state');
          stateLat.push(r.ms);
          await request(port, 'GET', '/api/clients');
          await request(port, 'GET', '/api/twitch');
        } catch { errors += 1; }
        await sleep(Math.max(0, 1000 - (Date.now() - t0)));
      }
    })();
    const crowd = guests.map(async (gid, i) => {
      await sleep((i * 10) % 3000);
      while (Date.now() < end) {
        try {
          const r = await request(port, 'GET', '/api/guest/state', undefined, { 'X-Tavro-Guest': gid });
          guestLat.push(r.ms);
          if (Math.random() < 0.1) {
            const p = await request(port, 'POST', '/api/guest/post', { text: `More ${Math.random().toString(36).slice(2, 8)}` }, { 'X-Tavro-Guest': gid });
            if (p.status === 200) posts += 1;
          }
        } catch { errors += 1; }
        await sleep(2500 + Math.random() * 1000);
      }
    });
    await Promise.all([plugin, booth, ...crowd]);
    console.log(`night: ${NIGHT_S} s, ${posts} new posts, ${errors} errors`);
    console.log(latencyLine('/api/display', displayLat, NIGHT_S));
    console.log(latencyLine('/api/state', stateLat, NIGHT_S));
    console.log(latencyLine('/api/guest/state', guestLat, NIGHT_S));

    // throughput of /api/display against a bare server answering the same bytes
    await displayAgainstCeiling(port, data, { concurrency: CONCURRENCY, seconds: THROUGHPUT_S, title: 'throughput' });
  });
}

main().catch((err) => { console.error(err); process.exit(1); });
