// The ceiling for the load run: a bare node:http server answering fixed bytes (argv: port, file with the body).
import http from 'node:http';
import fs from 'node:fs';

const port = Number(process.argv[2]);
const body = fs.readFileSync(process.argv[3]);
const server = http.createServer((req, res) => {
  req.resume();
  res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length, 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff' });
  res.end(body);
});
server.keepAliveTimeout = 5000;
server.listen(port, '127.0.0.1');
