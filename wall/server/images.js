// Image checks by content: the wall stores only real JPEG, PNG or WebP pictures of bounded size.

export const MAX_SIDE = 4096;
export const MAX_PIXELS = 20_000_000;

/** {type, ext, width, height} for a JPEG, PNG or WebP picture, or null. */
export function sniffImage(buf) {
  if (!Buffer.isBuffer(buf) || buf.length < 12) return null;
  if (buf[0] === 0x89 && buf.toString('latin1', 1, 4) === 'PNG' && buf.readUInt32BE(4) === 0x0d0a1a0a) {
    if (buf.length < 24 || buf.toString('latin1', 12, 16) !== 'IHDR') return null;
    return sized('image/png', 'png', buf.readUInt32BE(16), buf.readUInt32BE(20));
  }
  if (buf[0] === 0xff && buf[1] === 0xd8 && buf[2] === 0xff) return jpegSize(buf);
  if (buf.toString('latin1', 0, 4) === 'RIFF' && buf.toString('latin1', 8, 12) === 'WEBP') return webpSize(buf);
  return null;
}

function sized(type, ext, width, height) {
  if (!(width > 0 && height > 0)) return null;
  return { type, ext, width, height };
}

function jpegSize(buf) {
  let i = 2;
  while (i + 4 <= buf.length) {
    if (buf[i] !== 0xff) return null;
    const marker = buf[i + 1];
    if (marker === 0xff) { i += 1; continue; }
    if (marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { i += 2; continue; }
    if (marker === 0xd9 || marker === 0xda) return null; // no frame header before the scan
    const len = buf.readUInt16BE(i + 2);
    if (len < 2) return null;
    const sof = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (sof) {
      if (i + 9 > buf.length) return null;
      return sized('image/jpeg', 'jpg', buf.readUInt16BE(i + 7), buf.readUInt16BE(i + 5));
    }
    i += 2 + len;
  }
  return null;
}

function webpSize(buf) {
  const chunk = buf.toString('latin1', 12, 16);
  if (chunk === 'VP8 ' && buf.length >= 30) {
    if (buf[23] !== 0x9d || buf[24] !== 0x01 || buf[25] !== 0x2a) return null;
    return sized('image/webp', 'webp', buf.readUInt16LE(26) & 0x3fff, buf.readUInt16LE(28) & 0x3fff);
  }
  if (chunk === 'VP8L' && buf.length >= 25) {
    if (buf[20] !== 0x2f) return null;
    const b = buf.readUInt32LE(21);
    return sized('image/webp', 'webp', (b & 0x3fff) + 1, ((b >>> 14) & 0x3fff) + 1);
  }
  if (chunk === 'VP8X' && buf.length >= 30) {
    return sized('image/webp', 'webp', buf.readUIntLE(24, 3) + 1, buf.readUIntLE(27, 3) + 1);
  }
  return null;
}

/** Whether a sniffed picture is within the wall's bounds. */
export function withinBounds(info, maxSide = MAX_SIDE, maxPixels = MAX_PIXELS) {
  return info.width <= maxSide && info.height <= maxSide && info.width * info.height <= maxPixels;
}

/** Bytes of a "data:<type>;base64,<data>" URL (the type is not trusted), or null. */
export function decodeDataUrl(value, maxBytes) {
  if (typeof value !== 'string' || !value.startsWith('data:')) return null;
  const comma = value.indexOf(',');
  if (comma < 0 || !value.slice(0, comma).endsWith(';base64')) return null;
  const b64 = value.slice(comma + 1);
  if (b64.length > Math.ceil(maxBytes / 3) * 4 + 8) return { tooBig: true };
  if (!/^[A-Za-z0-9+/=\s_-]*$/.test(b64)) return null;
  const bytes = Buffer.from(b64, 'base64');
  if (bytes.length > maxBytes) return { tooBig: true };
  return { bytes };
}
