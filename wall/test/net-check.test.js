// "Check this Mac": lines say what this computer checked, and word what it cannot check as advice.
import test from 'node:test';
import assert from 'node:assert/strict';
import { hasDefaultRoute, netCheckLines } from '../server/net-check.js';
import { startTestWall, call } from './helpers.js';

const ROUTE_HEAD = 'Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n';

test('net check: a default route is read from the routing table', () => {
  const cases = [
    ['default route up', `${ROUTE_HEAD}eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n`, true],
    ['only the local network', `${ROUTE_HEAD}eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n`, false],
    ['default route down', `${ROUTE_HEAD}eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n`, false],
    ['no table on this system', undefined, null],
  ];
  for (const [name, text, want] of cases) assert.equal(hasDefaultRoute(text), want, name);
});

test('net check: internet and firewall lines tell a check from advice', () => {
  const base = { mode: 0, port: 8787, servedPort: 8787, listenHost: '', lan: { name: 'wlan0', address: '192.168.1.20' } };
  const cases = [
    [{ route: true }, /^Internet: this computer has a route out \(not tested beyond it\)\. Guests on the venue network do not need it\.$/],
    [{ route: false }, /^Internet: this computer has no route out\. Guests on the venue network do not need it\.$/],
    [{ route: null }, /^Internet: not checked on this computer\. Guests/],
    [{ route: false, mode: 1 }, /^Internet: this computer has no route out\. Online mode needs the internet/],
  ];
  for (const [extra, internet] of cases) {
    const l = netCheckLines({ ...base, ...extra });
    assert.match(l.internet, internet, JSON.stringify(extra));
    // A firewall cannot be tested from this computer: never reported as passed.
    assert.match(l.firewall, /^Firewall: not checked .*allow incoming connections for node on port 8787\.$/);
  }
});

test('net check: the port line says whether phones can reach the port at all', () => {
  const base = { mode: 2, port: 9000, servedPort: 9000, listenHost: '', lan: null, route: null };
  assert.equal(netCheckLines(base).port, 'Port 9000: the wall is listening.');
  assert.equal(netCheckLines({ ...base, servedPort: 8787 }).port, 'Port 9000: the wall listens on 8787 now; restart it to use 9000.');
  assert.match(netCheckLines({ ...base, listenHost: '127.0.0.1' }).port, /this computer only \(127\.0\.0\.1\); phones cannot reach it/);
  assert.equal(netCheckLines(base).wifi, 'No network found. Join the venue Wi-Fi.');
});

test('net check: the endpoint answers the lines for the wall as it runs', async (t) => {
  const w = await startTestWall();
  t.after(() => w.stop());
  const r = await call(w.base, 'GET', `/api/net-check?mode=0&port=${w.port}`);
  assert.equal(r.status, 200);
  // The test wall listens on loopback only.
  assert.match(r.json.port, /this computer only/);
  assert.match(r.json.internet, /^Internet: /);
  assert.match(r.json.firewall, /^Firewall: not checked/);
});
