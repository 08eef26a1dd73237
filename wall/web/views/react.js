// Reactions to the message on the TV.

import { $, make, say, setText, syncList } from '../core/dom.js';
import { api } from '../core/api.js';
import { t, tWall } from '../core/i18n.js';

export function createReactView() {
  let featured = null;
  let emojis = [];

  async function react(emoji) {
    try {
      await api('/api/guest/react', { emoji });
      say($('reactMsg'), t('Sent {emoji}', { emoji }), true);
    } catch (e) {
      say($('reactMsg'), e.status ? tWall(e.message) : t('No connection to the wall.'));
    }
  }

  function draw() {
    setText($('featuredLine'), featured ? featured.name + ': ' + featured.text : t('Nothing on the TV right now.'));
    syncList($('emojis'), emojis, (e) => e, (e) => {
      const b = make('button', '', e);
      b.addEventListener('click', () => react(e));
      return b;
    }, (b) => {
      b.disabled = !featured;
    });
  }

  return {
    update(state) {
      featured = state.featured || null;
      emojis = state.emojis || [];
      draw();
    },
    redraw: draw,
  };
}
