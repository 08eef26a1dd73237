// A small https file server on loopback for the stand-ins of the outside
// services (the Node.js release mirror and the update service) and for the
// installers' tests.
//
//   node serve.mjs --root DIR --cert server.pem --key server.key
//                  [--host 127.0.0.1] [--port 0] [--status /path=500 ...]
//
// Serves GET and HEAD of the files below DIR. --status answers one path with
// a fixed status instead. Prints "listening PORT" once it accepts requests
// and stops on SIGTERM or SIGINT.
import { createReadStream, promises as fsp, readFileSync } from 'node:fs';
import https from 'node:https';
import path from 'node:path';

function parseArgs(argv) {
  const opts = { host: '127.0.0.1', port: 0, status: new Map() };
  for (let i = 0; i < argv.length; i += 1) {
    const key = argv[i];
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`missing value for ${key}`);
    i += 1;
    if (key === '--root') opts.root = path.resolve(value);
    else if (key === '--cert') opts.cert = value;
    else if (key === '--key') opts.key = value;
    else if (key === '--host') opts.host = value;
    else if (key === '--port') opts.port = Number(value);
    else if (key === '--status') {
      const at = value.lastIndexOf('=');
      opts.status.set(value.slice(0, at), Number(value.slice(at + 1)));
    } else throw new Error(`unknown option ${key}`);
  }
  if (!opts.root || !opts.cert || !opts.key) throw new Error('--root, --cert and --key are needed');
  return opts;
}

const opts = parseArgs(process.argv.slice(2));

function send(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

async function handle(req, res) {
  const url = new URL(req.url, 'https://stand-in');
  let pathname;
  try {
    pathname = decodeURIComponent(url.pathname);
  } catch {
    send(res, 400, 'bad path\n');
    return;
  }
  if (opts.status.has(pathname)) {
    const status = opts.status.get(pathname);
    send(res, status, `status ${status}\n`);
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    send(res, 405, 'method not allowed\n');
    return;
  }
  const file = path.resolve(opts.root, `.${pathname}`);
  if (file !== opts.root && !file.startsWith(opts.root + path.sep)) {
    send(res, 404, 'not found\n');
    return;
  }
  let stat;
  try {
    stat = await fsp.stat(file);
  } catch {
    stat = null;
  }
  if (!stat || !stat.isFile()) {
    send(res, 404, 'not found\n');
    return;
  }
  const type = file.endsWith('.json') ? 'application/json'
    : file.endsWith('.txt') ? 'text/plain'
      : 'application/octet-stream';
  res.writeHead(200, { 'Content-Type': type, 'Content-Length': stat.size });
  if (req.method === 'HEAD') {
    res.end();
    return;
  }
  createReadStream(file).on('error', () => res.destroy()).pipe(res);
}

const server = https.createServer(
  { cert: readFileSync(opts.cert), key: readFileSync(opts.key) },
  (req, res) => {
    handle(req, res).catch(() => {
      if (!res.headersSent) send(res, 500, 'error\n');
      else res.destroy();
    });
  },
);
server.listen(opts.port, opts.host, () => {
  process.stdout.write(`listening ${server.address().port}\n`);
});
const stop = () => server.close(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
