// One form that posts through the outbox (shout-out, photo, request, tip,
// venue message). One compose is one post: the button holds from the first
// tap until the wall has answered, and every resend of the compose carries
// the same retry id.

import { newCid } from '../core/outbox.js';
import { say } from '../core/dom.js';
import { t, tWall } from '../core/i18n.js';

/**
 * opts: {outbox, tag, path, btn, msg,
 *        read() -> body object, or a text saying what is missing,
 *        clear() after the wall took the post,
 *        ready() -> bool (optional: the button waits for it, e.g. a photo)}
 */
export function createCompose(opts) {
  const { outbox, tag, path, btn, msg } = opts;
  const ready = opts.ready || (() => true);
  let cid = '';
  let busy = false;

  function refresh() {
    const off = busy || !ready();
    if (btn.disabled !== off) btn.disabled = off;
    btn.setAttribute('aria-busy', busy ? 'true' : 'false');
  }

  function finish(result) {
    busy = false;
    cid = '';
    if (result.ok) {
      const r = result.reply || {};
      say(msg, r.status === 'waiting' ? t('Sent. It waits for the DJ.') : t('Sent.'), true);
      opts.clear();
    } else {
      say(msg, tWall(result.error));
    }
    refresh();
  }

  function hold(id) {
    cid = id;
    busy = true;
    outbox.watch(cid, finish);
    refresh();
  }

  // A post still waiting from before a reload keeps this form held.
  const left = outbox.pendingFor(tag);
  if (left) {
    hold(left.body.cid);
    say(msg, t('Not sent yet: no connection. It goes as soon as you are back.'));
  }

  btn.addEventListener('click', async () => {
    if (busy) return;
    const body = opts.read();
    if (typeof body === 'string') {
      say(msg, body);
      return;
    }
    hold(cid || newCid());
    say(msg, t('Sending…'), true);
    const mine = cid;
    const done = await outbox.send(path, { ...body, cid: mine }, tag);
    if (!done && busy && cid === mine) say(msg, t('Not sent yet: no connection. It goes as soon as you are back.'));
  });

  refresh();
  return { refresh, get busy() { return busy; } };
}
