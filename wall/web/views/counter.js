// A live "12 / 180" under a text field, so a guest sees the limit while typing
// (the wall cuts longer texts). Warns in the last tenth.

import { make, setText } from '../core/dom.js';
import { t } from '../core/i18n.js';

export function addCounter(field) {
  const max = Number(field.getAttribute('maxlength')) || 0;
  if (!max) return () => {};
  const el = make('span', 'count');
  el.id = field.id + 'Count';
  field.setAttribute('aria-describedby', el.id);
  field.insertAdjacentElement('afterend', el);
  const update = () => {
    const n = field.value.length;
    setText(el, '\u2066' + n + ' / ' + max + '\u2069'); // kept left to right inside Arabic text
    el.setAttribute('aria-label', t('{n} of {max} characters', { n, max }));
    el.classList.toggle('near', n >= max - Math.max(3, Math.round(max / 10)));
  };
  field.addEventListener('input', update);
  update();
  return update;
}
