// "Check this Mac": what this computer can tell about how phones reach the wall. Each line says what was
// checked here; what cannot be checked from this computer (a firewall, the internet beyond the first hop) is
// given as advice, never as a result.
import fs from 'node:fs';

/** Whether /proc/net/route text holds a default route (destination 0.0.0.0, up); null when unreadable. */
export function hasDefaultRoute(routeText) {
  if (typeof routeText !== 'string') return null;
  for (const line of routeText.split('\n').slice(1)) {
    const [, dest, , flags] = line.trim().split(/\s+/);
    if (dest === '00000000' && (Number.parseInt(flags, 16) & 1) === 1) return true;
  }
  return false;
}

/** This computer's default route, where the system shows it (Linux); null elsewhere. */
export function readDefaultRoute() {
  try {
    return hasDefaultRoute(fs.readFileSync('/proc/net/route', 'utf8'));
  } catch {
    return null;
  }
}

const LOOPBACK = /^(127\.|::1$|localhost$)/;

/**
 * The five lines. mode: the network mode asked about; port: the port asked about; servedPort: the port
 * the wall listens on; listenHost: the address it was told to listen on ('' for every address); lan: the
 * network address phones would use ({name, address} or null); route: readDefaultRoute()'s answer.
 */
export function netCheckLines({ mode, port, servedPort, listenHost, lan, route }) {
  const phonesNeedNoInternet = mode !== 1;
  let portLine;
  if (port !== servedPort) portLine = `Port ${port}: the wall listens on ${servedPort} now; restart it to use ${port}.`;
  else if (listenHost && LOOPBACK.test(listenHost)) portLine = `Port ${port}: the wall listens on this computer only (${listenHost}); phones cannot reach it.`;
  else portLine = `Port ${port}: the wall is listening.`;
  const need = phonesNeedNoInternet
    ? 'Guests on the venue network do not need it.'
    : 'Online mode needs the internet, which this wall does not use here.';
  let internet;
  if (route === true) internet = `Internet: this computer has a route out (not tested beyond it). ${need}`;
  else if (route === false) internet = `Internet: this computer has no route out. ${need}`;
  else internet = `Internet: not checked on this computer. ${need}`;
  return {
    wifi: lan ? `Network: ${lan.name} (${lan.address})` : 'No network found. Join the venue Wi-Fi.',
    address: lan ? `Guests open http://${lan.address}:${port}/?v=9` : 'No address yet: join the venue Wi-Fi.',
    port: portLine,
    internet,
    firewall: `Firewall: not checked (only a phone can test it). If phones cannot open the page, allow incoming connections for node on port ${port}.`,
  };
}
