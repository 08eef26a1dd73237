// The place game's photo desk: builds the photos before a game (famous places from the encyclopedia, or
// street photos once the DJ saved an access token), swaps one on request, keeps the access token, and finds a
// stand-in photo when a game's photo went missing from disk. Everything it shows the booth is `placeBuild`.
//
// Files: <data>/uploads/geo-<random>[-pano].<jpg|png|webp> (names made here, never from a service's titles; a
// swapped photo gets a new name, so a file is never rewritten while the TV or the booth shows it),
// <data>/place-photos.json (the built set), <data>/place-token (the access token, owner-only).
import crypto from 'node:crypto';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import { writeFileAtomic } from '../../persist.js';
import { sniffImage, withinBounds } from '../../images.js';
import { cleanLine } from '../../text.js';
import { PLACES } from './places.js';
import { get, IMAGE_MAX, ServiceError } from './fetch.js';
import { pageImage, fileInfo, DEFAULT_ENCYCLOPEDIA } from './encyclopedia.js';
import { imagesNear, DEFAULT_STREET, STREET_LICENCE } from './street.js';
import { readPoint } from './geo.js';

export const MAX_PLACES = 10;
export const PHOTO_NAME = /^geo-[0-9a-f]{16}(-pano)?\.(jpg|png|webp)$/;
const TOKEN_RE = /^[\x21-\x7e]{8,512}$/; // printable ASCII without blanks: nothing that could break a header
const EXTRA_TRIES = 6; // candidates tried beyond the count asked for, when some have no usable photo

export const BUSY_TEXT = 'Wait until the photos finish.';
export const LIVE_TEXT = 'A game is on. End it before you build or refresh.';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** Candidates in an order that mixes the continents: a random place of each continent in turn. */
export function spreadOrder(list, pick = (n) => crypto.randomInt(0, n)) {
  const groups = new Map();
  for (const p of list) {
    if (!groups.has(p.area)) groups.set(p.area, []);
    groups.get(p.area).push(p);
  }
  const pools = [...groups.values()].map((g) => g.slice());
  const areas = pools.map((_, i) => i);
  for (let i = areas.length - 1; i > 0; i -= 1) { const j = pick(i + 1); [areas[i], areas[j]] = [areas[j], areas[i]]; }
  const out = [];
  while (out.length < list.length) {
    for (const a of areas) {
      const pool = pools[a];
      if (pool.length) out.push(pool.splice(pick(pool.length), 1)[0]);
    }
  }
  return out;
}

/**
 * opts: {dataDir, log, encyclopedia, street (addresses; else TAVRO_PLACE_ENCYCLOPEDIA / TAVRO_PLACE_STREET,
 * else the public services), timeoutMs, places (the list), pick(n) (a random index below n: which of the street
 * photos found near a place is taken; crypto by default)}.
 */
export function createPhotoDesk(opts = {}) {
  const dataDir = opts.dataDir ?? '';
  const log = opts.log ?? (() => {});
  const list = opts.places ?? PLACES;
  const uploads = path.join(dataDir, 'uploads');
  const setFile = path.join(dataDir, 'place-photos.json');
  const tokenFile = path.join(dataDir, 'place-token');
  const encyclopedia = () => opts.encyclopedia || process.env.TAVRO_PLACE_ENCYCLOPEDIA || DEFAULT_ENCYCLOPEDIA;
  const street = () => opts.street || process.env.TAVRO_PLACE_STREET || DEFAULT_STREET;
  const net = { timeoutMs: opts.timeoutMs };
  const pickOf = opts.pick ?? ((n) => crypto.randomInt(0, n));

  let places = loadSet(); // [{file, credit, lat, lon, name, pano}]
  let want = places.length;
  let status = places.length ? 'ready' : '';
  let error = '';
  let progress = places.length;
  let draft = null; // the list being built (shown while building)
  let job = Promise.resolve();
  let busy = false;
  const spares = new Map(); // missing file → {state: 'fetching'|'done'|'failed', place}

  function loadSet() {
    try {
      const v = JSON.parse(fs.readFileSync(setFile, 'utf8'));
      return Array.isArray(v?.places) ? v.places.filter(wholePlace) : [];
    } catch {
      return [];
    }
  }

  async function saveSet() {
    await writeFileAtomic(setFile, `${JSON.stringify({ v: 1, places })}\n`);
  }

  const photoPath = (file) => path.join(uploads, file);

  function readToken() {
    try {
      const t = fs.readFileSync(tokenFile, 'utf8').trim();
      return TOKEN_RE.test(t) ? t : '';
    } catch {
      return '';
    }
  }

  async function store(body, ext, pano) {
    await fsp.mkdir(uploads, { recursive: true });
    const file = `geo-${crypto.randomBytes(8).toString('hex')}${pano ? '-pano' : ''}.${ext}`;
    await writeFileAtomic(photoPath(file), body);
    return file;
  }

  async function download(url, pano) {
    const r = await get(url, { maxBytes: IMAGE_MAX, timeoutMs: net.timeoutMs });
    if (r.status < 200 || r.status > 299) throw new ServiceError('status', `The photo service answered with an error (${r.status}).`, r.status);
    const info = sniffImage(r.body);
    if (!info || r.body.length < 32) throw new ServiceError('notimage', 'The photo service sent a file that is not a photo.');
    if (!withinBounds(info)) throw new ServiceError('huge', 'The photo service sent a picture that is too large.');
    return store(r.body, info.ext, pano);
  }

  /** One photo for a candidate place, or null when the service has none for it. */
  async function fetchOne(place, token) {
    if (token) {
      const found = await imagesNear(street(), token, place.lat, place.lon, net);
      if (!found.length) return null;
      const pick = found[pickOf(found.length)];
      const file = await download(pick.url, pick.pano);
      return { file, credit: cleanLine(`${pick.author} · ${STREET_LICENCE}`, 100), lat: pick.lat, lon: pick.lon, name: cleanLine(`Near ${place.name}`, 80), pano: pick.pano };
    }
    const api = encyclopedia();
    const image = await pageImage(api, place.page, net);
    if (!image) return null;
    const info = await fileInfo(api, image, net);
    if (!info) return null;
    const file = await download(info.url, false);
    return { file, credit: cleanLine(`${info.author} · ${info.licence}`, 100), lat: place.lat, lon: place.lon, name: place.name, pano: false };
  }

  /** Photos for up to `n` candidates not in `skip` (names). Fatal service failures throw. */
  async function gather(n, skip, onOne) {
    const token = readToken();
    const got = [];
    let lastSkip = null;
    let tries = 0;
    for (const place of spreadOrder(list)) {
      if (got.length >= n || tries >= n + EXTRA_TRIES) break;
      if (skip.has(place.name) || skip.has(`Near ${place.name}`)) continue;
      tries += 1;
      try {
        const p = await fetchOne(place, token);
        if (p) { got.push(p); onOne?.(p); }
      } catch (e) {
        if (!(e instanceof ServiceError)) throw e;
        if (!['notimage', 'huge'].includes(e.kind) && !(e.kind === 'status' && e.status === 404)) throw e;
        lastSkip = e;
      }
    }
    if (got.length < n) {
      await removeFiles(got);
      throw lastSkip ?? new ServiceError('status', 'The photo service had too few photos. Try again.');
    }
    return got;
  }

  async function removeFiles(set) {
    for (const p of set) await fsp.rm(photoPath(p.file), { force: true }).catch(() => {});
  }

  function run(work) {
    busy = true;
    job = job.then(work).catch((e) => {
      if (e instanceof ServiceError) error = e.message;
      else { error = 'The photos could not be saved on this Mac.'; log(`place: ${e.message}`); }
    }).finally(() => {
      busy = false;
      draft = null;
      status = places.length ? 'ready' : 'failed';
      progress = places.length;
    });
  }

  return {
    /** `game.placeBuild` for the booth. */
    view() {
      const shown = draft ?? places;
      return { status, error, places: shown.map((p) => ({ photo: photoPath(p.file), credit: p.credit })), want, progress };
    },

    build(count, live) {
      if (live) return { error: LIVE_TEXT };
      if (busy) return { error: BUSY_TEXT };
      const n = Math.min(MAX_PLACES, Math.max(1, Math.round(Number(count)) || 1));
      status = 'building';
      error = '';
      want = n;
      progress = 0;
      draft = [];
      run(async () => {
        const got = await gather(n, new Set(), (p) => { draft.push(p); progress = draft.length; });
        const old = places;
        places = got;
        await saveSet();
        await removeFiles(old);
        log(`place: ${got.length} photos built`);
      });
      return { ok: true };
    },

    refresh(index, live) {
      if (live) return { error: LIVE_TEXT };
      if (busy) return { error: BUSY_TEXT };
      const i = Number(index);
      if (!Number.isInteger(i) || i < 0 || i >= places.length) return { error: 'There is no photo with that number.' };
      status = 'refreshing';
      error = '';
      run(async () => {
        const [p] = await gather(1, new Set(places.map((x) => x.name)));
        const old = places[i];
        places = places.map((x, k) => (k === i ? p : x));
        await saveSet();
        await removeFiles([old]);
      });
      return { ok: true };
    },

    /** The start's checks: '' when `rounds` photos are ready, else the booth's refusal text. */
    startRefusal(rounds) {
      if (busy) return BUSY_TEXT;
      if (!places.length) return 'Build the photos first. Open Build, check them, then start.';
      if (status !== 'ready' || places.length < rounds) {
        return `Build has ${places.length} ${places.length === 1 ? 'photo' : 'photos'}. Build again for ${rounds}, or lower Places.`;
      }
      return '';
    },

    /** Copies of the first n built places for a game. */
    take(n) {
      return places.slice(0, n).map((p) => ({ ...p }));
    },

    onDisk(file) {
      return PHOTO_NAME.test(file) && fs.existsSync(photoPath(file));
    },

    photoPath,

    /** A new photo for a game's photo that went missing: starts the search once, answers the place when found. */
    spare(file, skipNames) {
      const s = spares.get(file);
      if (s) return s.state === 'done' ? s.place : null;
      const entry = { state: 'fetching', place: null };
      spares.set(file, entry);
      gather(1, new Set(skipNames)).then(([p]) => { entry.state = 'done'; entry.place = p; })
        .catch(() => { entry.state = 'failed'; setTimeout(() => spares.delete(file), 10_000).unref?.(); });
      return null;
    },

    tokenRead() {
      const token = readToken();
      return { ok: true, token, saved: token !== '', error: '' };
    },

    async tokenSave(value) {
      const token = typeof value === 'string' ? value.trim() : '';
      if (token && !TOKEN_RE.test(token)) return { ok: false, error: 'That does not look like an access token.', saved: readToken() !== '', token: '' };
      try {
        if (token) {
          await fsp.mkdir(dataDir, { recursive: true });
          await writeFileAtomic(tokenFile, `${token}\n`, 0o600);
          await fsp.chmod(tokenFile, 0o600);
        } else {
          await fsp.rm(tokenFile, { force: true });
        }
      } catch {
        return { ok: false, error: 'Could not save the token.', saved: false, token: '' };
      }
      return { ok: true, token, saved: token !== '', error: '' };
    },

    /** Resolves once the current build or refresh is over (tests). */
    idle() {
      return job;
    },
  };
}

function wholePlace(p) {
  return isObject(p) && typeof p.file === 'string' && PHOTO_NAME.test(p.file) && typeof p.credit === 'string'
    && typeof p.name === 'string' && readPoint(p.lat, p.lon) !== null;
}
