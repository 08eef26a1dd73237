// Distances on the globe for the place game.
export const EARTH_KM = 6371.0088; // mean radius
export const NO_PIN_KM = 20000; // a missing pin: about half the way round, what the TV shows as "No pin"

const rad = (d) => (d * Math.PI) / 180;

/** Great-circle distance in km between two points in degrees (haversine; any longitudes, ±180 included). */
export function distanceKm(lat1, lon1, lat2, lon2) {
  const dLat = rad(lat2 - lat1);
  const dLon = rad(lon2 - lon1);
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(rad(lat1)) * Math.cos(rad(lat2)) * Math.sin(dLon / 2) ** 2;
  return 2 * EARTH_KM * Math.asin(Math.min(1, Math.sqrt(a)));
}

/** Longitude brought into -180..180. */
export function wrapLon(lon) {
  let x = ((lon + 180) % 360 + 360) % 360 - 180;
  if (x === -180 && lon > 0) x = 180;
  return x;
}

/** A point {lat, lon} from a body's numbers, or null when they are not a point on the globe. */
export function readPoint(lat, lon) {
  const a = typeof lat === 'string' && lat.trim() !== '' ? Number(lat) : lat;
  const o = typeof lon === 'string' && lon.trim() !== '' ? Number(lon) : lon;
  if (typeof a !== 'number' || typeof o !== 'number' || !Number.isFinite(a) || !Number.isFinite(o)) return null;
  if (a < -90 || a > 90 || Math.abs(o) > 720) return null;
  return { lat: Math.round(a * 1e5) / 1e5, lon: Math.round(wrapLon(o) * 1e5) / 1e5 };
}
