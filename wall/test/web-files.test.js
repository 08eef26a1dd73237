// The guest page's files come from web/ by an allow-list of names; nothing else under or beside it.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestWall, rawCall, tempDir } from './helpers.js';

/** A small web/ folder beside a secret, with links that lead out of it. */
function webFixture() {
  const root = tempDir('tavro-web-');
  const web = path.join(root, 'web');
  const files = {
    'index.html': '<p>page</p>', 'styles.css': 'p{}', 'lang.json': '{}', 'app.js': 'export {};', 'logo.svg': '<svg/>',
    'moderator.html': 'booth', 'core/api.js': 'core', 'views/feed.js': 'views', 'games/quiz.js': 'quiz',
    'games/map.png': 'png', 'secret/x.js': 'hidden', 'core/deep/y.js': 'deep', 'App.js': 'upper', 'notes.txt': 'txt',
  };
  for (const [rel, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(web, rel)), { recursive: true });
    fs.writeFileSync(path.join(web, rel), text);
  }
  fs.writeFileSync(path.join(root, 'outside.js'), 'outside');
  fs.symlinkSync(path.join(root, 'outside.js'), path.join(web, 'link.js'));
  fs.symlinkSync(path.join(root), path.join(web, 'views', 'up.js'));
  fs.mkdirSync(path.join(web, 'folder.js'));
  return { root, web };
}

test('guest files: allowed names are served with their type; anything else is 404', async (t) => {
  const { root, web } = webFixture();
  const w = await startTestWall({ peer: '192.168.1.70', webDir: web });
  t.after(async () => {
    await w.stop();
    fs.rmSync(root, { recursive: true, force: true });
  });
  const served = [
    ['/', 'text/html; charset=utf-8', '<p>page</p>'],
    ['/?v=9', 'text/html; charset=utf-8', '<p>page</p>'],
    ['/index.html', 'text/html; charset=utf-8', '<p>page</p>'],
    ['/styles.css', 'text/css; charset=utf-8', 'p{}'],
    ['/lang.json', 'application/json; charset=utf-8', '{}'],
    ['/app.js', 'text/javascript; charset=utf-8', 'export {};'],
    ['/logo.svg', 'image/svg+xml', '<svg/>'],
    ['/core/api.js', 'text/javascript; charset=utf-8', 'core'],
    ['/views/feed.js', 'text/javascript; charset=utf-8', 'views'],
    ['/games/quiz.js', 'text/javascript; charset=utf-8', 'quiz'],
    ['/games/map.png', 'image/png', 'png'],
  ];
  for (const [p, type, text] of served) {
    const r = await rawCall(w.port, 'GET', p);
    assert.deepEqual([r.status, r.headers['content-type'], r.text], [200, type, text], p);
  }
  const refused = [
    '/secret/x.js', '/core/deep/y.js', '/core/', '/core', '/games/', '/App.js', '/notes.txt', '/moderator.html',
    '/missing.js', '/link.js', '/views/up.js', '/folder.js', '/../outside.js', '/%2e%2e/outside.js', '/core/..%2fapp.js',
    '/core/%2e%2e/secret/x.js', '/views/../secret/x.js', '//etc/passwd', '/core//api.js', '/.hidden.js',
  ];
  for (const p of refused) {
    const r = await rawCall(w.port, 'GET', p);
    assert.equal(r.status, 404, p);
    assert.doesNotMatch(r.text, /hidden|deep|upper|outside|booth|txt/, p);
  }
});
