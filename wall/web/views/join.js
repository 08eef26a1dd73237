// Joining: the guest types a name (and a colour when the wall allows colours).

import { $, say, show } from '../core/dom.js';
import { api, identity } from '../core/api.js';
import { t, tWall } from '../core/i18n.js';
import { addCounter } from './counter.js';

export function createJoinView({ joined }) {
  const name = $('joinName');
  const btn = $('joinBtn');
  name.value = (identity.me && identity.me.name) || '';
  const count = addCounter(name);
  let busy = false;

  btn.addEventListener('click', async () => {
    if (busy) return;
    const typed = name.value.trim();
    if (!typed) return say($('joinMsg'), t('Type your name first.'));
    busy = true;
    btn.disabled = true;
    try {
      const body = { name: typed };
      if (!$('joinColorBox').classList.contains('hidden')) body.color = $('joinColor').value;
      const r = await api('/api/guest/join', body);
      identity.set({ gid: r.gid, name: r.name, color: r.color });
      say($('joinMsg'), '');
      joined();
    } catch (e) {
      say($('joinMsg'), e.status ? tWall(e.message) : t('No connection to the wall. Are you on the venue Wi-Fi?'));
    } finally {
      busy = false;
      btn.disabled = false;
    }
  });

  return {
    open() {
      show($('joinCard'), true);
      count();
      name.focus();
    },
    close() {
      show($('joinCard'), false);
    },
    update(state) {
      show($('joinColorBox'), !!(state.open && state.open.colors));
    },
  };
}
