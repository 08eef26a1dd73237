// "Your posts": what became of each thing the guest sent.

import { $, make, setText, syncList } from '../core/dom.js';
import { t } from '../core/i18n.js';

const STATUS = {
  'waiting': () => t('waiting'),
  'on screen': () => t('on screen'),
  'not shown': () => t('not shown'),
  'playing now': () => t('playing now'),
  'played': () => t('played'),
  'not played': () => t('not played'),
};
const GOOD = new Set(['on screen', 'played', 'playing now']);
const BAD = new Set(['not shown', 'not played']);

export function createPostsView() {
  const ul = $('posts');
  let last = [];

  function draw(posts) {
    const items = posts.length ? posts : [{ id: '', empty: true }];
    syncList(ul, items, (p) => p.id, (p) => {
      if (p.empty) return make('li', 'note');
      const li = make('li');
      li.append(make('span', 't'), make('span', 'badge'));
      li.firstChild.dir = 'auto';
      return li;
    }, (li, p) => {
      if (p.empty) return setText(li, t('Nothing sent yet.'));
      const what = p.title !== undefined
        ? '🎵 ' + p.title + (p.artist ? ' – ' + p.artist : '')
        : (p.kind === 'photo' ? '📷 ' : p.kind === 'tip' ? '💸 ' : '') + p.text;
      setText(li.firstChild, what);
      const badge = li.lastChild;
      setText(badge, STATUS[p.status] ? STATUS[p.status]() : p.status);
      const cls = 'badge' + (GOOD.has(p.status) ? ' on' : BAD.has(p.status) ? ' no' : '');
      if (badge.className !== cls) badge.className = cls;
    });
  }

  draw([]);
  return {
    update(state) {
      last = state.posts || [];
      draw(last);
    },
    redraw() {
      draw(last);
    },
  };
}
