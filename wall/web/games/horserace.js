// Race game on a guest's phone: join in the lobby, pick a runner while the odds show (a new pick replaces
// the old one until betting closes), watch the race, and, for a winner, the code to show the host.
import { ensureStyles, h, setText, show, enable, setAttr, stepClears, countdown, keyed, viewLines } from './kit.js';

export function mount(el, ctx) {
  ensureStyles();
  const t = ctx.t;
  const { prize, status, clock, msg, send } = viewLines(ctx);
  const newStep = stepClears(msg);
  let view = null;
  const joinBtn = h('button', { text: t('Join the race'), on: { click: () => send({ action: 'join', name: ctx.name }, joinBtn, t('You are in.')) } });
  const lanesBox = h('div');
  const codeBox = h('div', { hidden: true }, h('p', { className: 'tg-big', text: t('You won! Show this code to the host') }));
  const code = h('p', { className: 'tg-code' });
  codeBox.appendChild(code);
  const collected = h('p', { className: 'note', text: t('Prize collected.'), hidden: true });
  codeBox.appendChild(collected);
  const root = h('section', { className: 'tg tg-race' }, h('h2', { text: t('Race Game') }), prize, status, clock, joinBtn, codeBox, lanesBox, msg);
  el.appendChild(root);
  const lanes = keyed(lanesBox);
  const timer = countdown(clock);

  const pick = (lane, button) => {
    if (!view || view.phase !== 'bets' || !view.joined) return;
    send({ action: 'bet', horse: lane }, button, t('Runner picked. You can change it until betting closes.'));
  };

  return {
    update(v) {
      if (!v) return;
      view = v;
      setText(prize, v.prize ? t('Prize: {prize}', { prize: v.prize }) : '');
      const step = v.step;
      newStep(step);
      let line = '';
      if (v.kicked) line = t('The host took you out of this game.');
      else if (v.paused) line = t('Paused');
      else if (step === 'lobby') line = v.joined ? t('Odds open next, then pick a runner') : t('Tap Join and put your name in');
      else if (step === 'bets') line = !v.joined ? t('Tap Join and put your name in') : v.horse ? t('Your runner is picked') : t('Pick a runner');
      else if (step === 'race') line = t('They are off! Watch the screen');
      else if (step === 'results') {
        const w = (v.runners ?? []).find((r) => r.lane === v.winner);
        line = w ? t('Winner: {name}', { name: `${w.face} ${w.name}` }) : t('The race is over');
      }
      setText(status, line);
      timer.set(step === 'lobby' || step === 'bets' ? v.remainMs : 0, !v.paused);
      show(joinBtn, !!v.canJoin);
      show(codeBox, !!v.won && !!v.code);
      setText(code, v.code ?? '');
      show(collected, !!v.confirmed);
      const open = step === 'bets' && v.joined && !v.paused;
      lanes(v.runners ?? [], (r) => r.lane, (r) => {
        const b = h('button', { className: 'tg-lane', type: 'button' },
          h('span', { className: 'tg-face' }), h('span', { className: 'tg-name', dir: 'auto' }), h('span', { className: 'tg-bets note' }), h('span', { className: 'tg-odds' }));
        b.addEventListener('click', () => pick(r.lane, b));
        return b;
      }, (b, r) => {
        b.style.setProperty('--tg-c', r.color);
        const [face, name, bets, odds] = b.children;
        setText(face, r.face);
        setText(name, r.name);
        setText(bets, !r.bets ? '' : r.bets === 1 ? t('1 pick') : t('{n} picks', { n: r.bets }));
        setText(odds, r.odds);
        setAttr(b, 'aria-pressed', v.horse === r.lane);
        enable(b, open);
        if (step === 'results' && r.lane === v.winner) setText(name, t('{name} · Winner', { name: r.name }));
      });
    },
    unmount() { timer.stop(); root.remove(); },
  };
}
