// Text cleaning for everything guests and callers send, and the small formats the wall writes.

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
// C0 and C1 controls, DEL, line and paragraph separators, and bidi overrides that could hide text.
const CONTROL = /[\u0000-\u001F\u007F-\u009F\u2028\u2029\u202A-\u202E\u2066-\u2069]/g;

// Invisible format characters (category Cf: zero-width spaces and joiners, word joiners, invisible operators,
// the BOM, soft hyphens, tags), except the joiner inside an emoji sequence and the tags of a subdivision flag.
const EMOJI_JOINER = '(?<=\\p{Extended_Pictographic}[\\uFE0F\\u{1F3FB}-\\u{1F3FF}]?)\\u200D(?=\\p{Extended_Pictographic})';
const FLAG_TAG = '(?<=\\u{1F3F4}[\\u{E0020}-\\u{E007E}]*)[\\u{E0020}-\\u{E007F}]';
const FORMAT = new RegExp(`(${EMOJI_JOINER}|${FLAG_TAG})|\\p{Cf}`, 'gu');
// Combining marks kept after one letter: enough for Vietnamese, Thai and stacked Tibetan, not for a tower.
export const MAX_MARKS = 3;
const MARK_RUN = new RegExp(`(\\p{Mn}|\\p{Me}){${MAX_MARKS + 1},}`, 'gu');
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/**
 * One line of guest text: controls become spaces, spaces collapse, ends trimmed, at most MAX_MARKS combining
 * marks after a letter, cut to max code points between whole characters as a reader sees them.
 */
export function cleanLine(value, max) {
  if (typeof value !== 'string') return '';
  let s = value.replace(LONE_SURROGATE, '').replace(CONTROL, ' ').replace(/\s+/g, ' ').trim();
  s = s.replace(MARK_RUN, (run) => [...run].slice(0, MAX_MARKS).join(''));
  if (max !== undefined) s = cutClusters(s, max).trim();
  return s;
}

/** A guest's name: as cleanLine, and without invisible format characters, so "D\u200BJ" is stored as "DJ". */
export function cleanName(value, max) {
  if (typeof value !== 'string') return '';
  return cleanLine(value.replace(FORMAT, (m, keep) => keep ?? ''), max);
}

/** Cut a string to at most max code points, only between grapheme clusters (a joined emoji stays whole). */
export function cutClusters(s, max) {
  if (s.length <= max) return s;
  let out = '';
  let n = 0;
  for (const { segment } of graphemes.segment(s)) {
    let len = 0;
    for (const _ of segment) len += 1; // eslint-disable-line no-unused-vars
    if (n + len > max) break;
    out += segment;
    n += len;
  }
  return out;
}

/** A field of a packed TAB/LF line: never holds TAB, CR or LF. */
export function packField(value) {
  if (value === undefined || value === null) return '';
  return String(value).replace(/[\t\r\n]/g, ' ');
}

/** Lines of TAB-joined fields, one per LF. */
export function packLines(rows) {
  return rows.map((r) => r.map(packField).join('\t')).join('\n');
}

/**
 * Song text as the plug-in hands it to the host's search: quotes, backslashes, backquotes, dashes and
 * control bytes become spaces, the artist part and featuring notes are cut, at most 80 bytes.
 */
export function cleanSearch(text) {
  let s = String(text ?? '').replace(LONE_SURROGATE, '');
  s = s.replace(/[\u2013\u2014]/g, ' ').replace(/[\u0000-\u001F\u007F"'\\`]/g, ' ');
  for (const sep of [' - ', ' \u2014 ']) {
    const i = s.indexOf(sep);
    if (i >= 0) s = s.slice(0, i);
  }
  for (const f of [' (feat', ' (Feat', ' (with', ' (With', ' (ft', ' (Ft']) {
    const i = s.indexOf(f);
    if (i >= 0) s = s.slice(0, i);
  }
  s = s.replace(/[ \t]+/g, ' ').replace(/^ /, '').replace(/[ -]+$/, '');
  const bytes = Buffer.from(s, 'utf8');
  if (bytes.length > 80) {
    let end = 80;
    while (end > 0 && (bytes[end] & 0xc0) === 0x80) end -= 1;
    s = bytes.subarray(0, end).toString('utf8');
  }
  return s;
}

/** Case- and space-insensitive key of a song, for matching requests, marks and lists. */
export function songKey(artist, title) {
  const norm = (x) => String(x ?? '').toLowerCase().normalize('NFKD').replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9\u00c0-\uffff]+/g, ' ').trim();
  return `${norm(artist)}|${norm(title)}`;
}

/** Parse CSV text (RFC 4180 quoting, CRLF or LF) into rows of fields. */
export function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  let i = 0;
  const s = String(text).replace(/^\uFEFF/, '');
  while (i < s.length) {
    const c = s[i];
    if (quoted) {
      if (c === '"') {
        if (s[i + 1] === '"') { field += '"'; i += 2; continue; }
        quoted = false; i += 1; continue;
      }
      field += c; i += 1; continue;
    }
    if (c === '"' && field === '') { quoted = true; i += 1; continue; }
    if (c === ',') { row.push(field); field = ''; i += 1; continue; }
    if (c === '\r' || c === '\n') {
      row.push(field); field = '';
      if (row.some((f) => f.trim() !== '')) rows.push(row);
      row = [];
      if (c === '\r' && s[i + 1] === '\n') i += 1;
      i += 1; continue;
    }
    field += c; i += 1;
  }
  row.push(field);
  if (row.some((f) => f.trim() !== '')) rows.push(row);
  return rows;
}

/** One CSV cell; a cell a spreadsheet would read as a formula gets a leading apostrophe. */
export function csvCell(value) {
  let s = String(value ?? '');
  if (/^[=+\-@\t\r]/.test(s)) s = `'${s}`;
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

export function csvLine(cells) {
  return cells.map(csvCell).join(',');
}

/** "#RRGGBB" or "". */
export function cleanColor(value) {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value.toUpperCase() : '';
}

/** An http(s) link or "". */
export function cleanLink(value, max = 300) {
  const s = cleanLine(value, max);
  if (s === '') return '';
  try {
    const u = new URL(s);
    return u.protocol === 'http:' || u.protocol === 'https:' ? s : '';
  } catch {
    return '';
  }
}
