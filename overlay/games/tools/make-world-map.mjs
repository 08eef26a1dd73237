// Draws the place game's world maps, web/world-low.jpg (1024 x 512) and
// web/world-map.jpg (2048 x 1024), from the Natural Earth land and country
// shapes of the world-atlas package (public domain data): equirectangular,
// longitude -180..180 from left to right, latitude 90..-90 from top to bottom.
//
//   npm install && node make-world-map.mjs ../../../wall/web
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import jpeg from 'jpeg-js';

const require = createRequire(import.meta.url);
const outDir = path.resolve(process.argv[2] || '../../../wall/web');

const OCEAN = [16, 38, 62];
const LAND = [64, 92, 74];
const BORDER = [120, 150, 124];
const GRID = [30, 56, 84];
const SS = 3; // supersampling per axis

function loadTopo(name) {
  return JSON.parse(fs.readFileSync(require.resolve(`world-atlas/${name}`), 'utf8'));
}

// Decodes the quantised, delta-encoded arcs of a TopoJSON topology.
function decodeArcs(topo) {
  const [sx, sy] = topo.transform.scale;
  const [tx, ty] = topo.transform.translate;
  return topo.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => {
      x += dx;
      y += dy;
      return [x * sx + tx, y * sy + ty];
    });
  });
}

function ringPoints(arcs, ids) {
  const pts = [];
  for (const id of ids) {
    const arc = id < 0 ? arcs[~id].slice().reverse() : arcs[id];
    for (let i = pts.length ? 1 : 0; i < arc.length; i++) pts.push(arc[i]);
  }
  return pts;
}

function polygonsOf(topo, objectName) {
  const arcs = decodeArcs(topo);
  const rings = [];
  const visit = (g) => {
    if (g.type === 'GeometryCollection') g.geometries.forEach(visit);
    else if (g.type === 'Polygon') g.arcs.forEach((r) => rings.push(ringPoints(arcs, r)));
    else if (g.type === 'MultiPolygon') g.arcs.forEach((p) => p.forEach((r) => rings.push(ringPoints(arcs, r))));
  };
  visit(topo.objects[objectName]);
  return rings;
}

// The shapes are spherical: a ring may cross the 180th meridian or go round a
// pole. Longitudes are made continuous along the ring, a ring round a pole is
// closed along the pole's edge of the map, and every ring is also drawn shifted
// by a full turn either way so the part past the map's edge shows on the other.
function planarRings(rings) {
  const out = [];
  for (const ring of rings) {
    if (ring.length < 3) continue;
    const pts = [ring[0].slice()];
    for (let i = 1; i < ring.length; i++) {
      let lon = ring[i][0];
      const prev = pts[pts.length - 1][0];
      while (lon - prev > 180) lon -= 360;
      while (lon - prev < -180) lon += 360;
      pts.push([lon, ring[i][1]]);
    }
    const net = pts[pts.length - 1][0] - pts[0][0];
    if (Math.abs(net) > 180) {
      const meanLat = pts.reduce((s, p) => s + p[1], 0) / pts.length;
      const pole = meanLat < 0 ? -90 : 90;
      pts.push([pts[pts.length - 1][0], pole], [pts[0][0], pole]);
    }
    for (const shift of [-360, 0, 360]) out.push(pts.map(([lon, lat]) => [lon + shift, lat]));
  }
  return out;
}

// Even-odd scanline fill of all rings into a coverage mask of W x H samples.
function fillMask(rings, W, H) {
  const mask = new Uint8Array(W * H);
  const edges = [];
  for (const ring of planarRings(rings)) {
    for (let i = 0; i < ring.length; i++) {
      const a = ring[i];
      const b = ring[(i + 1) % ring.length];
      const x0 = ((a[0] + 180) / 360) * W;
      const y0 = ((90 - a[1]) / 180) * H;
      const x1 = ((b[0] + 180) / 360) * W;
      const y1 = ((90 - b[1]) / 180) * H;
      if (y0 === y1) continue;
      const top = Math.min(y0, y1);
      const bot = Math.max(y0, y1);
      edges.push({ top, bot, x0, y0, k: (x1 - x0) / (y1 - y0) });
    }
  }
  edges.sort((p, q) => p.top - q.top);
  let next = 0;
  let active = [];
  for (let row = 0; row < H; row++) {
    const yc = row + 0.5;
    while (next < edges.length && edges[next].top <= yc) active.push(edges[next++]);
    active = active.filter((e) => e.bot > yc);
    const xs = [];
    for (const e of active) if (e.top <= yc) xs.push(e.x0 + (yc - e.y0) * e.k);
    xs.sort((p, q) => p - q);
    for (let i = 0; i + 1 < xs.length; i += 2) {
      const from = Math.max(0, Math.ceil(xs[i] - 0.5));
      const to = Math.min(W - 1, Math.floor(xs[i + 1] - 0.5));
      for (let x = from; x <= to; x++) mask[row * W + x] = 1;
    }
  }
  return mask;
}

function strokeRings(rings, W, H, width) {
  const mask = new Uint8Array(W * H);
  const r = width / 2;
  const dot = (cx, cy) => {
    for (let y = Math.floor(cy - r); y <= Math.ceil(cy + r); y++) {
      if (y < 0 || y >= H) continue;
      for (let x = Math.floor(cx - r); x <= Math.ceil(cx + r); x++) {
        if (x < 0 || x >= W) continue;
        if ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r) mask[y * W + x] = 1;
      }
    }
  };
  for (const ring of rings) {
    for (let i = 0; i + 1 < ring.length; i++) {
      const a = ring[i];
      const b = ring[i + 1];
      // Seams along the map's edge and jumps across it are no border.
      if (Math.abs(a[0]) >= 179.99 && Math.abs(b[0]) >= 179.99) continue;
      if (Math.abs(a[0] - b[0]) > 180) continue;
      if (a[1] <= -89.9 && b[1] <= -89.9) continue;
      const x0 = ((a[0] + 180) / 360) * W;
      const y0 = ((90 - a[1]) / 180) * H;
      const x1 = ((b[0] + 180) / 360) * W;
      const y1 = ((90 - b[1]) / 180) * H;
      const steps = Math.max(1, Math.ceil(Math.hypot(x1 - x0, y1 - y0) / Math.max(r, 0.5)));
      for (let s = 0; s <= steps; s++) dot(x0 + ((x1 - x0) * s) / steps, y0 + ((y1 - y0) * s) / steps);
    }
  }
  return mask;
}

function draw(width, height, land, countries) {
  const W = width * SS;
  const H = height * SS;
  const landMask = fillMask(land, W, H);
  const borderMask = strokeRings(countries, W, H, Math.max(1, SS * (width >= 2048 ? 1.1 : 0.8)));
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const lon = (x + 0.5) / width * 360 - 180;
      const lat = 90 - (y + 0.5) / height * 180;
      let ocean = OCEAN;
      const gx = Math.abs(((lon + 180) % 30) - 0) < 360 / width || Math.abs(((lat + 90) % 30)) < 180 / height;
      if (gx) ocean = GRID;
      let acc = [0, 0, 0];
      for (let sy = 0; sy < SS; sy++) {
        for (let sx = 0; sx < SS; sx++) {
          const i = (y * SS + sy) * W + x * SS + sx;
          const c = borderMask[i] && landMask[i] ? BORDER : landMask[i] ? LAND : ocean;
          acc[0] += c[0];
          acc[1] += c[1];
          acc[2] += c[2];
        }
      }
      const o = (y * width + x) * 4;
      data[o] = Math.round(acc[0] / (SS * SS));
      data[o + 1] = Math.round(acc[1] / (SS * SS));
      data[o + 2] = Math.round(acc[2] / (SS * SS));
      data[o + 3] = 255;
    }
  }
  return jpeg.encode({ data, width, height }, 88).data;
}

const land = polygonsOf(loadTopo('land-50m.json'), 'land');
const countries = polygonsOf(loadTopo('countries-50m.json'), 'countries');
fs.mkdirSync(outDir, { recursive: true });
for (const [name, w] of [['world-low.jpg', 1024], ['world-map.jpg', 2048]]) {
  const file = path.join(outDir, name);
  fs.writeFileSync(file, draw(w, w / 2, land, countries));
  console.log(`${file}: ${w} x ${w / 2}`);
}
