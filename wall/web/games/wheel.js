// Prize wheel on a guest's phone: the DJ spins on the mic and the room watches the TV; the phone shows the
// prizes and the result.
import { ensureStyles, h, setText, keyed } from './kit.js';

export function mount(el, ctx) {
  ensureStyles();
  const t = ctx.t;
  const status = h('p', { className: 'tg-big' });
  const list = h('div', { className: 'tg-grid' });
  const root = h('section', { className: 'tg tg-wheel' }, h('h2', { text: t('Prize wheel') }), status, h('p', { className: 'note', text: t('Guests watch the TV.') }), list);
  el.appendChild(root);
  const wedges = keyed(list);

  return {
    update(v) {
      if (!v) return;
      let line = t('Watch the screen');
      if (v.spinning) line = t('Spinning…');
      else if (v.prize) line = t('The wheel landed on {prize}', { prize: v.prize });
      setText(status, line);
      wedges((v.wedges ?? []).map((w, i) => ({ w, i })), (x) => x.i, () => h('span', { className: 'tg-tile' }), (e, x) => {
        setText(e, x.w);
        e.style.background = !v.spinning && v.prize === x.w ? '#facc15' : '#3a3a48';
        e.style.color = !v.spinning && v.prize === x.w ? '#111' : '#f5f5fa';
      });
    },
    unmount() { root.remove(); },
  };
}
