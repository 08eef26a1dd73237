// The TV's game words (`UI` records) in the wall's language. The TV resets them to English every frame, so
// they go out in every display body, also with no game running ("from" is the chat feed's sender word).
// Every other TV text is fixed English.

const KEYS = ['called', 'paused', 'from', 'winner', 'winners', 'round', 'pause'];

const WORDS = {
  en: ['Called', 'Paused for Claim Check', 'From', 'WINNER', 'WINNERS', 'ROUND WINNERS', 'Paused'],
  cy: ['Wedi galw', 'Saib i wirio hawliad', 'Oddi wrth', 'ENILLYDD', 'ENILLWYR', 'ENILLWYR Y ROWND', 'Saib'],
  fr: ['Appelés', 'Pause pour vérifier', 'De', 'GAGNANT', 'GAGNANTS', 'GAGNANTS DE LA MANCHE', 'Pause'],
  es: ['Cantados', 'Pausa para comprobar', 'De', 'GANADOR', 'GANADORES', 'GANADORES DE LA RONDA', 'Pausa'],
  de: ['Gezogen', 'Pause zur Prüfung', 'Von', 'GEWINNER', 'GEWINNER', 'RUNDENGEWINNER', 'Pause'],
  it: ['Estratti', 'Pausa per la verifica', 'Da', 'VINCITORE', 'VINCITORI', 'VINCITORI DEL TURNO', 'Pausa'],
  pl: ['Wylosowane', 'Przerwa na sprawdzenie', 'Od', 'ZWYCIĘZCA', 'ZWYCIĘZCY', 'ZWYCIĘZCY RUNDY', 'Pauza'],
  pt: ['Chamados', 'Pausa para verificar', 'De', 'VENCEDOR', 'VENCEDORES', 'VENCEDORES DA RODADA', 'Pausa'],
  ro: ['Extrase', 'Pauză pentru verificare', 'De la', 'CÂȘTIGĂTOR', 'CÂȘTIGĂTORI', 'CÂȘTIGĂTORII RUNDEI', 'Pauză'],
  ar: ['تم السحب', 'توقف للتحقق', 'من', 'الفائز', 'الفائزون', 'فائزو الجولة', 'متوقف'],
};

/** `UI` records ([tag, key, word] rows) for a language; unknown languages read English. */
export function uiRecords(lang) {
  const words = typeof lang === 'string' && Object.hasOwn(WORDS, lang) ? WORDS[lang] : WORDS.en;
  return KEYS.map((k, i) => ['UI', k, words[i]]);
}

export const UI_LANGS = Object.keys(WORDS);

/** One TV game word (a `UI` key) in a language; unknown languages read English. */
export function uiWord(lang, key) {
  return (WORDS[lang] ?? WORDS.en)[KEYS.indexOf(key)] ?? '';
}
