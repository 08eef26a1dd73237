// The tab row: one button per part of the page; closed parts are hidden and
// the page falls back to the first open tab.

import { $, show } from '../core/dom.js';

export function createTabs() {
  const row = $('tabs');
  let current = 'shout';

  function pick(name) {
    current = name;
    for (const b of row.children) {
      const on = b.dataset.tab === name;
      b.classList.toggle('on', on);
      b.setAttribute('aria-selected', on ? 'true' : 'false');
    }
    for (const sec of document.querySelectorAll('.tab')) show(sec, sec.id === 'tab-' + name);
  }

  row.addEventListener('click', (ev) => {
    const b = ev.target.closest('button');
    if (b && row.contains(b)) pick(b.dataset.tab);
  });
  pick(current);

  return {
    update(open) {
      const on = { shout: open.messages, photo: open.photos, request: open.requests, react: open.reactions, tip: open.tips, more: true };
      for (const b of row.children) show(b, !!on[b.dataset.tab]);
      if (!on[current]) pick([...row.children].find((b) => on[b.dataset.tab]).dataset.tab);
    },
  };
}
