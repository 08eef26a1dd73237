// The cores a load run may use: the CPU set this process was given (taskset, a cgroup's cpuset: both show in
// Cpus_allowed_list), the quietest of them first, and processes started on chosen cores.
import fs from 'node:fs';
import { spawn } from 'node:child_process';

/** "0-3,8,10-11" -> [0, 1, 2, 3, 8, 10, 11]. */
export function parseCpuList(text) {
  const out = [];
  for (const part of text.trim().split(',').filter(Boolean)) {
    const [a, b] = part.split('-').map(Number);
    for (let c = a; c <= (b ?? a); c++) out.push(c);
  }
  return out;
}

/** The CPUs this process may run on (Linux); every CPU the system counts elsewhere. */
export function allowedCpus() {
  try {
    const m = /^Cpus_allowed_list:\s*(\S+)/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
    if (m) return parseCpuList(m[1]);
  } catch { /* not Linux */ }
  return [];
}

function cpuTimes() {
  const out = new Map();
  for (const line of fs.readFileSync('/proc/stat', 'utf8').split('\n')) {
    const m = /^cpu(\d+) (.*)$/.exec(line);
    if (!m) continue;
    const f = m[2].trim().split(/\s+/).map(Number);
    out.set(Number(m[1]), { idle: f[3] + f[4], total: f.reduce((a, b) => a + b, 0) });
  }
  return out;
}

/**
 * n CPUs of the allowed set, the least busy over `sampleMs` first (on a shared machine the others' work stays
 * where it is). Fewer than n allowed: throws. No CPU list (not Linux): [] (nothing is pinned).
 */
export async function pickCpus(n, sampleMs = 1000) {
  const allowed = allowedCpus();
  if (!allowed.length) return [];
  if (allowed.length < n) throw new Error(`${n} cores asked for, ${allowed.length} allowed (${allowed.join(',')})`);
  const a = cpuTimes();
  await new Promise((r) => setTimeout(r, sampleMs));
  const b = cpuTimes();
  const busy = (c) => {
    const x = a.get(c);
    const y = b.get(c);
    if (!x || !y || y.total === x.total) return 0;
    return 1 - (y.idle - x.idle) / (y.total - x.total);
  };
  return allowed.map((c) => [c, busy(c)]).sort((p, q) => p[1] - q[1]).slice(0, n).map(([c]) => c);
}

/** spawn() of node with args, kept to the given CPUs (taskset) when there are any. */
export function spawnOn(cpus, args, opts = {}) {
  if (!cpus?.length) return spawn(process.execPath, args, opts);
  return spawn('taskset', ['-c', cpus.join(','), process.execPath, ...args], opts);
}
