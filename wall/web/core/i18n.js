// The guest pages' texts: English phrases looked up in lang.json's "guest"
// section for the wall's language (English where a phrase is missing), and
// right-to-left layout for Arabic.
//
// In the page, an element with data-t="English" gets its text from the pack;
// data-t-ph, data-t-label and data-t-alt do the same for placeholder,
// aria-label and alt. In code, t(phrase, vars) fills {names} in the phrase from vars.

import { load, keep } from './storage.js';

const RTL = new Set(['ar']);
const LANG_KEY = 'tavro.lang';

let packs = {};
let lang = load(LANG_KEY) || 'en';
const listeners = [];

/** English phrases the page asked for that the English pack does not hold (tests read it). */
export const missing = new Set();

export async function loadPacks() {
  try {
    // a wall that does not answer leaves the page in English rather than blank
    const res = await fetch('/lang.json', { cache: 'no-cache', signal: AbortSignal.timeout(4000) });
    const all = await res.json();
    packs = (all && typeof all.guest === 'object' && all.guest) || {};
  } catch {
    packs = {};
  }
  apply();
  for (const fn of listeners) fn(lang);
}

export function currentLang() {
  return lang;
}

/** Switches the page to a language code the wall gave; an unknown code shows English. */
export function setLang(code) {
  const next = typeof code === 'string' && code ? code.toLowerCase() : 'en';
  if (next === lang && document.documentElement.lang === next) return;
  lang = next;
  keep(LANG_KEY, lang);
  apply();
  for (const fn of listeners) fn(lang);
}

/** fn(lang) runs after the language changed (views redraw texts they built). */
export function onLang(fn) {
  listeners.push(fn);
}

// A filled-in value (a guest's name, an option) is set apart as its own
// direction run, so a Latin name inside Arabic text (or back) keeps its place.
function fill(text, vars) {
  if (!vars) return text;
  return text.replace(/\{(\w+)\}/g, (m, k) => (vars[k] === undefined ? m : '\u2068' + String(vars[k]) + '\u2069'));
}

export function t(english, vars) {
  const en = packs.en;
  if (en && !Object.prototype.hasOwnProperty.call(en, english)) missing.add(english);
  const pack = packs[lang];
  const hit = pack && Object.prototype.hasOwnProperty.call(pack, english) ? pack[english] : '';
  return fill(typeof hit === 'string' && hit ? hit : english, vars);
}

/** A text the wall wrote (an error reply): translated when the pack has it, else as the wall said it. */
export function tWall(text) {
  const pack = packs[lang];
  const hit = pack && Object.prototype.hasOwnProperty.call(pack, text) ? pack[text] : '';
  return typeof hit === 'string' && hit ? hit : text;
}

function apply() {
  const root = document.documentElement;
  root.lang = lang;
  root.dir = RTL.has(lang) ? 'rtl' : 'ltr';
  for (const el of document.querySelectorAll('[data-t]')) el.textContent = t(el.dataset.t);
  for (const el of document.querySelectorAll('[data-t-ph]')) el.placeholder = t(el.dataset.tPh);
  for (const el of document.querySelectorAll('[data-t-label]')) el.setAttribute('aria-label', t(el.dataset.tLabel));
  for (const el of document.querySelectorAll('[data-t-alt]')) el.alt = t(el.dataset.tAlt);
}
