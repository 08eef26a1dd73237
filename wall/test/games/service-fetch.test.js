// The bounded GET both outside-service clients use (content/fetch.js): what it reads, where it stops, and the
// https trust it takes from TAVRO_SERVICE_CA (a stand-in signed by a CA made for the test).
import test from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import https from 'node:https';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fetchOnce, FetchError } from '../../server/games/content/fetch.js';

async function serve(server, handler) {
  server.on('request', handler);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { port: server.address().port, close: () => { server.closeAllConnections?.(); return new Promise((r) => server.close(r)); } };
}

test('service fetch: bodies of 2xx only, redirects named, byte cap, time-out, offline', async (t) => {
  const s = await serve(http.createServer(), (req, res) => {
    if (req.url === '/ok') { res.writeHead(200, { 'Content-Type': 'application/json' }); res.end('{"a":1}'); }
    else if (req.url === '/missing') { res.writeHead(404); res.end('x'.repeat(4096)); }
    else if (req.url === '/moved') { res.writeHead(302, { Location: '/ok' }); res.end(); }
    else if (req.url === '/declared') { res.writeHead(200, { 'Content-Length': '5000' }); res.write('{'); }
    else if (req.url === '/streamed') { res.writeHead(200); res.write('x'.repeat(600)); res.write('x'.repeat(600)); }
    // '/silent' never answers
  });
  t.after(() => s.close());
  const at = (p) => `http://127.0.0.1:${s.port}${p}`;
  // a time-out only the silent address meets, however loaded the machine
  const opts = { maxBytes: 1024, timeoutMs: 60_000 };
  const okr = await fetchOnce(at('/ok'), opts);
  assert.deepEqual([okr.status, okr.type, okr.body.toString(), okr.location], [200, 'application/json', '{"a":1}', undefined]);
  const miss = await fetchOnce(at('/missing'), opts);
  assert.deepEqual([miss.status, miss.body.length], [404, 0], 'an error page is not read, however long');
  assert.equal((await fetchOnce(at('/moved'), opts)).location, '/ok');
  for (const [p, kind] of [['/declared', 'huge'], ['/streamed', 'huge'], ['/silent', 'timeout']]) {
    await assert.rejects(fetchOnce(at(p), kind === 'timeout' ? { ...opts, timeoutMs: 300 } : opts), (e) => e instanceof FetchError && e.kind === kind, p);
  }
  const closed = (await serve(http.createServer(), () => {}));
  await closed.close();
  await assert.rejects(fetchOnce(`http://127.0.0.1:${closed.port}/`, opts), (e) => e.kind === 'offline');
});

test('service fetch: an https stand-in is trusted only through TAVRO_SERVICE_CA', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-ca-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const f = (n) => path.join(dir, n);
  const ssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  ssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Test CA', '-keyout', f('ca.key'), '-out', f('ca.pem'),
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign');
  ssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', f('srv.key'), '-out', f('srv.csr'));
  fs.writeFileSync(f('ext'), 'subjectAltName=IP:127.0.0.1\n');
  ssl('x509', '-req', '-in', f('srv.csr'), '-CA', f('ca.pem'), '-CAkey', f('ca.key'), '-CAcreateserial', '-days', '2', '-extfile', f('ext'), '-out', f('srv.pem'));
  const s = await serve(https.createServer({ key: fs.readFileSync(f('srv.key')), cert: fs.readFileSync(f('srv.pem')) }), (req, res) => res.end('{}'));
  t.after(() => s.close());
  const before = process.env.TAVRO_SERVICE_CA;
  t.after(() => { if (before === undefined) delete process.env.TAVRO_SERVICE_CA; else process.env.TAVRO_SERVICE_CA = before; });
  const url = `https://127.0.0.1:${s.port}/`;
  const opts = { maxBytes: 1024, timeoutMs: 60_000 };
  delete process.env.TAVRO_SERVICE_CA;
  await assert.rejects(fetchOnce(url, opts), (e) => e.kind === 'offline', 'an unknown CA is refused');
  process.env.TAVRO_SERVICE_CA = f('ca.pem');
  assert.equal((await fetchOnce(url, opts)).body.toString(), '{}');
});
