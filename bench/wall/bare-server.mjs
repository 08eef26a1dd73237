// The ceiling for the load runs: a bare node:http server that reads each request's body and answers fixed bytes.
//   node bare-server.mjs <port> <body file>          every request gets the file's bytes
//   node bare-server.mjs <port> <paths.json>          {"GET /api/state": file, "POST *": file, "*": file}: each
//                                                    method and path gets the bytes the wall gave it (same sizes)
import http from 'node:http';
import fs from 'node:fs';

const port = Number(process.argv[2]);
const file = process.argv[3];
const bodies = new Map();
if (file.endsWith('.json') && /^\s*\{\s*"(GET|POST|\*)/.test(fs.readFileSync(file, 'utf8').slice(0, 64))) {
  for (const [k, f] of Object.entries(JSON.parse(fs.readFileSync(file, 'utf8')))) bodies.set(k, fs.readFileSync(f));
} else {
  bodies.set('*', fs.readFileSync(file));
}
const fallback = bodies.get('*') ?? Buffer.from('{"ok":true}');

const server = http.createServer((req, res) => {
  const p = req.url.split('?')[0];
  const body = bodies.get(`${req.method} ${p}`) ?? bodies.get(`${req.method} *`) ?? fallback;
  req.on('data', () => {});
  req.on('end', () => {
    res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length, 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff' });
    res.end(body);
  });
});
server.keepAliveTimeout = 5000;
server.listen(port, '127.0.0.1');
