// The game container of the guest page: loads the live game's module and
// hands it the guest's view of the game.
//
// Game module contract (wall/web/games/<kind>.js, one per kind in KINDS):
//
//   export function mount(el, ctx) -> { update(view), unmount() }
//
//   el    an empty element that belongs to the module until unmount(); the
//         module renders only inside it.
//   ctx   { act(body) -> Promise<reply>   POST /api/guest/game with body
//                                          {action, ...}; resolves to the
//                                          wall's reply object, rejects with an
//                                          Error whose .status is the HTTP status
//                                          (0: no connection) and .message the
//                                          wall's error text (already translated
//                                          where the language pack has it),
//           t(englishText, vars?) -> text  the phrase in the wall's language
//                                          (lang.json "guest" section; English
//                                          when missing); {name} in the phrase
//                                          is filled from vars,
//           gid, name,                     the guest's id and name,
//           lang }                         the wall's language code ("en", "ar", …).
//
//   update(view)  view is the `game` object of GET /api/guest/game
//                 ({ok, game: {kind, phase, rev, ...}}); it is called right
//                 after mount and again whenever the game changes (rev rises).
//                 Change the elements already shown instead of rebuilding
//                 them: a button replaced under a finger loses the tap.
//   unmount()     the game ended or another kind started: stop timers, drop
//                 listeners; the container is emptied afterwards.
//
// A module must not fetch on its own or keep a timer after unmount; the page
// delivers changes (event stream while a game is live, a 1 s poll when the
// stream fails). File names follow the served pattern: lower case, digits,
// dashes, ".js".

import { api, ApiError } from '../core/api.js';
import { t, tWall, currentLang } from '../core/i18n.js';
import { make, show } from '../core/dom.js';

export const KINDS = ['quiz', 'bingo', 'musicbingo', 'raffle', 'horserace', 'wheel', 'place', 'touch', 'boxes'];

/** How the game container loads a kind's module; tests and the page use the default. */
const importKind = (kind) => import(`./${kind}.js`);

/**
 * card: the container element. me(): the guest {gid, name}.
 * Returns {update(game)}: game is the `game` object or null when no game is live.
 */
export function createGameHost(card, me, load = importKind) {
  let kind = '';
  let mounted = null; // {update, unmount}
  let box = null;
  let pending = null; // the newest view while the module loads
  let latest = null; // the newest view handed in
  let token = 0;

  function ctx() {
    const who = me() || {};
    return {
      async act(body) {
        try {
          return await api('/api/guest/game', body);
        } catch (e) {
          throw new ApiError(e.status ? tWall(e.message) : t('No connection to the wall.'), e.status);
        }
      },
      t,
      gid: who.gid || '',
      name: who.name || '',
      lang: currentLang(),
    };
  }

  function clear() {
    token++;
    if (mounted) {
      try {
        mounted.unmount();
      } catch (e) {
        console.error(e);
      }
    }
    mounted = null;
    kind = '';
    pending = null;
    card.textContent = '';
    box = null;
    show(card, false);
  }

  function note(text) {
    card.textContent = '';
    card.append(make('p', 'note', text));
    show(card, true);
  }

  async function start(next, view) {
    clear();
    kind = next;
    pending = view;
    const mine = token;
    if (!KINDS.includes(next)) {
      note(t('This game cannot be played on this page.'));
      return;
    }
    let mod;
    try {
      mod = await load(next);
    } catch {
      if (mine === token) note(t('This game cannot be played on this page.'));
      return;
    }
    if (mine !== token) return;
    box = make('div', 'game-' + next);
    card.textContent = '';
    card.append(box);
    show(card, true);
    try {
      mounted = mod.mount(box, ctx());
      mounted.update(pending);
    } catch (e) {
      console.error(e);
      mounted = null;
      note(t('This game cannot be played on this page.'));
    }
    pending = null;
  }

  return {
    update(game) {
      latest = game && game.kind ? game : null;
      if (!game || !game.kind) {
        if (kind) clear();
        return;
      }
      if (game.kind !== kind) {
        start(game.kind, game);
        return;
      }
      if (!mounted) {
        pending = game;
        return;
      }
      try {
        mounted.update(game);
      } catch (e) {
        console.error(e);
      }
    },
    /** The wall's language changed: the live game's view is built again in it, from the newest view. */
    redraw() {
      if (kind && latest && latest.kind === kind) start(kind, latest);
    },
    get kind() {
      return kind;
    },
  };
}
