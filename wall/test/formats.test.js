import test from 'node:test';
import assert from 'node:assert/strict';
import { sniffImage, withinBounds, decodeDataUrl } from '../server/images.js';
import { cleanLine, cleanName, cleanSearch, packLines, parseCsv, csvLine, songKey } from '../server/text.js';
import { makePng } from './helpers.js';

function jpeg(width, height, { sof = 0xc0, app = true } = {}) {
  const parts = [Buffer.from([0xff, 0xd8])];
  if (app) parts.push(Buffer.from([0xff, 0xe0, 0x00, 0x10, ...Buffer.from('JFIF\0'), 1, 1, 0, 0, 1, 0, 1, 0, 0]));
  const sofSeg = Buffer.from([0xff, sof, 0x00, 0x11, 0x08, 0, 0, 0, 0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]);
  sofSeg.writeUInt16BE(height, 5);
  sofSeg.writeUInt16BE(width, 7);
  parts.push(sofSeg, Buffer.from([0xff, 0xd9]));
  return Buffer.concat(parts);
}

function webp(chunk, width, height) {
  const b = Buffer.alloc(40);
  b.write('RIFF', 0, 'latin1');
  b.writeUInt32LE(32, 4);
  b.write('WEBP', 8, 'latin1');
  b.write(chunk, 12, 'latin1');
  if (chunk === 'VP8 ') {
    b.set([0x9d, 0x01, 0x2a], 23);
    b.writeUInt16LE(width, 26);
    b.writeUInt16LE(height, 28);
  } else if (chunk === 'VP8L') {
    b[20] = 0x2f;
    b.writeUInt32LE(((height - 1) << 14) | (width - 1), 21);
  } else {
    b.writeUIntLE(width - 1, 24, 3);
    b.writeUIntLE(height - 1, 27, 3);
  }
  return b;
}

test('pictures are recognised by their bytes, with their size', () => {
  const cases = [
    ['png', makePng(3, 2), { type: 'image/png', width: 3, height: 2 }],
    ['jpeg baseline', jpeg(640, 480), { type: 'image/jpeg', width: 640, height: 480 }],
    ['jpeg progressive, no APP0', jpeg(10, 20, { sof: 0xc2, app: false }), { type: 'image/jpeg', width: 10, height: 20 }],
    ['webp lossy', webp('VP8 ', 300, 200), { type: 'image/webp', width: 300, height: 200 }],
    ['webp lossless', webp('VP8L', 16384, 1), { type: 'image/webp', width: 16384, height: 1 }],
    ['webp extended', webp('VP8X', 5000, 4000), { type: 'image/webp', width: 5000, height: 4000 }],
    ['gif', Buffer.from('GIF89a'.padEnd(40, '\0')), null],
    ['html', Buffer.from('<html><body>hello</body></html>'), null],
    ['svg', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"></svg>'), null],
    ['truncated png', makePng(3, 2).subarray(0, 20), null],
    ['jpeg without a frame header', Buffer.from([0xff, 0xd8, 0xff, 0xda, 0, 4, 0, 0, ...new Array(20).fill(0)]), null],
    ['zero-sized png', (() => { const b = makePng(1, 1); b.writeUInt32BE(0, 16); return b; })(), null],
  ];
  for (const [what, bytes, want] of cases) {
    const got = sniffImage(bytes);
    if (want === null) assert.equal(got, null, what);
    else assert.deepEqual({ type: got?.type, width: got?.width, height: got?.height }, want, what);
  }
  assert.equal(withinBounds({ width: 4096, height: 4096 }), true);
  assert.equal(withinBounds({ width: 4097, height: 10 }), false);
  assert.equal(withinBounds({ width: 4096, height: 4096 }, 4096, 10_000_000), false);
  assert.equal(decodeDataUrl('data:image/png;base64,!!!', 100), null);
  assert.equal(decodeDataUrl('data:image/png,plain', 100), null);
  assert.deepEqual(decodeDataUrl(`data:x;base64,${Buffer.alloc(101).toString('base64')}`, 100), { tooBig: true });
});

test('song search text is cleaned as the host search expects', () => {
  const cases = [
    ['Song Title - Artist (feat. X) \u2014 Remix, with "quotes"', 'Song Title'],
    ["It's My Life", 'It s My Life'],
    ['Back`tick\\slash', 'Back tick slash'],
    ['Tab\tand\nline', 'Tab and line'],
    ['  Lead spaces --  ', 'Lead spaces'],
    ['Title (Feat. Someone)', 'Title'],
    ['Title (with Band)', 'Title'],
    ['\u00e9'.repeat(50), '\u00e9'.repeat(40)],
    ['', ''],
  ];
  for (const [input, want] of cases) assert.equal(cleanSearch(input), want, input);
});

test('guest text cleaning, packing and CSV', () => {
  assert.equal(cleanLine('a\u202Eb\u2028c\u0085d', 10), 'a b c d');
  assert.equal(cleanLine(42), '');
  assert.equal(cleanLine('👍'.repeat(5), 3), '👍👍👍');
  assert.equal(packLines([['a\tb', 'c\r\nd', 3], ['x']]), 'a b\tc  d\t3\nx');
  assert.deepEqual(parseCsv('\uFEFFa,"b ""q"" , c"\r\n\r\n"multi\nline",2\n'), [['a', 'b "q" , c'], ['multi\nline', '2']]);
  assert.equal(csvLine(['=SUM(A1)', '+1', '-2', '@x', 'plain', 'a,b', 'say "hi"']), "'=SUM(A1),'+1,'-2,'@x,plain,\"a,b\",\"say \"\"hi\"\"\"");
  assert.equal(songKey('ABBA', 'Dancing  Queen!'), songKey('abba', 'dancing queen'));
  assert.equal(songKey('Beyonc\u00e9', 'Halo'), songKey('Beyonce', 'HALO'));
});

test('names lose invisible format characters; marks per letter are capped; cuts fall between whole characters', () => {
  const family = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}';
  const rainbow = '\u{1F3F3}\uFE0F\u200D\u{1F308}';
  const wales = '\u{1F3F4}\u{E0067}\u{E0062}\u{E0077}\u{E006C}\u{E0073}\u{E007F}';
  const names = [
    ['D\u200BJ', 'DJ'],
    ['D\u200C\u200D\u200E\u200FJ', 'DJ'],
    ['\uFEFFD\u2060\u2061\u2062\u2063\u2064J\u00AD', 'DJ'],
    ['D\u202Ej\u2066x\u2069', 'Djx'],
    ['DJ\u{E0041}', 'DJ'],
    [`Ann ${family}`, `Ann ${family}`],
    [`Bo ${rainbow} ${wales}`, `Bo ${rainbow} ${wales}`],
    ['Ngu\u0323\u0302n', 'Ngu\u0323\u0302n'],
    [`Z${'\u0301'.repeat(179)}ed`, 'Z\u0301\u0301\u0301ed'],
    ['1\uFE0F\u20E3 go', '1\uFE0F\u20E3 go'],
  ];
  for (const [raw, want] of names) assert.equal(cleanName(raw, 28), want, JSON.stringify(raw));
  // A cut never splits a cluster: a joined emoji or a letter with its marks stays whole or goes whole.
  assert.equal(cleanLine(`abc${family}`, 5), 'abc');
  assert.equal(cleanLine(`ab${family}x`, 8), `ab${family}x`);
  assert.equal(cleanLine('abe\u0301\u0301', 4), 'ab');
  assert.equal(cleanLine('\u{1F1EC}\u{1F1E7}\u{1F1EB}\u{1F1F7}', 3), '\u{1F1EC}\u{1F1E7}');
  // Texts keep their marks up to the cap as well.
  assert.equal(cleanLine(`o${'\u0308'.repeat(50)}`, 180), 'o\u0308\u0308\u0308');
});
