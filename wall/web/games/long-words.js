// Song titles on narrow lines (card cells, the played list, the last call). A title of one long word has no
// space to break at, so the browser would cut the word anywhere without a hyphen. Two helps, both without a
// hyphenation dictionary (phones have few, and titles come in every language):
// - the line's text gets smaller with the length of its longest word: `--long` (letters of that word) feeds
//   the CSS size rule `.lw-fit` (the width the line has over about 0.6 em a letter, between a floor and the
//   line's own size);
// - a word still too long for the line breaks at a soft hyphen, which shows as a hyphen where it breaks.
//   Soft hyphens go only between two letters of the scripts that hyphenate (Latin, Greek, Cyrillic), never
//   within 3 letters of either end.

const SHY = '\u00AD';
const LONG_WORD = 12; // letters: a shorter word fits every line at its own size
const EDGE = 3;
const HYPHENATING = /^[\p{Script=Latin}\p{Script=Greek}\p{Script=Cyrillic}]\p{M}*$/u;
const segmenter = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;

/** The letters (grapheme clusters) of a word. */
function letters(word) {
  return segmenter ? Array.from(segmenter.segment(word), (s) => s.segment) : Array.from(word);
}

/** The text with soft hyphens inside its long words. */
export function withBreaks(text) {
  return String(text ?? '').replace(/\S+/gu, (word) => {
    const g = letters(word);
    if (g.length < LONG_WORD) return word;
    let out = g[0];
    for (let i = 1; i < g.length; i += 1) {
      if (i >= EDGE && g.length - i >= EDGE && HYPHENATING.test(g[i - 1]) && HYPHENATING.test(g[i])) out += SHY;
      out += g[i];
    }
    return out;
  });
}

/** Letters in the longest word of the text. */
export function longestWord(text) {
  let most = 0;
  for (const word of String(text ?? '').split(/\s+/u)) most = Math.max(most, letters(word).length);
  return most;
}

/** Show `text` in `el` (which has the class `lw-fit`, inside a size container) sized for its longest word. */
export function setFitText(el, text) {
  const t = withBreaks(text);
  if (el.textContent !== t) el.textContent = t;
  const n = String(Math.max(1, longestWord(text)));
  if (el.style.getPropertyValue('--long') !== n) el.style.setProperty('--long', n);
}
