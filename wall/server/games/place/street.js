// The street-imagery service (its graph interface): pictures taken near a point, each with its own position,
// a panorama flag and its author. The access token travels in the Authorization header only, never in an
// address, so no address the wall logs or builds holds it.
import { cleanLine } from '../../text.js';
import { getJson, ServiceError } from './fetch.js';
import { readPoint } from './geo.js';

export const DEFAULT_STREET = 'https://graph.mapillary.com';
export const STREET_LICENCE = 'CC BY-SA 4.0';
const BOX_DEG = 0.02; // the search square around a place: about 2 km each way

/**
 * Pictures near (lat, lon): [{id, url, lat, lon, pano, author}], only entries that are whole.
 * A refused token is a ServiceError of kind "token".
 */
export async function imagesNear(base, token, lat, lon, opts = {}) {
  const u = new URL(`${String(base).replace(/\/+$/, '')}/images`);
  u.searchParams.set('fields', 'id,thumb_2048_url,computed_geometry,geometry,is_pano,creator');
  u.searchParams.set('bbox', [lon - BOX_DEG, lat - BOX_DEG, lon + BOX_DEG, lat + BOX_DEG].map((x) => x.toFixed(5)).join(','));
  u.searchParams.set('limit', '20');
  let answer;
  try {
    answer = await getJson(u.toString(), { ...opts, headers: { Authorization: `OAuth ${token}` } });
  } catch (e) {
    if (e instanceof ServiceError && e.kind === 'token') {
      throw new ServiceError('token', 'The street photo service refused the access token. Save a new one on Setup.', e.status);
    }
    throw e;
  }
  if (!Array.isArray(answer.data)) throw new ServiceError('garbage', 'The street photo service sent an answer the wall cannot read.');
  const out = [];
  for (const d of answer.data.slice(0, 100)) {
    if (!d || typeof d !== 'object' || typeof d.thumb_2048_url !== 'string') continue;
    const geo = d.computed_geometry?.coordinates ?? d.geometry?.coordinates;
    const pt = Array.isArray(geo) ? readPoint(geo[1], geo[0]) : null;
    if (!pt) continue;
    out.push({
      id: cleanLine(String(d.id ?? ''), 40), url: d.thumb_2048_url, lat: pt.lat, lon: pt.lon, pano: d.is_pano === true,
      author: cleanLine(typeof d.creator?.username === 'string' ? d.creator.username : '', 40) || 'Unknown author',
    });
  }
  return out;
}
