// Keeping the page current. The guest state is polled every few seconds
// (slower while the page is hidden). While a game is live the page also opens
// the wall's event stream and fetches the game on each change, so a phone
// hears a new question within a fraction of a second; if the stream fails it
// polls the game once a second instead and tries the stream again later.
// Nothing extra runs when no game is live.

import { api } from './api.js';

const STATE_MS = 3000;
const HIDDEN_MS = 10000;
const GAME_POLL_MS = 1000;
const STREAM_RETRY_MS = 30000;

/**
 * hooks.state(state): a fresh /api/guest/state reply.
 * hooks.game(game | null): the `game` object of /api/guest/game, or null when no game is live.
 * hooks.online(bool), hooks.gone(): the wall no longer knows this guest (401).
 */
export function createPoller(hooks) {
  let timer = 0;
  let stopped = true;
  let live = null; // {kind, rev} of the live game, from the state
  let stream = null;
  let streamFailedAt = 0;
  let gameTimer = 0;
  let gameRev = -1;
  let gameFetch = null;
  let gameAgain = false;

  async function fetchGame() {
    if (gameFetch) {
      gameAgain = true;
      return;
    }
    gameFetch = (async () => {
      do {
        gameAgain = false;
        try {
          const r = await api('/api/guest/game');
          if (!live) break;
          const g = r && r.game;
          if (g && typeof g.rev === 'number') gameRev = g.rev;
          hooks.game(g || null);
        } catch (e) {
          if (!e.status) hooks.online?.(false);
        }
      } while (gameAgain && live);
    })();
    try {
      await gameFetch;
    } finally {
      gameFetch = null;
    }
  }

  function stopGamePoll() {
    clearTimeout(gameTimer);
    gameTimer = 0;
  }

  function startGamePoll() {
    stopGamePoll();
    const tick = async () => {
      if (!live || stream) return;
      await fetchGame();
      if (live && !stream) gameTimer = setTimeout(tick, GAME_POLL_MS);
    };
    gameTimer = setTimeout(tick, GAME_POLL_MS);
  }

  function closeStream() {
    if (stream) stream.close();
    stream = null;
  }

  function openStream() {
    if (stream || typeof EventSource !== 'function') {
      if (!stream) startGamePoll();
      return;
    }
    const es = new EventSource('/api/guest/events');
    stream = es;
    stopGamePoll();
    es.addEventListener('game', (ev) => {
      let rev = NaN;
      try {
        rev = JSON.parse(ev.data).rev;
      } catch {
        /* no rev: fetch anyway */
      }
      if (!(typeof rev === 'number' && rev === gameRev)) fetchGame();
    });
    es.onerror = () => {
      if (stream !== es) return;
      closeStream();
      streamFailedAt = Date.now();
      if (live) {
        fetchGame();
        startGamePoll();
      }
    };
  }

  function follow(game) {
    const now = game && game.active ? { kind: String(game.kind || ''), rev: game.rev } : null;
    if (!now) {
      if (live) {
        live = null;
        gameRev = -1;
        closeStream();
        stopGamePoll();
        hooks.game(null);
      }
      return;
    }
    const fresh = !live || live.kind !== now.kind;
    live = now;
    if (!stream && (!streamFailedAt || Date.now() - streamFailedAt > STREAM_RETRY_MS)) openStream();
    else if (!stream && !gameTimer) startGamePoll();
    if (fresh || (typeof now.rev === 'number' && now.rev !== gameRev)) fetchGame();
  }

  async function poll() {
    clearTimeout(timer);
    if (stopped) return;
    try {
      const state = await api('/api/guest/state');
      hooks.online?.(true);
      hooks.state(state);
      follow(state.game || null);
    } catch (e) {
      if (e.status === 401) {
        stop();
        hooks.gone?.();
        return;
      }
      if (!e.status) hooks.online?.(false);
    }
    if (!stopped) timer = setTimeout(poll, document.hidden ? HIDDEN_MS : STATE_MS);
  }

  function stop() {
    stopped = true;
    clearTimeout(timer);
    follow(null);
  }

  document.addEventListener('visibilitychange', () => {
    if (!document.hidden && !stopped) poll();
  });

  return {
    start() {
      stopped = false;
      return poll();
    },
    poll,
    stop,
  };
}
