// A zoomable world map for the place game: the wall's own equirectangular map image (longitude -180..180
// left to right, latitude 90..-90 top to bottom), dragged with one finger, pinched or wheeled to zoom, tapped
// to drop a pin. Markers keep their size at every zoom. The zoom buttons stand under the map, so no pin ever
// hides beneath them; a pin too close to the map's top edge to stand above its point hangs below it instead.
// No tiles, no outside requests.
import { h, setAttr } from './kit.js';

const MAX_ZOOM = 12;
const TAP_PX = 10; // a press that moves less than this is a tap
const TAP_MS = 600;
const MARK_PX = 32; // a marker's height over its point, with a little room

const CSS = `
.tg-map-box { margin-top: 10px; }
.tg-map { position: relative; width: 100%; aspect-ratio: 2 / 1; overflow: hidden; border-radius: 12px; background: #0c1828;
  touch-action: none; user-select: none; -webkit-user-select: none; cursor: crosshair; }
.tg-map-in { position: absolute; left: 0; top: 0; width: 100%; height: 100%; transform-origin: 0 0; }
.tg-map-in img { width: 100%; height: 100%; display: block; pointer-events: none; }
.tg-map-in svg { position: absolute; left: 0; top: 0; width: 100%; height: 100%; overflow: visible; pointer-events: none; }
.tg-mark { position: absolute; width: 22px; height: 30px; margin: -30px 0 0 -11px; transform-origin: 50% 100%; pointer-events: none; }
.tg-mark::before { content: ''; position: absolute; left: 2px; top: 0; width: 18px; height: 18px; border-radius: 50% 50% 50% 0;
  transform: rotate(-45deg) translate(-2px, 4px); background: var(--tg-c, #ff7a18); border: 2px solid #fff; }
.tg-mark.tg-below { transform-origin: 50% 100%; }
.tg-zoom { display: flex; justify-content: flex-end; gap: 8px; margin-top: 6px; }
.tg-zoom button { width: 48px; height: 40px; min-height: 0; margin: 0; padding: 0; font-size: 22px; font-weight: 800; border-radius: 10px; }
`;

function ensureMapStyles(doc = document) {
  if (doc.getElementById('tavro-place-map')) return;
  const s = doc.createElement('style');
  s.id = 'tavro-place-map';
  s.textContent = CSS;
  doc.head.appendChild(s);
}

/** Degrees of a point at fractions (fx, fy) of the map. */
export function pointAt(fx, fy) {
  const lon = Math.min(180, Math.max(-180, fx * 360 - 180));
  const lat = Math.min(90, Math.max(-90, 90 - fy * 180));
  return { lat: Math.round(lat * 1e5) / 1e5, lon: Math.round(lon * 1e5) / 1e5 };
}

/** Fractions of the map where a point lies. */
export function fractionsOf(lat, lon) {
  return { fx: (lon + 180) / 360, fy: (90 - lat) / 180 };
}

/**
 * The map in a new element. opts: {onTap(point), zoomIn, zoomOut (labels)}. Returns {el, setPins(list),
 * setLine(a, b), setTappable(on), reset()} where a pin is {id, lat, lon, color}.
 */
export function worldMap(opts = {}) {
  ensureMapStyles();
  const img = h('img', { alt: '', src: '/world-low.jpg', attrs: { draggable: 'false' } });
  const svgNs = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(svgNs, 'svg');
  svg.setAttribute('viewBox', '0 0 1000 500');
  svg.setAttribute('preserveAspectRatio', 'none');
  const line = document.createElementNS(svgNs, 'line');
  line.setAttribute('stroke', '#fff');
  line.setAttribute('stroke-dasharray', '6 6');
  line.setAttribute('vector-effect', 'non-scaling-stroke');
  line.setAttribute('stroke-width', '2');
  svg.appendChild(line);
  const inner = h('div', { className: 'tg-map-in' }, img);
  inner.appendChild(svg);
  const zoomIn = h('button', { type: 'button', text: '+', attrs: { 'aria-label': opts.zoomIn ?? '+' } });
  const zoomOut = h('button', { type: 'button', text: '−', attrs: { 'aria-label': opts.zoomOut ?? '-' } });
  const area = h('div', { className: 'tg-map', attrs: { role: 'application' } }, inner);
  const el = h('div', { className: 'tg-map-box' }, area, h('div', { className: 'tg-zoom' }, zoomIn, zoomOut));
  const marks = new Map();
  let s = 1;
  let tx = 0;
  let ty = 0;
  let tappable = false;
  let big = false;
  const down = new Map(); // pointerId → {x, y, x0, y0, at}
  let pinch = null;

  const size = () => ({ w: area.clientWidth || 1, hgt: area.clientHeight || 1 });
  function clamp() {
    const { w, hgt } = size();
    s = Math.min(MAX_ZOOM, Math.max(1, s));
    tx = Math.min(0, Math.max(w - w * s, tx));
    ty = Math.min(0, Math.max(hgt - hgt * s, ty));
  }
  function paint() {
    clamp();
    inner.style.transform = `translate(${tx}px, ${ty}px) scale(${s})`;
    const { hgt } = size();
    for (const m of marks.values()) {
      // the marker is 30 px over its point; nearer the top edge than that it hangs below the point
      const below = Number(m.dataset.fy) * hgt * s + ty < MARK_PX;
      m.classList.toggle('tg-below', below);
      m.style.transform = `scale(${1 / s})${below ? ' rotate(180deg)' : ''}`;
    }
    if (s > 1.6 && !big) { big = true; img.src = '/world-map.jpg'; }
  }
  /** Zoom by factor k around the point (px, py) of the element. */
  function zoomAt(k, px, py) {
    const before = s;
    s = Math.min(MAX_ZOOM, Math.max(1, s * k));
    const r = s / before;
    tx = px - (px - tx) * r;
    ty = py - (py - ty) * r;
    paint();
  }
  const local = (e) => {
    const r = area.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };

  area.addEventListener('pointerdown', (e) => {
    area.setPointerCapture?.(e.pointerId);
    const p = local(e);
    down.set(e.pointerId, { x: p.x, y: p.y, x0: p.x, y0: p.y, at: Date.now() });
    if (down.size === 2) {
      const [a, b] = [...down.values()];
      pinch = { d: Math.hypot(a.x - b.x, a.y - b.y) || 1 };
    }
  });
  area.addEventListener('pointermove', (e) => {
    const d = down.get(e.pointerId);
    if (!d) return;
    const p = local(e);
    if (down.size === 1) {
      tx += p.x - d.x;
      ty += p.y - d.y;
      d.x = p.x;
      d.y = p.y;
      paint();
      return;
    }
    d.x = p.x;
    d.y = p.y;
    const [a, b] = [...down.values()];
    const dist = Math.hypot(a.x - b.x, a.y - b.y) || 1;
    if (pinch) zoomAt(dist / pinch.d, (a.x + b.x) / 2, (a.y + b.y) / 2);
    pinch = { d: dist };
    for (const q of down.values()) q.moved = true;
  });
  const up = (e) => {
    const d = down.get(e.pointerId);
    if (!d) return;
    down.delete(e.pointerId);
    if (down.size < 2) pinch = null;
    const p = local(e);
    const tap = !d.moved && down.size === 0 && Math.hypot(p.x - d.x0, p.y - d.y0) < TAP_PX && Date.now() - d.at < TAP_MS;
    if (tap && tappable && e.type === 'pointerup') {
      const { w, hgt } = size();
      opts.onTap?.(pointAt((p.x - tx) / s / w, (p.y - ty) / s / hgt));
    }
  };
  area.addEventListener('pointerup', up);
  area.addEventListener('pointercancel', up);
  area.addEventListener('wheel', (e) => {
    e.preventDefault();
    const p = local(e);
    zoomAt(e.deltaY < 0 ? 1.25 : 0.8, p.x, p.y);
  }, { passive: false });
  zoomIn.addEventListener('click', () => { const { w, hgt } = size(); zoomAt(1.6, w / 2, hgt / 2); });
  zoomOut.addEventListener('click', () => { const { w, hgt } = size(); zoomAt(1 / 1.6, w / 2, hgt / 2); });

  return {
    el,
    setPins(list) {
      const seen = new Set();
      for (const p of list) {
        seen.add(p.id);
        let m = marks.get(p.id);
        if (!m) {
          m = h('span', { className: 'tg-mark' });
          m.dataset.pin = p.id;
          inner.appendChild(m);
          marks.set(p.id, m);
        }
        const { fx, fy } = fractionsOf(p.lat, p.lon);
        m.style.left = `${fx * 100}%`;
        m.style.top = `${fy * 100}%`;
        m.dataset.fy = String(fy);
        m.style.setProperty('--tg-c', p.color);
        setAttr(m, 'data-lat', p.lat);
        setAttr(m, 'data-lon', p.lon);
      }
      for (const [id, m] of marks) if (!seen.has(id)) { m.remove(); marks.delete(id); }
      paint();
    },
    setLine(a, b) {
      if (!a || !b) { line.setAttribute('visibility', 'hidden'); return; }
      const p = fractionsOf(a.lat, a.lon);
      const q = fractionsOf(b.lat, b.lon);
      line.setAttribute('visibility', 'visible');
      line.setAttribute('x1', p.fx * 1000); line.setAttribute('y1', p.fy * 500);
      line.setAttribute('x2', q.fx * 1000); line.setAttribute('y2', q.fy * 500);
    },
    setTappable(on) { tappable = !!on; area.style.cursor = on ? 'crosshair' : 'grab'; },
    reset() { s = 1; tx = 0; ty = 0; paint(); },
  };
}
