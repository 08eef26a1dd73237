// The ticket game view shared by bingo and music bingo: join, the guest's cards with dabs, the claim button
// for the open prize, a code box for bought tickets, the last call, the called list and the outcome.
// `opts.cell(view, value)` gives a number cell's text; with `opts.song(view, value)` ([title, artist]) the cards
// are song cards instead. `opts.last(view)` gives the last call's text; `opts.calledList(view)` the called items,
// newest first, as {key, text} or {key, title, artist}.
import { addStyleOnce, ensureStyles, h, setText, show, enable, sender, keyed, setAttr } from './kit.js';
import { setFitText } from './long-words.js';

const STYLE_ID = 'tavro-bingo-cards';
const CSS = `
.tb-last { font-size: 56px; font-weight: 900; text-align: center; color: var(--accent-text, #ffb070); margin: 4px 0; line-height: 1.1; }
.tb-last.tb-songcall { font-size: 22px; }
.tb-card { margin: 12px 0; border-radius: 14px; padding: 6px; background: #f6f3ea; color: #16161c; }
/* a card reads left to right in every language, as on paper and on the TV */
.tb-grid { display: grid; gap: 3px; direction: ltr; }
.tb-cell { margin: 0; min-height: 44px; padding: 2px; border-radius: 8px; font-size: 18px; font-weight: 800; border: 0;
  background: #fffdf7; color: #16161c; overflow: hidden; overflow-wrap: anywhere; line-height: 1.1; }
/* song cards: each line of the card is a block of its songs, two to a row, the title over the artist */
.tb-songs { display: flex; flex-direction: column; gap: 6px; direction: ltr; }
.tb-line { display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 4px; padding: 4px; border-radius: 10px;
  background: #e4dfd0; }
.tb-cell.tb-song { display: flex; flex-direction: column; justify-content: center; gap: 2px; min-height: 58px;
  padding: 6px 8px; font-size: 15px; line-height: 1.2; text-align: start; overflow-wrap: break-word; hyphens: manual; }
.tb-song .tb-title { font-weight: 800; --fit-max: 15px; --fit-min: 12px; }
.tb-song .tb-artist { font-size: 13px; font-weight: 600; opacity: 0.8; --fit-max: 13px; --fit-min: 11px; }
/* a song line sized for its longest word (long-words.js): the line's width over about 0.6 em a letter, between
   --fit-min and --fit-max; the line's box is the size container */
.tb-song, .tb-called.tb-songlist, .tb-last.tb-songcall { container-type: inline-size; }
.lw-fit { font-size: var(--fit-max); font-size: clamp(var(--fit-min), calc(100cqi / (0.6 * var(--long, 1))), var(--fit-max)); }
.tb-cell.tb-blank { background: #d9d4c5; }
.tb-cell[data-called="1"] { box-shadow: inset 0 0 0 3px #f59e0b; }
.tb-cell[data-dab="1"] { background: #e11d48; color: #fff; }
.tb-claim { width: 100%; min-height: 64px; font-size: 22px; font-weight: 800; margin-top: 10px; }
.tb-called { display: flex; flex-wrap: wrap; gap: 6px; margin: 4px 0; font-variant-numeric: tabular-nums; }
.tb-called .tb-call { min-width: 34px; padding: 4px 6px; border-radius: 8px; background: #ffffff1a; text-align: center; font-weight: 700; }
.tb-called.tb-songlist { flex-direction: column; gap: 0; }
.tb-songlist .tb-call { display: flex; flex-direction: column; padding: 8px 4px; border-radius: 0; background: none;
  border-bottom: 1px solid #ffffff22; text-align: start; font-weight: 400; overflow-wrap: break-word; }
.tb-songlist .tb-call .tb-title { font-weight: 700; font-size: 16px; --fit-max: 16px; --fit-min: 12px; }
.tb-songlist .tb-call .tb-artist { font-size: 14px; opacity: 0.8; --fit-max: 14px; --fit-min: 11px; }
.tb-last.tb-songcall .lw-fit { display: block; --fit-max: 22px; --fit-min: 14px; }
.tb-code { display: flex; gap: 8px; margin-top: 10px; }
.tb-code input { flex: 1; font-size: 20px; text-transform: uppercase; letter-spacing: 0.1em; }
`;

function styles() {
  ensureStyles();
  addStyleOnce(STYLE_ID, CSS);
}

/** The claim button's text for the open prize. */
function claimText(t, stage) {
  if (stage === 'house') return t('Claim full house');
  if (stage === 'twoline') return t('Claim 2 lines');
  if (stage === 'line') return t('Claim 1 line');
  return t('Claim');
}

function stageText(t, stage) {
  if (stage === 'house') return t('Full house');
  if (stage === 'twoline') return t('2 lines');
  return t('1 line');
}

export function mountTickets(el, ctx, opts) {
  styles();
  const t = ctx.t;
  const status = h('p', { className: 'tg-big' });
  const lastHead = h('p', { className: 'note', text: t('Last call') });
  const last = h('div', { className: `tb-last${opts.song ? ' tb-songcall' : ''}`, dir: 'auto' });
  const lastText = opts.song ? last.appendChild(h('span', { className: 'lw-fit', dir: 'auto' })) : last;
  const open = h('p', { className: 'note' });
  const outcome = h('p', { className: 'tg-msg tb-outcome' });
  const msg = h('p', { className: 'tg-msg', attrs: { 'data-role': 'msg' } });
  const send = sender(ctx, msg);
  const joinBtn = h('button', { text: t('Join the game'), on: { click: () => send({ action: 'join', name: ctx.name }, joinBtn, t('You are in.')) } });
  const claimBtn = h('button', { className: 'tb-claim', text: t('Claim'), on: { click: () => send({ action: 'claim', kind: current?.openStage }, claimBtn, '') } });
  const paper = h('p', { className: 'note', text: t('Your ticket is on paper. Mark it as the calls come.') });
  const closed = h('p', { className: 'note', text: t('New registrations are closed until this event is finished') });
  const codeInput = h('input', { type: 'text', autocomplete: 'off', maxLength: 16, attrs: { 'aria-label': t('Ticket code'), placeholder: t('Ticket code') } });
  const codeBtn = h('button', {
    text: t('Add ticket'),
    on: {
      click: async () => {
        const code = codeInput.value.trim();
        if (!code) { msg.className = 'tg-msg bad'; setText(msg, t('Type the code from the host.')); return; }
        const r = await send({ action: 'code', code }, codeBtn, t('Your ticket is here.'));
        if (r?.ok) codeInput.value = '';
      },
    },
  });
  const codeBox = h('div', { className: 'tb-code' }, codeInput, codeBtn);
  const cardsBox = h('div');
  const calledHead = h('h3', { text: t('Called so far') });
  const called = h('div', { className: `tb-called${opts.song ? ' tb-songlist' : ''}` });
  const winHead = h('h3', { text: t('Winners') });
  const winners = h('div');
  const root = h('section', { className: `card tg ${opts.className}` },
    h('h2', { text: opts.title(t) }), status, joinBtn, closed, lastHead, last, open, claimBtn, outcome, msg, paper, codeBox,
    cardsBox, calledHead, called, winHead, winners);
  el.appendChild(root);
  const cardList = keyed(cardsBox);
  const calledItems = keyed(called);
  const winList = keyed(winners);
  let current = null;

  function dab(cardId, value) {
    if (!current || current.autoDab) return;
    // a dab is quiet: the cell shows it at the next update; only a refusal is said
    ctx.act({ action: 'dab', card: cardId, n: value }).catch((err) => {
      msg.className = 'tg-msg bad';
      setText(msg, err?.message || t('That did not work.'));
    });
  }

  // A title over an artist, each read in its own direction.
  const songLines = (el) => el.append(h('span', { className: 'tb-title lw-fit', dir: 'auto' }), h('span', { className: 'tb-artist lw-fit', dir: 'auto' }));
  const setSong = (el, [title, artist]) => { setFitText(el.children[0], title); setFitText(el.children[1], artist); };

  function makeCard(card) {
    const wrap = h('div', { className: 'tb-card', attrs: { 'data-card': card.id } });
    const cell = (value) => {
      const b = h('button', { className: `tb-cell${value ? '' : ' tb-blank'}`, disabled: !value, dir: 'auto' });
      if (value) b.addEventListener('click', () => dab(card.id, value));
      return b;
    };
    if (opts.song) {
      wrap.classList.add('tb-songs');
      wrap.cells = [];
      for (const row of card.rows) {
        const line = h('div', { className: 'tb-line' });
        for (const value of row) {
          const b = value ? cell(value) : null;
          if (b) {
            b.classList.add('tb-song');
            songLines(b);
            line.appendChild(b);
          }
          wrap.cells.push(b);
        }
        wrap.appendChild(line);
      }
      return wrap;
    }
    const grid = h('div', { className: 'tb-grid' });
    grid.style.gridTemplateColumns = `repeat(${card.rows[0].length}, 1fr)`;
    wrap.appendChild(grid);
    wrap.cells = card.rows.flat().map((value) => grid.appendChild(cell(value)));
    return wrap;
  }

  function paintCard(wrap, card) {
    const v = current;
    const calledSet = new Set(v.called);
    const dabs = new Set(card.dabs);
    card.rows.flat().forEach((value, i) => {
      const b = wrap.cells[i];
      if (!value || !b) return;
      if (opts.song) setSong(b, opts.song(v, value));
      else setText(b, opts.cell(v, value));
      const isCalled = calledSet.has(value);
      setAttr(b, 'data-called', v.markCalled && isCalled ? '1' : '0');
      setAttr(b, 'data-dab', (v.autoDab && isCalled) || dabs.has(value) ? '1' : '0');
    });
  }

  return {
    update(v) {
      if (!v) return;
      current = v;
      const step = v.step;
      let line = t('Eyes down');
      if (v.paused) line = t('Paused');
      else if (step === 'lobby') line = v.joined ? t('You are in. The game starts soon.') : t('Tap Join the game to play');
      else if (step === 'teams') line = t('Teams are forming');
      else if (step === 'paused') line = t('Paused for a claim check');
      else if (step === 'housewait' || step === 'results') line = t('Game over');
      setText(status, line);
      // a closed registration offers no join
      show(joinBtn, !!v.canJoin && !v.closed);
      show(closed, !!v.closed);
      const lastCall = opts.last(v);
      show(lastHead, !!lastCall);
      show(last, !!lastCall);
      if (opts.song) setFitText(lastText, lastCall);
      else setText(last, lastCall);
      show(open, !!v.openStage);
      setText(open, v.openStage ? t('Playing for: {prize}', { prize: stageText(t, v.openStage) }) : '');
      show(claimBtn, !!v.joined && !!v.openStage && (v.cards.length > 0 || v.canClaim));
      enable(claimBtn, !!v.canClaim && !v.paused);
      setText(claimBtn, claimText(t, v.openStage));
      let out = '';
      let cls = 'tg-msg tb-outcome';
      if (v.claimWaiting) out = t('Your claim is with the host.');
      else if (v.outcome?.result === 'won') { out = t('You won {prize}!', { prize: stageText(t, v.outcome.kind) }); cls += ' good'; }
      else if (v.outcome?.result === 'false') { out = t('The host found no win on that claim. Play on.'); cls += ' bad'; }
      outcome.className = cls;
      setText(outcome, out);
      show(paper, !!v.joined && !!v.paperOnly);
      show(codeBox, !!v.joined && !!v.codeBox);
      const cards = v.autoArrange ? [...v.cards].sort((a, b) => a.left - b.left) : v.cards;
      cardList(cards, (c) => c.id, makeCard, paintCard);
      const list = opts.calledList(v);
      show(calledHead, list.length > 0);
      calledItems(list, (x) => x.key, () => {
        const e = h('span', { className: 'tb-call', dir: 'auto' });
        if (opts.song) songLines(e);
        return e;
      }, (e, x) => (opts.song ? setSong(e, [x.title, x.artist]) : setText(e, x.text)));
      show(winHead, (v.winners ?? []).length > 0);
      winList((v.winners ?? []).map((w, i) => ({ ...w, i })), (w) => w.i,
        () => h('p', { className: 'note', dir: 'auto' }),
        (e, w) => setText(e, `${w.name || t('Paper ticket')} · ${stageText(t, w.kind)}`));
    },
    unmount() { root.remove(); },
  };
}
