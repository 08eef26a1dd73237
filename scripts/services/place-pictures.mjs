// Pictures for the place game's service stand-ins: small real PNG files drawn here (a sky, a sun, hills and
// a skyline that differ by seed), so the wall downloads, checks and shows genuine images without the
// internet. Plain Node.js: zlib for the compressed data, a table CRC for the chunks.
import zlib from 'node:zlib';

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A PNG file (8-bit RGB) of width × height from rgb(x, y) → [r, g, b]. */
export function encodePng(width, height, rgb) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let o = 0;
  for (let y = 0; y < height; y += 1) {
    raw[o++] = 0; // no filter
    for (let x = 0; x < width; x += 1) {
      const [r, g, b] = rgb(x, y);
      raw[o++] = r; raw[o++] = g; raw[o++] = b;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; ihdr[9] = 2; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

function rand(seed) {
  let s = (seed * 2654435761) >>> 0 || 1;
  return () => { s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0; return s / 4294967296; };
}

const mix = (a, b, t) => a.map((v, i) => Math.round(v + (b[i] - v) * t));

/** A landscape picture for a seed: its own sky colours, sun, hills and skyline. */
export function landscape(seed, width = 640, height = 400) {
  const r = rand(seed + 1);
  const skyTop = [Math.floor(r() * 80), Math.floor(60 + r() * 100), Math.floor(140 + r() * 115)];
  const skyLow = [Math.floor(200 + r() * 55), Math.floor(140 + r() * 100), Math.floor(90 + r() * 120)];
  const ground = [Math.floor(30 + r() * 90), Math.floor(70 + r() * 100), Math.floor(20 + r() * 60)];
  const sun = { x: width * (0.15 + r() * 0.7), y: height * (0.12 + r() * 0.25), r: height * (0.05 + r() * 0.06) };
  const hillA = r() * 6.28;
  const hillF = 2 + r() * 4;
  const towers = [];
  for (let i = 0, n = 4 + Math.floor(r() * 9); i < n; i += 1) {
    const w = width * (0.03 + r() * 0.07);
    towers.push({ x: r() * (width - w), w, h: height * (0.15 + r() * 0.4), shade: Math.floor(20 + r() * 60), spire: r() < 0.3 });
  }
  const horizon = height * 0.68;
  return encodePng(width, height, (x, y) => {
    const hill = horizon - height * 0.06 * (1 + Math.sin(hillA + (x / width) * hillF * Math.PI));
    for (const t of towers) {
      const top = horizon - t.h;
      const inSpire = t.spire && y < top && y >= top - t.w && Math.abs(x - (t.x + t.w / 2)) < (y - (top - t.w)) / 2;
      if ((x >= t.x && x < t.x + t.w && y >= top && y < horizon) || inSpire) {
        const lit = !inSpire && Math.floor((x - t.x) / 5) % 2 === 1 && Math.floor(y / 8) % 2 === 0 && ((Math.floor(x / 5) * 7 + Math.floor(y / 8) * 3) % 4) !== 0;
        return lit ? [250, 220, 120] : [t.shade, t.shade, t.shade + 15];
      }
    }
    if (y >= hill) return mix(ground, [10, 20, 10], (y - hill) / (height - hill + 1));
    if ((x - sun.x) ** 2 + (y - sun.y) ** 2 < sun.r ** 2) return [255, 236, 150];
    return mix(skyTop, skyLow, y / horizon);
  });
}
