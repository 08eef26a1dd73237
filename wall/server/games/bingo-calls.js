// The caller's words for a number: plain ("Number 42", "B 12" at 75 balls) or with the pub's nicknames.
const SLANG = {
  1: "Kelly's eye", 2: 'One little duck', 3: 'Cup of tea', 4: 'Knock at the door', 5: 'Man alive',
  6: 'Tom Mix', 7: 'Lucky seven', 8: 'Garden gate', 9: 'Doctor\'s orders', 10: 'Cameron\'s den',
  11: 'Legs eleven', 12: 'One dozen', 13: 'Unlucky for some', 14: 'Valentine\'s day', 15: 'Young and keen',
  16: 'Sweet sixteen', 17: 'Dancing queen', 18: 'Coming of age', 19: 'Goodbye teens', 20: 'One score',
  21: 'Key of the door', 22: 'Two little ducks', 23: 'Thee and me', 26: 'Pick and mix', 27: 'Gateway to heaven',
  30: 'Dirty Gertie', 31: 'Get up and run', 32: 'Buckle my shoe', 33: 'All the threes', 39: 'Steps',
  44: 'Droopy drawers', 45: 'Halfway there', 48: 'Four dozen', 50: 'Half a century', 52: 'Deck of cards',
  55: 'Snakes alive', 57: 'Heinz varieties', 59: 'Brighton line', 62: 'Tickety-boo', 64: 'Almost retired',
  66: 'Clickety click', 67: 'Stairway to heaven', 69: 'Anyway up', 71: 'Bang on the drum', 76: 'Trombones',
  77: 'Sunset strip', 80: 'Eight and blank', 81: 'Stop and run', 85: 'Staying alive', 86: 'Between the sticks',
  88: 'Two fat ladies', 89: 'Nearly there', 90: 'Top of the shop',
};

/** The spoken call for number n; mode "numbers" or "slang"; `letter` is the 75-ball column letter or "". */
export function callWords(n, mode, letter = '') {
  const plain = letter ? `${letter} ${n}` : `Number ${n}`;
  if (mode !== 'slang') return plain;
  const nick = SLANG[n];
  if (nick) return `${nick}, ${letter ? `${letter} ` : ''}${n}`;
  if (n < 10) return plain;
  return `${String(n).split('').join(' and ')}, ${letter ? `${letter} ` : ''}${n}`;
}
