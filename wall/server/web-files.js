// The guest page's files, served from web/ by an allow-list of names: no listing, nothing outside web/.
import fsp from 'node:fs/promises';
import path from 'node:path';

const PLAIN = /^[a-z0-9-]+\.(js|css|json|png|jpg|svg)$/;
const SUBFOLDERS = new Set(['core', 'views', 'games']);

export const TYPES = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.jpg': 'image/jpeg', '.webp': 'image/webp', '.svg': 'image/svg+xml',
};

/** The file under web/ that a request path may name ('index.html', 'app.js', 'core/api.js'), or null. */
export function webFileFor(p) {
  if (p === '/' || p === '/index.html') return 'index.html';
  const parts = p.slice(1).split('/');
  if (parts.length === 1 && PLAIN.test(parts[0])) return parts[0];
  if (parts.length === 2 && SUBFOLDERS.has(parts[0]) && PLAIN.test(parts[1])) return `${parts[0]}/${parts[1]}`;
  return null;
}

/** The real path of web/<rel> when it is a regular file whose real path stays inside web/, else null. */
export async function resolveWebFile(webDir, rel) {
  try {
    const root = await fsp.realpath(webDir);
    const real = await fsp.realpath(path.join(root, rel));
    if (!real.startsWith(root + path.sep)) return null;
    return (await fsp.stat(real)).isFile() ? real : null;
  } catch {
    return null;
  }
}
