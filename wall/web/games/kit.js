// Small helpers shared by the guest game views: elements built once and updated in place, a feedback line
// for every tap, a local countdown, and the views' own styles (dark room, large touch targets).

const STYLE_ID = 'tavro-game-views';
const CSS = `
.tg { display: block; }
.tg-big { font-size: 28px; font-weight: 800; text-align: center; margin: 6px 0; }
.tg-clock { font-size: 22px; font-weight: 700; text-align: center; color: var(--accent, #ff7a18); font-variant-numeric: tabular-nums; }
.tg-code { font-size: 44px; font-weight: 800; letter-spacing: 0.12em; text-align: center; color: #facc15; margin: 8px 0; }
.tg-grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(96px, 1fr)); gap: 10px; margin-top: 10px; }
.tg-grid button, .tg-lane { margin: 0; min-height: 64px; border-radius: 14px; padding: 10px; font-size: 18px; }
.tg-lane { display: flex; align-items: center; gap: 12px; width: 100%; margin-top: 10px; text-align: left;
  background: var(--card, #20202a); border: 3px solid var(--tg-c, #444); color: var(--text, #f5f5fa); }
.tg-lane[aria-pressed="true"] { background: var(--tg-c, #444); }
.tg-lane .tg-face { font-size: 34px; }
.tg-lane .tg-name { flex: 1; font-weight: 700; }
.tg-lane .tg-odds { color: #facc15; font-weight: 800; }
.tg-box[data-open="1"] { background: #2a2a33; color: #a0a0b4; }
.tg-box[data-mine="1"] { outline: 3px solid #ff7a18; }
.tg-tile { display: inline-block; min-width: 64px; padding: 8px 10px; margin: 4px; border-radius: 10px; font-weight: 800;
  text-align: center; color: #111; }
.tg-code.tg-won { font-size: 34px; letter-spacing: normal; }
.tg-ticket { font-size: 40px; font-weight: 900; text-align: center; border-radius: 16px; padding: 18px 8px; color: #111; }
.tg-row { display: flex; gap: 10px; }
.tg-row > button { flex: 1; min-height: 64px; font-size: 20px; }
.tg-msg { min-height: 24px; font-size: 16px; text-align: center; margin: 8px 0 0; }
.tg-msg.bad { color: var(--no, #fb7185); }
.tg-msg.good { color: var(--yes, #34d399); }
[hidden] { display: none !important; }
`;

/** A view's own style sheet, added to the page once under its id. */
export function addStyleOnce(id, css, doc = document) {
  if (doc.getElementById(id)) return;
  const s = doc.createElement('style');
  s.id = id;
  s.textContent = css;
  doc.head.appendChild(s);
}

/** The styles every game view shares. */
export function ensureStyles(doc = document) {
  addStyleOnce(STYLE_ID, CSS, doc);
}

/** The lines every game view opens with: prize, big status, countdown, the tap feedback line and its sender. */
export function viewLines(ctx) {
  const msg = h('p', { className: 'tg-msg', attrs: { 'aria-live': 'polite' } });
  return {
    prize: h('p', { className: 'note' }),
    status: h('p', { className: 'tg-big' }),
    clock: h('p', { className: 'tg-clock' }),
    msg,
    send: sender(ctx, msg),
  };
}

/** An element with properties (className, text, hidden, attrs {...}, on {event: fn}) and children. */
export function h(tag, props = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'text') e.textContent = v;
    else if (k === 'attrs') for (const [a, av] of Object.entries(v)) e.setAttribute(a, av);
    else if (k === 'on') for (const [ev, fn] of Object.entries(v)) e.addEventListener(ev, fn);
    else e[k] = v;
  }
  for (const c of children) if (c) e.appendChild(c);
  return e;
}

/** Set only what changed, so nothing under a finger is replaced. */
export function setText(e, text) {
  const t = String(text ?? '');
  if (e.textContent !== t) e.textContent = t;
}

export function show(e, on) {
  if (e.hidden === !!on) e.hidden = !on;
}

export function setAttr(e, name, value) {
  const v = String(value);
  if (e.getAttribute(name) !== v) e.setAttribute(name, v);
}

export function enable(button, on) {
  if (button.disabled === !!on) button.disabled = !on;
}

/**
 * Send an action with feedback: the line says "Sending…" at once, then the result ("Done." or the caller's
 * own text, already translated) or the wall's error (ctx.act translates it). The tapped button stays where
 * it is; it is only disabled while the answer is on its way. Returns the reply.
 */
export function sender(ctx, line) {
  let seq = 0;
  return async (body, button, doneText = ctx.t('Done.')) => {
    const mine = ++seq;
    line.className = 'tg-msg';
    setText(line, ctx.t('Sending…'));
    if (button) button.dataset.busy = '1';
    let r;
    try {
      r = await ctx.act(body);
    } catch (e) {
      r = { ok: false, error: e?.message || ctx.t('No answer from the wall. Try again.') };
    }
    if (button) delete button.dataset.busy;
    if (mine !== seq) return r;
    const good = r && r.ok === true;
    line.className = `tg-msg ${good ? 'good' : 'bad'}`;
    line.dataset.at = String(Date.now());
    setText(line, good ? doneText : r?.error || ctx.t('That did not work.'));
    return r;
  };
}

/**
 * Clears the feedback line when the game moves to another step, unless the line is an answer of the last
 * few seconds (a tap that moved the game keeps its "Deal!"): an old "Done." would read as news.
 */
export function stepClears(line, keepMs = 3000) {
  let last;
  return (step) => {
    if (last !== undefined && step !== last && !(Date.now() - Number(line.dataset.at || 0) < keepMs)) {
      line.className = 'tg-msg';
      setText(line, '');
    }
    last = step;
  };
}

/** A countdown shown in `e` from the milliseconds the wall gave; it runs locally between updates. */
export function countdown(e) {
  let end = 0;
  let timer = 0;
  const paint = () => {
    const left = Math.max(0, end - Date.now());
    const s = Math.ceil(left / 1000);
    setText(e, left > 0 ? `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}` : '');
    if (left <= 0 && timer) { clearInterval(timer); timer = 0; }
  };
  return {
    set(remainMs, running = true) {
      end = Date.now() + Math.max(0, Number(remainMs) || 0);
      if (!running) { if (timer) clearInterval(timer); timer = 0; paint(); return; }
      if (!timer && remainMs > 0) timer = setInterval(paint, 250);
      paint();
    },
    stop() { if (timer) clearInterval(timer); timer = 0; },
  };
}

/** Keep one child element per key in `parent`, made by `make(item)` once, then updated by `paint(el, item)`. */
export function keyed(parent) {
  const byKey = new Map();
  return (items, key, make, paint) => {
    const seen = new Set();
    let prev = null;
    for (const item of items) {
      const k = String(key(item));
      seen.add(k);
      let el = byKey.get(k);
      if (!el) {
        el = make(item);
        byKey.set(k, el);
      }
      const want = prev ? prev.nextSibling : parent.firstChild;
      if (want !== el) parent.insertBefore(el, want);
      paint(el, item);
      prev = el;
    }
    for (const [k, el] of byKey) {
      if (!seen.has(k)) { el.remove(); byKey.delete(k); }
    }
  };
}
