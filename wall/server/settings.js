// The wall's settings: defaults, ranges, and the checks a settings post goes through.
import { cleanLine, cleanColor } from './text.js';

export const THEMES = ['club', 'wedding', 'event', 'lounge', 'garden', 'neon'];
export const LANGS = ['en', 'cy', 'fr', 'es', 'de', 'it', 'pl', 'pt', 'ro', 'ar'];

// Defaults match the booth's yes/no store: 16 switches start on, the rest off.
const BOOLS = {
  autoApprove: false, repeatMessages: true, allowMessages: true, gameChat: false, allowRequests: true,
  allowPhotos: false, typedRequests: true, reqMusic: true, reqVideo: true, reqKaraoke: true, reqStyles: true,
  reqDecades: true, reqArt: true, allowAllEmojis: false, allowMultipleEmojis: false, allowUnlimitedVoting: false,
  allowGuestColors: false, allowReactions: true, allowWordFx: false, allowTipFx: false, allowVenueFx: false,
  allowBackgroundFx: false, allowHotFx: true, showTipsOnWall: false, twitchSafeCheck: false, editLayout: false,
  beat: true, showQr: true, heroTimer: true, heroZoom: true, photoFocus: true, showReactCard: false,
  showTippersCard: false, qrCaptionHidden: false,
};

const NUMBERS = {
  hotNeed: { def: 8, min: 3, max: 30, int: true },
  hotWindowSec: { def: 60, min: 10, max: 180, int: true },
  duration: { def: 7, min: 3, max: 60 },
  tvTextScale: { def: 100, min: 25, max: 400, int: true },
  opacity: { def: 1, min: 0.2, max: 1 },
  qrIndex: { def: 0, min: 0, max: 7, int: true },
  netMode: { def: 0, min: 0, max: 2, int: true },
  netPort: { def: 8787, min: 1, max: 65535, int: true },
};

const TEXTS = {
  theme: { def: 'club', max: 20 },
  lang: { def: 'en', max: 5 },
  mediaDir: { def: '', max: 1024 },
  brandUrl: { def: '', max: 300 },
  qrA: { def: '', max: 60 },
  qrB: { def: '', max: 60 },
};

const ALIASES = { textScale: 'tvTextScale', hideQrCaption: 'qrCaptionHidden' };

export const COLOR_KEYS = ['shoutout', 'request', 'photo', 'venue'];
const DEFAULT_COLORS = { shoutout: [255, 122, 24], request: [168, 85, 247], photo: [244, 114, 182], venue: [255, 75, 31] };

/** Keys a TV profile keeps (the look of the TV, not the guests' permissions). */
export const PROFILE_KEYS = ['theme', 'tvTextScale', 'duration', 'hotNeed', 'hotWindowSec', 'opacity', 'colors',
  'showQr', 'qrCaptionHidden', 'qrIndex', 'qrA', 'qrB', 'heroTimer', 'heroZoom', 'photoFocus', 'beat',
  'showReactCard', 'showTippersCard', 'allowWordFx', 'allowTipFx', 'allowVenueFx', 'allowHotFx', 'allowBackgroundFx'];

export function defaultSettings() {
  const s = { ...BOOLS };
  for (const [k, d] of Object.entries(NUMBERS)) s[k] = d.def;
  for (const [k, d] of Object.entries(TEXTS)) s[k] = d.def;
  s.tipLinks = ['', '', ''];
  s.colors = structuredClone(DEFAULT_COLORS);
  return s;
}

/** Saved settings over the defaults, each value checked again. */
export function loadSettings(saved) {
  const s = defaultSettings();
  if (saved && typeof saved === 'object') {
    const { changes } = checkSettings(saved, { lenient: true });
    Object.assign(s, changes);
  }
  return s;
}

/**
 * Check a settings post. Returns {changes} or {error}. Unknown keys are ignored; a known key with a wrong
 * type is an error (unless lenient, used when reading saved files).
 */
export function checkSettings(body, { lenient = false } = {}) {
  const changes = {};
  const bad = (k) => ({ error: `Setting ${k} has the wrong type.` });
  for (const [rawKey, v] of Object.entries(body)) {
    // own names only: a key such as "constructor" or "__proto__" is no setting
    const k = Object.hasOwn(ALIASES, rawKey) ? ALIASES[rawKey] : rawKey;
    if (Object.hasOwn(BOOLS, k)) {
      if (typeof v === 'boolean') changes[k] = v;
      else if (v === 0 || v === 1) changes[k] = v === 1;
      else if (!lenient) return bad(rawKey);
    } else if (Object.hasOwn(NUMBERS, k)) {
      const d = NUMBERS[k];
      let n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
      if (typeof n !== 'number' || !Number.isFinite(n)) { if (!lenient) return bad(rawKey); continue; }
      if (k === 'opacity' && n > 1) n /= 100;
      if (d.int) n = Math.trunc(n);
      changes[k] = Math.min(d.max, Math.max(d.min, n));
    } else if (Object.hasOwn(TEXTS, k)) {
      if (typeof v !== 'string') { if (!lenient) return bad(rawKey); continue; }
      let t = cleanLine(v, TEXTS[k].max);
      if (k === 'theme') t = THEMES.includes(t.toLowerCase()) ? t.toLowerCase() : 'club';
      if (k === 'lang') { t = t.toLowerCase(); if (!LANGS.includes(t)) continue; } // an unknown code keeps the language
      changes[k] = t;
    } else if (k === 'tipLinks') {
      if (!Array.isArray(v) || v.length > 3 || v.some((x) => typeof x !== 'string')) { if (!lenient) return bad(rawKey); continue; }
      changes.tipLinks = [0, 1, 2].map((i) => cleanLine(v[i] ?? '', 300));
    } else if (k === 'colors') {
      const c = checkColors(v);
      if (!c) { if (!lenient) return bad(rawKey); continue; }
      changes.colors = c;
    }
  }
  return { changes };
}

function checkColors(v) {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  const out = {};
  for (const [name, rgb] of Object.entries(v)) {
    if (!COLOR_KEYS.includes(name)) continue;
    if (typeof rgb === 'string' && cleanColor(rgb)) {
      const h = cleanColor(rgb);
      out[name] = [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
      continue;
    }
    if (!Array.isArray(rgb) || rgb.length !== 3 || rgb.some((x) => typeof x !== 'number' || !Number.isFinite(x))) return null;
    out[name] = rgb.map((x) => Math.min(255, Math.max(0, Math.round(x))));
  }
  return out;
}

/** Merge a checked change set into the settings (colours merge per name). */
export function applySettings(settings, changes) {
  for (const [k, v] of Object.entries(changes)) {
    if (k === 'colors') settings.colors = { ...settings.colors, ...v };
    else settings[k] = v;
  }
}
