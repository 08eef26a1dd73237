// Every text the guest pages show comes from lang.json's "guest" section, in all ten languages.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { WEB_DIR } from './web-front.js';

const LANGS = ['en', 'cy', 'fr', 'es', 'de', 'it', 'pl', 'pt', 'ro', 'ar'];
const guest = JSON.parse(fs.readFileSync(path.join(WEB_DIR, 'lang.json'), 'utf8')).guest;

function pageScripts() {
  const out = [];
  for (const dir of ['', 'core', 'views', 'games']) {
    for (const f of fs.readdirSync(path.join(WEB_DIR, dir))) {
      if (f.endsWith('.js')) out.push([path.join(dir, f), fs.readFileSync(path.join(WEB_DIR, dir, f), 'utf8')]);
    }
  }
  return out;
}

/** The phrases the pages ask for: data-t* attributes of index.html and t('…') calls (ctx.t too) in the scripts. */
function phrasesShown() {
  const found = new Map(); // phrase -> where
  const html = fs.readFileSync(path.join(WEB_DIR, 'index.html'), 'utf8');
  for (const m of html.matchAll(/data-t(?:-ph|-label|-alt)?="([^"]*)"/g)) found.set(m[1], 'index.html');
  for (const [name, src] of pageScripts()) {
    const code = src.replace(/^\s*\/\/.*$/gm, '');
    for (const m of code.matchAll(/\bt\(\s*(['"])((?:\\.|(?!\1).)*)\1/g)) found.set(m[2].replace(/\\(.)/g, '$1'), name);
  }
  return found;
}

const holes = (s) => [...s.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

test('every phrase the guest pages show is in the English pack', () => {
  const shown = phrasesShown();
  assert.ok(shown.size > 40, 'the scan finds the page texts');
  for (const spot of ['Shout-out', 'Sending…', 'You voted for {option}.', 'This game cannot be played on this page.']) assert.ok(shown.has(spot), spot);
  const missing = [...shown].filter(([p]) => !Object.hasOwn(guest.en, p)).map(([p, where]) => `${where}: ${p}`);
  assert.deepEqual(missing, []);
});

test('the scripts look texts up by their English phrase, never by a computed key', () => {
  const computed = [];
  for (const [name, src] of pageScripts()) {
    if (name === path.join('core', 'i18n.js')) continue; // the lookup itself
    const code = src.replace(/^\s*\/\/.*$/gm, '');
    for (const m of code.matchAll(/\bt\(\s*([^'"\s)])/g)) computed.push(`${name}: t(${m[1]}…`);
  }
  assert.deepEqual(computed, []);
});

test('each of the ten languages holds every English phrase, with the same {placeholders}', () => {
  assert.deepEqual(Object.keys(guest).sort(), [...LANGS].sort());
  for (const [en, v] of Object.entries(guest.en)) assert.equal(v, en, 'the English pack maps a phrase to itself');
  for (const lang of LANGS) {
    const pack = guest[lang];
    const missing = Object.keys(guest.en).filter((p) => typeof pack[p] !== 'string' || !pack[p].trim());
    assert.deepEqual(missing, [], `${lang} lacks phrases`);
    const extra = Object.keys(pack).filter((p) => !Object.hasOwn(guest.en, p));
    assert.deepEqual(extra, [], `${lang} has phrases English lacks`);
    for (const p of Object.keys(guest.en)) assert.deepEqual(holes(pack[p]), holes(p), `${lang}: ${p}`);
  }
  // translated, not copied: most phrases differ from English in every other language
  for (const lang of LANGS.filter((l) => l !== 'en')) {
    const same = Object.keys(guest.en).filter((p) => guest[lang][p] === p).length;
    assert.ok(same < Object.keys(guest.en).length / 5, `${lang}: ${same} phrases left in English`);
  }
});
