// Games: the booth starts and steers them; phones see their view, act, and hear when the view changed.
import { Guard } from '../guard.js';

const ANY = { local: false };
const BOOTH = Object.freeze({ booth: true });

// A guest's game actions: a burst of taps is fine, a script hammering the wall is not.
export const GAME_ACTION_LIMITS = {
  perGuestPerSecond: 8,
  perGuestPerMinute: 240,
  perAddressPerSecond: 30,
};

export function registerGameRoutes(routes, app) {
  const { wall, guard, games, events } = app;
  const L = GAME_ACTION_LIMITS;

  routes.post('/api/game-start', ({ body }) => games.start(body));
  routes.post('/api/game-action', ({ body }) => games.action(body, BOOTH));

  // The view needs no join (the page may show a game before its guest joins); a stale id is told to join.
  routes.get('/api/guest/game', (ctx) => {
    const gid = Guard.header(ctx) === undefined ? '' : guard.guestOf(ctx).gid;
    return games.guestView(gid, app.now());
  }, ANY);
  routes.post('/api/guest/game', (ctx) => {
    const g = guard.guestOf(ctx);
    wall.requireCanPost(g, ctx.addr);
    guard.limit(`game:${g.gid}`, L.perGuestPerSecond, 1000);
    guard.limit(`game-min:${g.gid}`, L.perGuestPerMinute, 60_000);
    guard.limitAddr(ctx.addr, 'game', L.perAddressPerSecond, 1000);
    return games.guestAction(g.gid, ctx.body, app.now(), ctx.addr);
  }, { ...ANY, body: { action: 'string' }, message: 'action must be text.' });
  // EventSource sends no custom headers, and the stream carries only the revision: no guest id needed.
  routes.get('/api/guest/events', (ctx) => {
    events.attach(ctx.req, ctx.res, ctx.addr);
    return { handled: true };
  }, ANY);
}
