// Small DOM helpers shared by the views. Views change what is on the page in
// place: an element that stays keeps its identity, so a tap that lands while
// a poll answers still reaches the button it started on.

export const $ = (id) => document.getElementById(id);

export function make(tag, cls, text) {
  const el = document.createElement(tag);
  if (cls) el.className = cls;
  if (text !== undefined) el.textContent = text;
  return el;
}

/** Sets text only when it differs, so selection and focus are left alone. */
export function setText(el, text) {
  const t = text ?? '';
  if (el.textContent !== t) el.textContent = t;
  return el;
}

/** Text a guest or the DJ typed, set apart as its own direction run: it reads right whatever its
 *  script, and still lines up with the page (right in Arabic, left otherwise). */
export function isolate(text) {
  return '\u2068' + (text ?? '') + '\u2069';
}

export function show(el, on) {
  el.classList.toggle('hidden', !on);
}

/** A status line under a form: text plus good (green) / bad (red) / plain. */
export function say(el, text, good) {
  setText(el, text);
  const cls = 'msg' + (text ? (good ? ' good' : ' bad') : '');
  if (el.className !== cls) el.className = cls;
}

/**
 * Brings parent's children in line with items, keyed by keyOf(item): an item
 * seen before keeps its element (update(el, item) refreshes it), new items get
 * create(item), gone ones are removed. Order follows items.
 */
export function syncList(parent, items, keyOf, create, update) {
  const old = new Map();
  for (const el of [...parent.children]) {
    if (el.dataset.key === undefined) el.remove();
    else old.set(el.dataset.key, el);
  }
  let at = 0;
  for (const item of items) {
    const key = String(keyOf(item));
    let el = old.get(key);
    if (el) old.delete(key);
    else {
      el = create(item);
      el.dataset.key = key;
    }
    update(el, item);
    if (parent.children[at] !== el) parent.insertBefore(el, parent.children[at] ?? null);
    at++;
  }
  for (const el of old.values()) el.remove();
}
