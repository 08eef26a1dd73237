// The guest page: wires the core (API, outbox, polling, language) to the views.

import { $, show, setText } from './core/dom.js';
import { api, identity } from './core/api.js';
import { createOutbox } from './core/outbox.js';
import { createPoller } from './core/poll.js';
import { loadPacks, setLang, onLang, t } from './core/i18n.js';
import { createJoinView } from './views/join.js';
import { createTabs } from './views/tabs.js';
import { createPostForms } from './views/post-forms.js';
import { createPostsView } from './views/posts.js';
import { createReactView } from './views/react.js';
import { createMoreView } from './views/more.js';
import { createVoteView } from './views/vote.js';
import { createGameHost } from './games/index.js';

const online = (on) => show($('offline'), !on);

function applyLook(state) {
  const cls = 'look-' + (state.look || 'tavro');
  if (document.body.className !== cls) document.body.className = cls;
  if (state.lang) setLang(state.lang);
}

const outbox = createOutbox({ online, sent: () => poller.poll() });
const tabs = createTabs();
const forms = createPostForms({ outbox });
const posts = createPostsView();
const react = createReactView();
const vote = createVoteView({ refresh: () => poller.poll() });
const games = createGameHost($('gameCard'), () => identity.me);
const join = createJoinView({ joined: showApp });
const more = createMoreView({ rename: () => join.open(), refresh: () => poller.poll() });

const poller = createPoller({
  online,
  state(s) {
    applyLook(s);
    join.update(s);
    if (s.me) setText($('me'), s.me.name + (s.me.venue ? ' · ' + t('venue') : ''));
    tabs.update(s.open);
    forms.update(s);
    posts.update(s);
    react.update(s);
    more.update(s);
    vote.update(s);
  },
  game: (g) => games.update(g),
  gone() {
    identity.set(null);
    show($('app'), false);
    join.open();
    publicInfo();
  },
});

onLang(() => {
  forms.recount();
  posts.redraw();
  react.redraw();
  more.redraw();
  vote.redraw();
  games.redraw();
});

function showApp() {
  join.close();
  show($('app'), true);
  setText($('me'), identity.me.name);
  poller.start();
  outbox.flush();
}

// Before joining: what is open tonight, the look, the language and the colour choice.
async function publicInfo() {
  try {
    const s = await api('/api/guest/state', undefined, { guest: false });
    applyLook(s);
    join.update(s);
    online(true);
  } catch (e) {
    if (!e.status) online(false);
  }
}

setInterval(() => outbox.flush(), 5000);
window.addEventListener('online', () => outbox.flush());

await loadPacks();
if (identity.me && identity.me.gid) showApp();
else publicInfo();
