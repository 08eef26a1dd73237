// A data folder with place photos already built (real PNG files and the saved set), for games that start a
// place game without the photo services.
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { landscape } from '../../../scripts/services/place-pictures.mjs';

/** Places at known spots: Paris, Sydney, Fiji near the 180th meridian, Quito on the equator. */
export const TEST_PLACES = [
  { name: 'Eiffel Tower, Paris', lat: 48.8584, lon: 2.2945 },
  { name: 'Sydney Opera House', lat: -33.8568, lon: 151.2153 },
  { name: 'Taveuni, Fiji', lat: -16.8, lon: 179.9 },
  { name: 'Quito', lat: -0.18, lon: -78.47 },
];

/**
 * A new temp data folder holding `places` (default TEST_PLACES) as a built set; the last one as a panorama
 * when `pano`. Returns {dir, files}.
 */
export function placeDataDir({ places = TEST_PLACES, pano = false } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavro-place-'));
  process.once('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
  fs.mkdirSync(path.join(dir, 'uploads'));
  const set = places.map((p, i) => {
    const wide = pano && i === places.length - 1;
    const file = `geo-${crypto.randomBytes(8).toString('hex')}${wide ? '-pano' : ''}.png`;
    fs.writeFileSync(path.join(dir, 'uploads', file), landscape(i, wide ? 256 : 160, 128));
    return { file, credit: `Photographer ${i + 1} · CC BY-SA 4.0`, lat: p.lat, lon: p.lon, name: p.name, pano: wide };
  });
  fs.writeFileSync(path.join(dir, 'place-photos.json'), JSON.stringify({ v: 1, places: set }));
  return { dir, files: set.map((p) => p.file) };
}
