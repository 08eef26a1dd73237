// The guests' touch pad for the crowd-steered touch games: five large buttons (up, left, down, right,
// centre), the game's hint, the current vote standing and a mark of the step the guest's tap counted for.
// No join: the guest id is enough. Built once; update() changes it in place, so a button is never rebuilt
// under a finger.
//
// mount(el, ctx): ctx {act(body) -> Promise<reply>, t(englishText), gid, name, lang}
// update(view): the game's guest view {active, game, hint, dirs, phase, step, votes, mine, remain, ...}

import { addStyleOnce } from './kit.js';

const BUTTONS = [
  { dir: 'up', glyph: '▲', area: 'u' },
  { dir: 'left', glyph: '◀', area: 'l' },
  { dir: 'centre', glyph: '●', area: 'c' },
  { dir: 'right', glyph: '▶', area: 'r' },
  { dir: 'down', glyph: '▼', area: 'd' },
];

const STYLE_ID = 'touch-pad-style';
const STYLE = `
.tp { user-select: none; -webkit-user-select: none; touch-action: manipulation; }
.tp-title { font-size: 20px; margin: 0 0 6px; text-align: center; }
.tp-hint { font-size: 18px; font-weight: 600; margin: 0 0 10px; text-align: center; }
.tp-state { text-align: center; color: var(--dim); font-size: 15px; min-height: 22px; margin: 0 0 10px; }
.tp-pad { display: grid; gap: 10px; grid-template-columns: repeat(3, 1fr);
  grid-template-areas: ". u ." "l c r" ". d ."; max-width: 360px; margin: 0 auto; }
.tp-pad button { position: relative; overflow: hidden; margin: 0; padding: 0; min-height: 92px; border-radius: 18px;
  background: var(--field); border: 2px solid var(--line); color: var(--text); font-size: 34px; }
.tp-pad button .tp-bar { position: absolute; left: 0; right: 0; bottom: 0; height: 0; background: var(--accent);
  opacity: 0.35; transition: height 120ms linear; pointer-events: none; }
.tp-pad button .tp-g { position: relative; display: block; line-height: 1; }
.tp-pad button .tp-n { position: relative; display: block; font-size: 14px; min-height: 18px; color: var(--dim); }
.tp-pad button.tp-lead { border-color: var(--accent); }
.tp-pad button.tp-mine { box-shadow: 0 0 0 3px var(--yes) inset; }
.tp-pad button.tp-sent { background: var(--accent); }
.tp-pad button:disabled { opacity: 0.3; }
.tp-mark { text-align: center; font-size: 16px; font-weight: 600; min-height: 24px; margin: 12px 0 0; color: var(--yes); }
.tp-mark.tp-wait { color: var(--accent); }
.tp-msg { text-align: center; font-size: 14px; min-height: 20px; margin: 6px 0 0; color: var(--no); }
`;

function ensureStyle(doc) {
  addStyleOnce(STYLE_ID, STYLE, doc);
}

function node(doc, tag, cls, text) {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

const fill = (text, vars = {}) => text.replace(/\{(\w+)\}/g, (m, k) => (k in vars ? String(vars[k]) : m));

// The three games' hints as the wall sends them, each looked up by its literal phrase.
function hintText(t, hint) {
  if (hint === 'Arrows steer. Centre boosts.') return t('Arrows steer. Centre boosts.');
  if (hint === 'Up and down move the paddle.') return t('Up and down move the paddle.');
  if (hint === 'Left and right move the paddle. Clear the bricks.') return t('Left and right move the paddle. Clear the bricks.');
  return hint || '';
}

// The game's name as the wall sends it, each looked up by its literal phrase.
function titleText(t, title) {
  if (title === 'Snake') return t('Snake');
  if (title === 'Pong') return t('Pong');
  if (title === 'Breakout') return t('Breakout');
  return title || '';
}

function dirLabel(t, dir) {
  if (dir === 'up') return t('Up');
  if (dir === 'left') return t('Left');
  if (dir === 'centre') return t('Centre');
  if (dir === 'right') return t('Right');
  return t('Down');
}

export function mount(el, ctx) {
  const doc = el.ownerDocument;
  const t = ctx && typeof ctx.t === 'function' ? ctx.t : fill;
  ensureStyle(doc);

  const root = node(doc, 'div', 'tp');
  const title = node(doc, 'h2', 'tp-title');
  const hint = node(doc, 'p', 'tp-hint');
  const state = node(doc, 'p', 'tp-state');
  const pad = node(doc, 'div', 'tp-pad');
  const mark = node(doc, 'p', 'tp-mark');
  const msg = node(doc, 'p', 'tp-msg');
  mark.setAttribute('aria-live', 'polite');
  msg.setAttribute('aria-live', 'polite');

  let view = null;
  let sentTap = null;   // {step, held} from the last reply, until a view shows it
  const buttons = new Map();
  for (const b of BUTTONS) {
    const btn = node(doc, 'button', '');
    btn.type = 'button';
    btn.style.gridArea = b.area;
    btn.dataset.dir = b.dir;
    btn.setAttribute('aria-label', dirLabel(t, b.dir));
    const bar = node(doc, 'span', 'tp-bar');
    const glyph = node(doc, 'span', 'tp-g', b.glyph);
    const count = node(doc, 'span', 'tp-n');
    btn.append(bar, glyph, count);
    btn.addEventListener('click', () => send(b.dir, btn));
    pad.appendChild(btn);
    buttons.set(b.dir, { btn, bar, count });
  }
  root.append(title, hint, state, pad, mark, msg);
  el.appendChild(root);

  async function send(dir, btn) {
    if (!view || !view.active) return;
    btn.classList.add('tp-sent');
    setTimeout(() => btn.classList.remove('tp-sent'), 140);
    let reply;
    try {
      reply = await ctx.act({ action: 'tap', dir, step: view.step });
    } catch (e) {
      reply = { ok: false, error: e && e.status ? e.message : '' }; // the wall's refusal, translated by ctx.act
    }
    if (reply && reply.ok) {
      msg.textContent = '';
      sentTap = { step: reply.step, held: Boolean(reply.held), dir };
      paintMark();
      paintMine();
    } else {
      msg.textContent = (reply && reply.error) || t('Your tap did not reach the wall. Try again.');
    }
  }

  function mine() {
    const m = view && view.mine;
    if (sentTap && (!m || sentTap.step >= m.step)) return sentTap;
    return m || null;
  }

  function paintMark() {
    const m = mine();
    mark.classList.remove('tp-wait');
    // a held tap never counts once the round stopped (a new round opens an empty step)
    if (!m || !view || !view.active || view.phase !== 'play') {
      mark.textContent = '';
      return;
    }
    if (m.step > view.step) {
      mark.textContent = t('Your tap waits for step {step}.', { step: m.step });
      mark.classList.add('tp-wait');
    } else if (m.step === view.step) {
      mark.textContent = t('Your tap counts in step {step}.', { step: m.step });
    } else {
      mark.textContent = t('Your last tap counted in step {step}.', { step: m.step });
    }
  }

  function paintMine() {
    const m = mine();
    for (const [dir, b] of buttons) {
      b.btn.classList.toggle('tp-mine', Boolean(m && view && m.step === view.step && m.dir === dir));
    }
  }

  function stateText(v) {
    if (!v.active) return t('No touch game is running.');
    if (v.phase === 'paused') return t('Paused');
    if (v.phase === 'intro') return t('The game starts in {seconds} seconds.', { seconds: Math.max(1, Math.ceil(v.remain || 0)) });
    if (v.phase === 'score') return t('Round over. Score {score}. The next round starts soon.', { score: v.score || 0 });
    if (v.phase === 'results') return t('Game over. Score {score}.', { score: v.score || 0 });
    return `${t('Step {step}', { step: v.step })}  ·  ${t('Score {score}', { score: v.score || 0 })}${v.unlimited ? `  ·  ${t('Every tap counts')}` : ''}`;
  }

  function update(v) {
    view = v && typeof v === 'object' ? v : { active: false };
    if (sentTap && view.mine && view.mine.step > sentTap.step) sentTap = null;
    title.textContent = titleText(t, view.title);
    hint.textContent = hintText(t, view.hint);
    state.textContent = stateText(view);
    const playing = Boolean(view.active) && view.phase === 'play';
    const dirs = new Set(Array.isArray(view.dirs) ? view.dirs : []);
    const votes = view.votes && typeof view.votes === 'object' ? view.votes : {};
    const top = Math.max(1, ...BUTTONS.map((b) => Number(votes[b.dir]) || 0));
    for (const b of BUTTONS) {
      const { btn, bar, count } = buttons.get(b.dir);
      const used = dirs.has(b.dir);
      const n = used ? Number(votes[b.dir]) || 0 : 0;
      btn.disabled = !playing || !used;
      bar.style.height = `${Math.round((100 * n) / top)}%`;
      count.textContent = n > 0 ? String(n) : '';
      btn.classList.toggle('tp-lead', n > 0 && n === top);
    }
    paintMark();
    paintMine();
  }

  return {
    update,
    unmount() {
      root.remove();
      view = null;
    },
  };
}
