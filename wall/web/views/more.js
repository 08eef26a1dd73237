// Tip links, house rules, the venue login and renaming.

import { $, make, say, setText, show, syncList } from '../core/dom.js';
import { api } from '../core/api.js';
import { t, tWall } from '../core/i18n.js';

export function createMoreView({ rename, refresh }) {
  let last = null;

  $('venueBtn').addEventListener('click', async () => {
    try {
      await api('/api/guest/venue-login', { pin: $('venuePin').value.trim() });
      $('venuePin').value = '';
      say($('venueMsg'), t('Logged in as the venue.'), true);
      refresh();
    } catch (e) {
      say($('venueMsg'), e.status ? tWall(e.message) : t('No connection to the wall.'));
    }
  });
  $('renameBtn').addEventListener('click', rename);

  function draw() {
    if (!last) return;
    const links = last.tipLinks || [];
    syncList($('tipLinks'), links, (href) => href, () => {
      const p = make('p');
      const a = make('a');
      a.target = '_blank';
      a.rel = 'noopener noreferrer';
      p.append(a);
      return p;
    }, (p, href) => {
      const a = p.firstChild;
      if (a.getAttribute('href') !== href) a.href = href;
      setText(a, links.length > 1 ? t('Tip link {n}', { n: links.indexOf(href) + 1 }) : t('Open the tip link'));
    });
    const rules = last.rules && last.rules.length ? last.rules.map((r, i) => ({ k: i + ':' + r, text: r })) : [{ k: '', text: t('Be kind. Have fun.'), note: true }];
    syncList($('rules'), rules, (r) => r.k, (r) => {
      const li = make('li', r.note ? 'note' : '');
      if (!r.note) li.dir = 'auto';
      return li;
    }, (li, r) => setText(li, r.text));
    const venue = !!(last.me && last.me.venue);
    show($('venueLogin'), !venue);
    show($('venuePost'), venue);
  }

  return {
    update(state) {
      last = state;
      draw();
    },
    redraw: draw,
  };
}
