// The PDF writer travels inside server/ (node_modules never reaches a venue): the vendored single-file builds
// must be the versions package.json pins, and the font must be there.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const WALL = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const PAIRS = [
  ['server/vendor/pdf-lib.min.cjs', 'node_modules/pdf-lib/dist/pdf-lib.min.js'],
  ['server/vendor/fontkit.min.cjs', 'node_modules/@pdf-lib/fontkit/dist/fontkit.umd.min.js'],
];

test('pdf: the vendored pdf-lib and fontkit are the installed versions, and the font ships', (t) => {
  assert.ok(fs.statSync(path.join(WALL, 'server/fonts/DejaVuSans.ttf')).size > 100_000);
  assert.ok(fs.existsSync(path.join(WALL, 'server/fonts/DejaVuSans.LICENSE.txt')));
  const pinned = JSON.parse(fs.readFileSync(path.join(WALL, 'package.json'), 'utf8')).dependencies;
  for (const [vendored, installed] of PAIRS) {
    const src = path.join(WALL, installed);
    if (!fs.existsSync(src)) { t.diagnostic(`${installed} is not installed (run npm install in wall/)`); continue; }
    const pkg = JSON.parse(fs.readFileSync(path.join(src, '..', '..', 'package.json'), 'utf8'));
    assert.equal(pinned[pkg.name], pkg.version, `${pkg.name} is pinned`);
    assert.ok(fs.readFileSync(path.join(WALL, vendored)).equals(fs.readFileSync(src)), `${vendored} is ${pkg.name} ${pkg.version}`);
  }
});
