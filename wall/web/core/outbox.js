// Posts wait in an outbox that survives a dropped connection or a reload.
// Each item carries a retry id (`cid`) made once per compose: every resend of
// that item, after a timeout or a reload, carries the same id and the wall
// answers a repeat with its first reply, so one compose is one post.

import { api, identity } from './api.js';
import { load, keep } from './storage.js';

const KEY = 'tavro.outbox';

export function newCid() {
  return Date.now().toString(36) + Math.random().toString(36).slice(2, 10);
}

/**
 * hooks.online(bool): the connection came or went.
 * hooks.sent(): something reached the wall (the page polls its state).
 * Results go to the listener a compose registered for its cid with watch().
 */
export function createOutbox(hooks = {}) {
  let items = (load(KEY) || []).filter((x) => x && x.path && x.body && x.body.cid);
  const watchers = new Map(); // cid -> fn({ok, reply} | {ok:false, error, status})
  let running = null;
  let again = false;

  const save = () => keep(KEY, items);

  async function drain() {
    let sent = false;
    while (items.length && identity.me) {
      const item = items[0];
      try {
        const reply = await api(item.path, item.body);
        hooks.online?.(true);
        items.shift();
        save();
        sent = true;
        watchers.get(item.body.cid)?.({ ok: true, reply });
      } catch (e) {
        if (!e.status) {
          hooks.online?.(false);
          break; // no connection: the item waits for the next try
        }
        items.shift();
        save();
        watchers.get(item.body.cid)?.({ ok: false, error: e.message, status: e.status });
      }
      watchers.delete(item.body.cid);
    }
    if (sent) hooks.sent?.();
  }

  /** Sends what waits; one run at a time, a call during a run runs once more after it. */
  function flush() {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      try {
        do {
          again = false;
          await drain();
        } while (again && items.length);
      } finally {
        running = null;
      }
    })();
    return running;
  }

  return {
    flush,
    /** The waiting item a compose (by its tag) left behind, e.g. before a reload. */
    pendingFor(tag) {
      return items.find((x) => x.tag === tag) || null;
    },
    has(cid) {
      return items.some((x) => x.body.cid === cid);
    },
    watch(cid, fn) {
      watchers.set(cid, fn);
    },
    /** Queues body (which must hold its cid) unless an item with that cid waits already. */
    async send(path, body, tag) {
      if (!items.some((x) => x.body.cid === body.cid)) {
        items.push({ path, body, tag });
        save();
      }
      await flush();
      return !items.some((x) => x.body.cid === body.cid);
    },
  };
}
