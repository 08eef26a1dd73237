#!/usr/bin/python3
"""Makes the wall's second ticket font, wall/server/fonts/NotoSansCJK-tickets.ttf.gz: the kana, kanji, hanzi and
hangul that paper tickets print beside DejaVu Sans (which holds the Latin, Greek, Cyrillic, Arabic and Hebrew
letters). From Debian's fonts-noto-cjk (Noto Sans CJK JP Regular), cut to the characters of JIS X 0208,
GB 2312 and KS X 1001 with the kana, CJK punctuation and full-width forms, as TrueType outlines (what the PDF
library embeds and subsets best), gzipped (the wall unpacks it when a ticket needs it). Needs fonts-noto-cjk and python3-fonttools; the result is kept in the
project, so neither is needed to build, test or run the wall.

Usage: scripts/make-ticket-font.py [OUT]
"""
import gzip
import io
import sys
from fontTools.ttLib import TTCollection, newTable
from fontTools.subset import Subsetter, Options
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

SOURCE = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
FACE = 'Noto Sans CJK JP'
OUT = sys.argv[1] if len(sys.argv) > 1 else 'wall/server/fonts/NotoSansCJK-tickets.ttf.gz'


def double_byte(codec, rows, cols):
    out = set()
    for a in rows:
        for b in cols:
            try:
                c = bytes([a, b]).decode(codec)
            except UnicodeDecodeError:
                continue
            if len(c) == 1:
                out.add(ord(c))
    return out


def characters():
    chars = double_byte('euc_jp', range(0xA1, 0xFF), range(0xA1, 0xFF))     # JIS X 0208
    chars |= double_byte('gb2312', range(0xA1, 0xF8), range(0xA1, 0xFF))    # GB 2312
    chars |= double_byte('euc_kr', range(0xA1, 0xFE), range(0xA1, 0xFF))    # KS X 1001
    for lo, hi in [(0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF), (0x31F0, 0x31FF), (0x3130, 0x318F),
                   (0xFF00, 0xFFEF)]:
        chars.update(range(lo, hi + 1))
    return {c for c in chars if c >= 0x2E80}  # the rest is DejaVu Sans's


def to_truetype(font):
    """CFF outlines to quadratic glyf outlines."""
    glyphs = font.getGlyphSet()
    order = font.getGlyphOrder()
    glyf = newTable('glyf')
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font['glyf'] = glyf
    font['loca'] = newTable('loca')
    del font['CFF ']
    maxp = font['maxp']
    maxp.tableVersion = 0x00010000
    for k in ('maxZones', 'maxTwilightPoints', 'maxStorage', 'maxFunctionDefs', 'maxInstructionDefs',
              'maxStackElements', 'maxSizeOfInstructions', 'maxComponentElements'):
        setattr(maxp, k, 0)
    maxp.maxZones = 1
    maxp.maxComponentDepth = 0
    for k in ('maxPoints', 'maxContours', 'maxCompositePoints', 'maxCompositeContours'):
        setattr(maxp, k, 0)
    font['head'].glyphDataFormat = 0
    font['post'].formatType = 3.0  # no glyph names
    font.sfntVersion = '\x00\x01\x00\x00'


def main():
    font = next(f for f in TTCollection(SOURCE).fonts if f['name'].getDebugName(1) == FACE)
    opts = Options()
    opts.layout_features = []          # tickets set plain text
    opts.drop_tables += ['GSUB', 'GPOS', 'GDEF', 'BASE', 'VORG', 'vhea', 'vmtx', 'DSIG']
    opts.hinting = False
    opts.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    opts.notdef_outline = True
    sub = Subsetter(opts)
    sub.populate(unicodes=characters())
    sub.subset(font)
    to_truetype(font)
    font['glyf'].padding = 4  # every glyph on a 4-byte boundary: the PDF library's subsetter reads them so
    raw = io.BytesIO()
    font.save(raw)
    with open(OUT, 'wb') as out:
        out.write(gzip.compress(raw.getvalue(), compresslevel=9, mtime=0))
    print(f'{OUT}: {len(font.getGlyphOrder())} glyphs')


main()
