// The wall's speech output for the game caller: `espeak-ng` where it is installed, silent otherwise.
// The text goes to the program as one argument (spawn with an argument array, never a shell), so a guest
// name with quotes or `&` is only ever spoken. One line speaks at a time; a short queue keeps the rest.
// Tests replace the sink with setSpeechSink() and read what would have been said.
import { spawn } from 'node:child_process';

const QUEUE_MAX = 8;
const VOICES = { en: 'en', cy: 'cy', fr: 'fr', es: 'es', de: 'de', it: 'it', pl: 'pl', pt: 'pt', ro: 'ro', ar: 'ar' };

let missing = false; // espeak-ng was not found: stay silent from then on
let busy = false;
const queue = [];

function espeakSink(text, lang) {
  if (missing) return;
  if (queue.length >= QUEUE_MAX) queue.shift();
  queue.push({ text, lang });
  if (!busy) playNext();
}

function playNext() {
  const item = queue.shift();
  if (!item || missing) { busy = false; return; }
  busy = true;
  let child;
  try {
    child = spawn('espeak-ng', ['-v', Object.hasOwn(VOICES, item.lang) ? VOICES[item.lang] : 'en', '--', item.text], { stdio: 'ignore' });
  } catch {
    missing = true;
    busy = false;
    return;
  }
  child.on('error', () => { missing = true; busy = false; queue.length = 0; });
  child.on('exit', () => playNext());
}

let sink = espeakSink;

/** Say one line (cut to 200 characters; control characters become spaces). Empty text says nothing. */
export function speak(text, lang = 'en') {
  const line = String(text ?? '').replace(/[\u0000-\u001f\u007f]+/g, ' ').trim().slice(0, 200);
  if (line) sink(line, lang);
}

/** Replace the sink (tests): fn(text, lang). Returns the sink it replaced. No argument: the real voice again. */
export function setSpeechSink(fn) {
  const old = sink;
  sink = typeof fn === 'function' ? fn : espeakSink;
  return old;
}
