// The encyclopedia's page-image and file-information interface (the wiki API shape): a page's lead picture,
// then that file's address and its author and licence from the file's metadata.
import { cleanLine } from '../../text.js';
import { getJson, ServiceError } from './fetch.js';

export const DEFAULT_ENCYCLOPEDIA = 'https://en.wikipedia.org/w/api.php';
export const PHOTO_WIDTH = 1600;

/** The first page object of a query answer (formatversion 2 lists them, version 1 keys them by id). */
function firstPage(answer) {
  const pages = answer?.query?.pages;
  const list = Array.isArray(pages) ? pages : pages && typeof pages === 'object' ? Object.values(pages) : null;
  if (!list) {
    if (answer?.error) throw new ServiceError('status', 'The encyclopedia answered with an error.');
    throw new ServiceError('garbage', 'The encyclopedia sent an answer the wall cannot read.');
  }
  const p = list[0];
  return p && typeof p === 'object' ? p : null;
}

function query(api, params) {
  const u = new URL(api);
  for (const [k, v] of Object.entries({ action: 'query', format: 'json', formatversion: '2', ...params })) u.searchParams.set(k, v);
  return u.toString();
}

/** Visible text of a metadata value that may hold HTML: tags dropped, entities decoded, cleaned like guest text. */
export function plainText(value, max) {
  if (typeof value !== 'string') return '';
  const noTags = value.replace(/<[^>]*>/g, ' ');
  const decoded = noTags.replace(/&(#x[0-9a-fA-F]{1,6}|#[0-9]{1,7}|[a-zA-Z]{2,8});/g, (m, e) => {
    if (e[0] === '#') {
      const n = e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10);
      return n > 0 && n <= 0x10ffff && !(n >= 0xd800 && n <= 0xdfff) ? String.fromCodePoint(n) : ' ';
    }
    return { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ' }[e.toLowerCase()] ?? m;
  });
  return cleanLine(decoded, max);
}

/** The file name of a page's lead picture, or '' when it has none. */
export async function pageImage(api, page, opts) {
  const p = firstPage(await getJson(query(api, { prop: 'pageimages', piprop: 'name', redirects: '1', titles: page }), opts));
  return typeof p?.pageimage === 'string' ? p.pageimage : '';
}

/**
 * A file's picture address and credit: {url, author, licence}, or null when the service has no usable
 * answer for it (no address, no licence).
 */
export async function fileInfo(api, file, opts) {
  const p = firstPage(await getJson(query(api, {
    prop: 'imageinfo', iiprop: 'url|mime|size|extmetadata', iiurlwidth: String(PHOTO_WIDTH), titles: `File:${file}`,
  }), opts));
  const info = Array.isArray(p?.imageinfo) ? p.imageinfo[0] : null;
  if (!info || typeof info !== 'object') return null;
  const url = typeof info.thumburl === 'string' && info.thumburl ? info.thumburl : typeof info.url === 'string' ? info.url : '';
  const meta = info.extmetadata && typeof info.extmetadata === 'object' ? info.extmetadata : {};
  const author = plainText(meta.Artist?.value, 60) || plainText(meta.Credit?.value, 60) || 'Unknown author';
  const licence = plainText(meta.LicenseShortName?.value, 40);
  if (!url || !licence) return null;
  return { url, author, licence };
}
