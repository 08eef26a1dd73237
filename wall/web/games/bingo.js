// Bingo on a guest's phone: the cards for the ball count, dabbing, the claim button, codes and the calls.
import { mountTickets } from './bingo-card.js';

export function mount(el, ctx) {
  return mountTickets(el, ctx, {
    className: 'tg-bingo',
    title: (t) => t('Bingo'),
    cell: (v, n) => String(n),
    last: (v) => v.lastLabel || '',
    calledList: (v) => [...v.called].reverse().map((n) => ({ key: n, text: String(n) })),
  });
}
