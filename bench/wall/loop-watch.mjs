// Loaded into a server under test (node --import loop-watch.mjs ...): how long its event loop was held up and
// its collector's pauses since SIGUSR2 (the start of the measured run; the start of the process until then),
// written as JSON to $TAVRO_BENCH_LOOP_FILE when it gets SIGTERM (then it exits). Both servers of a side-by-side
// run load it, so its own small cost is the same on both sides.
import fs from 'node:fs';
import { monitorEventLoopDelay, PerformanceObserver } from 'node:perf_hooks';

const file = process.env.TAVRO_BENCH_LOOP_FILE;
if (file) {
  const delay = monitorEventLoopDelay({ resolution: 2 });
  delay.enable();
  const pauses = [];
  new PerformanceObserver((list) => { for (const e of list.getEntries()) pauses.push(e.duration); }).observe({ entryTypes: ['gc'] });
  process.on('SIGUSR2', () => {
    delay.reset();
    pauses.length = 0;
  });
  process.prependListener('SIGTERM', () => {
    const ms = (ns) => ns / 1e6;
    fs.writeFileSync(file, JSON.stringify({
      p50: ms(delay.percentile(50)), p99: ms(delay.percentile(99)), max: ms(delay.max),
      gc: pauses.length, gcMs: pauses.reduce((a, b) => a + b, 0), gcOver2: pauses.filter((d) => d > 2).length,
      gcMax: pauses.length ? Math.max(...pauses) : 0,
    }));
    process.exit(0);
  });
}
