// Loopback stand-ins of the place game's two photo services, answering in their public shapes from pictures
// drawn at start (place-pictures.mjs):
//
//   encyclopedia  GET /w/api.php?action=query&prop=pageimages&titles=T   → the page's lead picture name
//                 GET /w/api.php?action=query&prop=imageinfo&titles=File:N → its address, author and licence
//                 GET /pictures/<n>.png                                    → the picture
//   street        GET /images?bbox=w,s,e,n&fields=…  (Authorization: OAuth <token>) → pictures near the box
//                 centre, one of them a 2:1 panorama; GET /pictures/<n>.png
//
// A fault can be set to exercise the wall's refusals: "error" (500), "timeout" (no answer), "malformed"
// (broken JSON), "notimage" (pictures that are text), "huge" (a picture of 9 MiB, sent without a length).
//
//   node place-standin.mjs --service encyclopedia|street --cert server.pem --key server.key
//        [--host 127.0.0.1] [--port 0] [--token T] [--fault F]
// prints "listening PORT" once it accepts requests; stops on SIGTERM or SIGINT. Tests use createHandler.
import https from 'node:https';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { landscape } from './place-pictures.mjs';

export const STANDIN_TOKEN = 'MLY|4242|tavro-stand-in-token';
export const FAULTS = ['', 'error', 'timeout', 'malformed', 'notimage', 'huge'];
const PICTURES = 12;

function hashOf(text) {
  let h = 2166136261;
  for (const ch of String(text)) h = Math.imul(h ^ ch.codePointAt(0), 16777619) >>> 0;
  return h;
}

function json(res, status, value) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
  res.end(body);
}

/**
 * (req, res) handler of one service. opts: {service: 'encyclopedia'|'street', token, fault}.
 * The handler has setFault(f) and a `requests` count.
 */
export function createHandler({ service = 'encyclopedia', token = STANDIN_TOKEN, fault = '' } = {}) {
  const pictures = [];
  for (let i = 0; i < PICTURES; i += 1) pictures.push(landscape(i + (service === 'street' ? 100 : 0), 640, 400));
  const panorama = landscape(999, 1024, 512);
  const state = { fault, requests: 0, held: [] };

  function picture(res, n) {
    if (state.fault === 'notimage') {
      const body = Buffer.from('<html><body>Not a picture</body></html>');
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': body.length });
      res.end(body);
      return;
    }
    if (state.fault === 'huge') {
      res.writeHead(200, { 'Content-Type': 'image/png' }); // no length: the wall must stop reading by itself
      const block = Buffer.alloc(1024 * 1024, 7);
      pictures[0].copy(block); // a real PNG start, then far too much
      let sent = 0;
      const more = () => {
        while (sent < 9) {
          sent += 1;
          if (!res.write(block)) { res.once('drain', more); return; }
        }
        res.end();
      };
      res.on('error', () => {});
      more();
      return;
    }
    const body = n === 'pano' ? panorama : pictures[Number(n) % PICTURES];
    res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': body.length });
    res.end(body);
  }

  function encyclopedia(req, res, url, base) {
    const q = url.searchParams;
    if (url.pathname !== '/w/api.php' || q.get('action') !== 'query' || q.get('format') !== 'json') {
      json(res, 200, { error: { code: 'badvalue', info: 'Unrecognized request.' } });
      return;
    }
    const title = q.get('titles') ?? '';
    if (q.get('prop') === 'pageimages') {
      const name = `Stand-in_${title.replace(/[^A-Za-z0-9]+/g, '_')}.png`;
      json(res, 200, { batchcomplete: true, query: { pages: [{ pageid: hashOf(title) % 100000, ns: 0, title, pageimage: name }] } });
      return;
    }
    if (q.get('prop') === 'imageinfo') {
      const n = hashOf(title) % PICTURES;
      const author = `Stand-in photographer ${n + 1}`;
      json(res, 200, {
        batchcomplete: true,
        query: {
          pages: [{
            ns: 6, title, imagerepository: 'local',
            imageinfo: [{
              url: `${base}/pictures/${n}.png`, thumburl: `${base}/pictures/${n}.png`, thumbwidth: 640, thumbheight: 400,
              mime: 'image/png', size: pictures[n].length, width: 640, height: 400,
              extmetadata: {
                Artist: { value: `<a href="${base}/wiki/User:Stand-in_${n + 1}" title="User page">${author}</a> &amp; friends`, source: 'commons-desc-page' },
                LicenseShortName: { value: 'CC BY-SA 4.0', source: 'commons-desc-page' },
              },
            }],
          }],
        },
      });
      return;
    }
    json(res, 200, { error: { code: 'badvalue', info: 'Unrecognized value for parameter "prop".' } });
  }

  function street(req, res, url, base) {
    if (url.pathname !== '/images') { json(res, 404, { error: { message: 'Unknown path' } }); return; }
    if (req.headers.authorization !== `OAuth ${token}`) {
      json(res, 401, { error: { message: 'Invalid OAuth access token.', type: 'OAuthException', code: 190 } });
      return;
    }
    const box = (url.searchParams.get('bbox') ?? '').split(',').map(Number);
    if (box.length !== 4 || box.some((x) => !Number.isFinite(x))) { json(res, 400, { error: { message: 'bbox is needed' } }); return; }
    const lon = (box[0] + box[2]) / 2;
    const lat = (box[1] + box[3]) / 2;
    const seed = hashOf(box.join(','));
    const data = [0, 1, 2].map((i) => {
      const pano = i === 2;
      const point = { type: 'Point', coordinates: [lon + (i - 1) * 0.004, lat + (i - 1) * 0.003] };
      return {
        id: String(1e12 + (seed % 1e6) * 10 + i),
        thumb_2048_url: `${base}/pictures/${pano ? 'pano' : (seed + i) % PICTURES}.png`,
        computed_geometry: point, geometry: point, is_pano: pano,
        creator: { username: `standin_walker_${(seed + i) % 50}`, id: String(seed % 1e6) },
      };
    });
    json(res, 200, { data });
  }

  const handler = (req, res) => {
    state.requests += 1;
    const url = new URL(req.url, 'http://stand-in');
    const base = `${req.socket.encrypted ? 'https' : 'http'}://${req.headers.host}`;
    if (req.method !== 'GET') { json(res, 405, { error: 'GET only' }); return; }
    const pic = /^\/pictures\/(\d+|pano)\.png$/.exec(url.pathname);
    if (state.fault === 'timeout') { state.held.push(res); return; } // never answers
    if (pic) { picture(res, pic[1]); return; }
    if (state.fault === 'error') { json(res, 500, { error: 'The stand-in is set to fail.' }); return; }
    if (state.fault === 'malformed') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end('{"query": {"pages": [ {"title": "Unfinished');
      return;
    }
    if (service === 'street') street(req, res, url, base);
    else encyclopedia(req, res, url, base);
  };
  handler.setFault = (f) => {
    state.fault = FAULTS.includes(f) ? f : '';
    for (const r of state.held.splice(0)) r.destroy();
  };
  handler.requests = () => state.requests;
  handler.close = () => { for (const r of state.held.splice(0)) r.destroy(); };
  return handler;
}

function parseArgs(argv) {
  const o = { host: '127.0.0.1', port: 0, service: 'encyclopedia', token: STANDIN_TOKEN, fault: '' };
  for (let i = 0; i < argv.length; i += 2) {
    const [k, v] = [argv[i], argv[i + 1]];
    if (v === undefined) throw new Error(`missing value for ${k}`);
    if (k === '--cert') o.cert = v;
    else if (k === '--key') o.key = v;
    else if (k === '--host') o.host = v;
    else if (k === '--port') o.port = Number(v);
    else if (k === '--service') o.service = v;
    else if (k === '--token') o.token = v;
    else if (k === '--fault') o.fault = v;
    else throw new Error(`unknown option ${k}`);
  }
  if (!o.cert || !o.key || !['encyclopedia', 'street'].includes(o.service)) throw new Error('--service, --cert and --key are needed');
  return o;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const o = parseArgs(process.argv.slice(2));
  const handler = createHandler(o);
  const server = https.createServer({ cert: readFileSync(o.cert), key: readFileSync(o.key) }, handler);
  server.listen(o.port, o.host, () => process.stdout.write(`listening ${server.address().port}\n`));
  const stop = () => { handler.close(); server.close(() => process.exit(0)); };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}
