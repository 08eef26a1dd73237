// The vote card: options to tap; after voting the guest sees the choice, and
// once the vote closes, the result.

import { $, isolate, make, setText, show, syncList } from '../core/dom.js';
import { api } from '../core/api.js';
import { t, tWall } from '../core/i18n.js';

export function createVoteView({ refresh }) {
  let v = null;
  let sending = false;

  async function vote(option) {
    if (sending) return;
    sending = true;
    try {
      await api('/api/guest/vote', { option });
      await refresh();
    } catch (e) {
      setText($('voteNote'), e.status ? tWall(e.message) : t('No connection to the wall.'));
    } finally {
      sending = false;
    }
  }

  function draw() {
    const card = $('voteCard');
    card.hidden = !v;
    if (!v) return;
    setText($('voteTitle'), isolate(v.title));
    show($('votePhoto'), !!v.photo);
    if (v.photo && $('votePhoto').getAttribute('src') !== v.photo) $('votePhoto').src = v.photo;
    const total = v.options.reduce((n, x) => n + x.votes, 0);
    const counted = v.closed || !!v.mine;
    const top = Math.max(0, ...v.options.map((o) => o.votes));
    syncList($('voteOptions'), v.options, (o) => o.id, (o) => {
      const b = make('button');
      b.append(make('span', 'label'), make('span', 'count'), make('span', 'tick'), make('div', 'bar'));
      b.addEventListener('click', () => vote(o.id));
      return b;
    }, (b, o) => {
      const [label, count, tick, bar] = b.children;
      const mine = o.id === v.mine;
      const won = v.closed && total > 0 && o.votes === top;
      b.className = (mine ? 'mine' : '') + (won ? ' won' : '');
      b.disabled = v.closed || (!!v.mine && !v.unlimited);
      b.setAttribute('aria-pressed', mine ? 'true' : 'false');
      setText(label, isolate(o.label));
      setText(tick, mine ? '✓ ' + t('Your vote') : '');
      const pct = total ? Math.round((100 * o.votes) / total) : 0;
      setText(count, counted ? pct + '%' : '');
      show(bar, counted);
      bar.style.width = pct + '%';
    });
    const mine = v.options.find((o) => o.id === v.mine);
    setText($('voteMine'), mine ? t('You voted for {option}.', { option: mine.label }) : '');
    const winners = v.options.filter((o) => total > 0 && o.votes === top);
    const result = !v.closed ? ''
      : !winners.length ? t('The vote has closed. No votes were cast.')
        : winners.length > 1 ? t('Result: a tie between {options}.', { options: winners.map((o) => o.label).join(', ') })
          : t('Result: {option} wins with {pct}% of the votes.', { option: winners[0].label, pct: Math.round((100 * top) / total) });
    setText($('voteResult'), result);
    show($('voteResult'), !!result);
    setText($('voteNote'), v.closed ? t('The vote has closed.') : t('{n} s left', { n: v.remain }));
  }

  return {
    update(state) {
      v = state.vote || null;
      draw();
    },
    redraw: draw,
  };
}
