// Open the Box on a guest's phone: anyone may type the five-digit code; the one with the right code is the
// player, who picks their own box, then boxes to open, answers the offers and, at the end, swaps or keeps.
// Everyone else watches the board.
import { ensureStyles, h, setText, show, enable, setAttr, sender, stepClears, keyed, countdown } from './kit.js';

/** The status line of each step, in the wall's language. */
const stepText = (t, step) => ({
  join: t('The host has the code'), choose: t('Pick your own box'), ready: t('Your box is set. The host starts the game.'),
  play: t('Pick a box to open'), opening: t('Opening'), dealwait: t('Offer coming'), offer: t('Accept or reject'),
  taken: t('Deal taken'), theirbox: t('The player\'s box'), swap: t('Last two: swap or keep'), swapwait: t('Opening'), final: t('Opening'),
  results: t('Game over'),
})[step] ?? t('Watch the screen');

const TIMED = ['play', 'offer', 'swap'];

export function mount(el, ctx) {
  ensureStyles();
  const t = ctx.t;
  const who = h('p', { className: 'note', dir: 'auto' });
  const status = h('p', { className: 'tg-big' });
  const clock = h('p', { className: 'tg-clock' });
  const msg = h('p', { className: 'tg-msg', attrs: { 'aria-live': 'polite' } });
  const send = sender(ctx, msg);
  const newStep = stepClears(msg);
  let view = null;

  const codeIn = h('input', { type: 'text', inputMode: 'numeric', autocomplete: 'one-time-code', maxLength: 5, placeholder: '12345', attrs: { 'aria-label': t('Code') } });
  const codeBtn = h('button', { text: t('Enter code'), type: 'button' });
  codeBtn.addEventListener('click', async () => {
    const r = await send({ action: 'code', code: codeIn.value.trim(), name: ctx.name }, codeBtn, t('You are the player!'));
    if (r?.ok) codeIn.value = '';
  });
  const codeBox = h('div', { hidden: true }, h('label', { text: t('Got the code from the host? Type it here.') }), codeIn, codeBtn);

  const offer = h('p', { className: 'tg-big' });
  const deal = h('button', { text: t('Deal'), type: 'button', on: { click: () => send({ action: 'accept' }, deal, t('Deal!')) } });
  const noDeal = h('button', { text: t('No deal'), type: 'button', className: 'ghost', on: { click: () => send({ action: 'reject' }, noDeal, t('No deal.')) } });
  const offerBox = h('div', { hidden: true }, offer, h('div', { className: 'tg-row' }, deal, noDeal));
  const swap = h('button', { text: t('Swap'), type: 'button', on: { click: () => send({ action: 'swap' }, swap, t('Swapped.')) } });
  const keep = h('button', { text: t('Keep'), type: 'button', className: 'ghost', on: { click: () => send({ action: 'keep' }, keep, t('Kept.')) } });
  const swapBox = h('div', { hidden: true }, h('div', { className: 'tg-row' }, swap, keep));
  const result = h('p', { className: 'tg-code tg-won', hidden: true });
  const grid = h('div', { className: 'tg-grid' });
  const root = h('section', { className: 'tg tg-boxes' }, h('h2', { text: t('Open the Box') }), who, status, clock, codeBox, offerBox, swapBox, result, grid, msg);
  el.appendChild(root);
  const boxes = keyed(grid);
  const timer = countdown(clock);

  const tapBox = (n, b) => {
    if (!view?.isPlayer || (view.step !== 'choose' && view.step !== 'play') || view.paused) return;
    send({ action: 'pick', n }, b, view.step === 'choose' ? t('That is your box.') : t('Opening that box.'));
  };

  return {
    update(v) {
      if (!v) return;
      view = v;
      const step = v.step;
      newStep(step);
      setText(who, v.player ? (v.isPlayer ? t('You are the player') : t('Player: {name}', { name: v.player })) : '');
      let line = stepText(t, step);
      if (v.paused) line = t('Paused');
      else if (!v.isPlayer && (step === 'choose' || step === 'play')) line = t('Waiting for the player');
      setText(status, line);
      // The player's decisions run against the clock the TV shows: pick, offer, swap or keep.
      const timed = v.timed ?? TIMED.includes(step);
      timer.set(timed ? v.remainMs : 0, !v.paused);
      show(codeBox, !!v.canCode && !v.isPlayer);
      show(offerBox, step === 'offer');
      setText(offer, v.offer ? t('The offer: {offer}', { offer: v.offer }) : '');
      enable(deal, v.isPlayer && !v.paused);
      enable(noDeal, v.isPlayer && !v.paused);
      show(deal, v.isPlayer);
      show(noDeal, v.isPlayer);
      show(swapBox, step === 'swap' && v.isPlayer);
      enable(swap, !v.paused);
      enable(keep, !v.paused);
      const end = step === 'results' || step === 'theirbox' || step === 'final' || step === 'taken';
      show(result, end && !!v.won);
      setText(result, !v.won ? '' : v.isPlayer ? t('You won {prize}', { prize: v.won }) : t('{name} won {prize}', { name: v.player, prize: v.won }));
      boxes(v.boxes ?? [], (b) => b.n, (b) => {
        const e = h('button', { className: 'tg-box', type: 'button', dir: 'auto' });
        e.addEventListener('click', () => tapBox(b.n, e));
        return e;
      }, (e, b) => {
        setText(e, b.open ? `${b.n} · ${b.prize}` : !b.mine ? String(b.n) : v.isPlayer ? t('{n} · Your box', { n: b.n }) : t('{n} · Player\'s box', { n: b.n }));
        setAttr(e, 'data-open', b.open ? '1' : '0');
        setAttr(e, 'data-mine', b.mine ? '1' : '0');
        const can = v.isPlayer && !v.paused && ((step === 'choose') || (step === 'play' && !b.open && !b.mine));
        enable(e, can);
      });
    },
    unmount() { timer.stop(); root.remove(); },
  };
}
