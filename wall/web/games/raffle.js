// Raffle on a guest's phone: nothing to tap (the tickets are on paper); it shows the draw as it happens.
import { ensureStyles, h, setText, show, keyed } from './kit.js';

const ink = (hex) => {
  const n = Number.parseInt(String(hex).slice(1), 16) || 0;
  return 30 * (n >> 16) + 59 * ((n >> 8) & 255) + 11 * (n & 255) < 14001 ? '#fffaf0' : '#18120c';
};

export function mount(el, ctx) {
  ensureStyles();
  const t = ctx.t;
  const prize = h('p', { className: 'note' });
  const status = h('p', { className: 'tg-big' });
  const ticket = h('div', { className: 'tg-ticket', hidden: true });
  const counts = h('p', { className: 'note' });
  const calledHead = h('h2', { text: t('Called'), hidden: true });
  const called = h('div');
  const root = h('section', { className: 'tg tg-raffle' }, h('h2', { text: t('Raffle') }), prize, status, ticket, counts, calledHead, called);
  el.appendChild(root);
  const tiles = keyed(called);

  return {
    update(v) {
      if (!v) return;
      setText(prize, v.prize ? t('Prize: {prize}', { prize: v.prize }) : '');
      let line = t('Watch the screen');
      if (v.paused) line = t('Paused');
      else if (v.drawing) line = t('Drawing…');
      else if (v.winner) line = v.slips ? t('Winning slip') : t('Winning ticket');
      else if (!v.drawn?.length) line = t('The raffle is about to start');
      setText(status, line);
      show(ticket, !!v.winner && !v.drawing);
      if (v.winner) {
        setText(ticket, `${v.winner.name} ${v.winner.number}`);
        ticket.style.background = v.winner.color;
        ticket.style.color = ink(v.winner.color);
      }
      if (v.finished) setText(counts, v.slips ? t('Every slip is drawn.') : t('Every ticket is drawn.'));
      else setText(counts, v.slips ? t('Slips left: {n}', { n: v.left }) : t('Tickets left: {n}', { n: v.left }));
      show(calledHead, (v.drawn ?? []).length > 0);
      tiles(v.drawn ?? [], (d) => `${d.color}|${d.number}`, (d) => h('span', { className: 'tg-tile', text: `${d.number} ${d.name}` }), (e, d) => {
        e.style.background = d.color;
        e.style.color = ink(d.color);
      });
    },
    unmount() { root.remove(); },
  };
}
