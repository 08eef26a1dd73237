// Guests' phones: join, the page's state, posts, requests, reactions, votes and the venue login.
import { Guard } from '../guard.js';
import { MB } from '../route-table.js';
import { HttpError } from '../wall.js';

const ANY = { local: false };

// Body types of a post and a request: a wrong type is a 400, never a default.
const POST_KEYS = { kind: 'string?', text: 'string?', photo: 'string?', cid: 'string?' };
const POST_BODY = [{ ...POST_KEYS, amount: 'string?' }, { ...POST_KEYS, amount: 'number' }];
const REQUEST_BODY = { kind: 'string?', title: 'string?', artist: 'string?', decade: 'string?', style: 'string?', duet: 'string?', cid: 'string?' };

/** The page's view of the running game: {kind, active, rev} or null, recomputed only when rev changes. */
function gameSummary(app) {
  let seen = { rev: NaN, game: null };
  return () => {
    const rev = app.games.rev();
    if (rev !== seen.rev) {
      const k = app.games.stateKeys(app.now());
      const kind = typeof k.game?.kind === 'string' ? k.game.kind : '';
      seen = { rev, game: kind ? { kind, active: !!k.gameActive, rev } : null };
    }
    return seen.game;
  };
}

// Guests' posts, requests, reactions and votes come from many phones at once: their saves may wait a moment
// for one another, so one line and one sync serve several (see GROUP_WINDOW_MS in store/state-store.js).
const GATHER = Object.freeze({ gather: true });

export function registerGuestRoutes(routes, app) {
  const { wall, guard } = app;
  const game = gameSummary(app);

  /** A post or request: a retry of an earlier one answers it again; else the limits apply. */
  const posting = (fn) => async (ctx) => {
    const g = guard.guestOf(ctx);
    wall.requireCanPost(g, ctx.addr);
    const again = wall.repeatOf(g, ctx.body);
    if (again) return { ok: true, ...again };
    guard.limit(`post:${g.gid}`, 6, 60_000);
    guard.limitAddr(ctx.addr, 'post', 20, 60_000);
    const r = await fn(g, ctx);
    await app.save(GATHER);
    return { ok: true, ...r };
  };

  // Checked again before the body is read: a caller who may not post sends no photo into memory.
  const mayPost = (ctx) => wall.requireCanPost(guard.guestOf(ctx), ctx.addr);

  routes.post('/api/guest/join', async (ctx) => {
    guard.limitAddr(ctx.addr, 'join', 30, 60_000);
    const r = wall.join(Guard.header(ctx) ?? '', ctx.body, ctx.addr);
    await app.save();
    return { ok: true, ...r };
  }, ANY);
  // Without an id the page gets the public part (what is open, the rules, the look) to show before joining.
  routes.get('/api/guest/state', (ctx) => {
    const g = Guard.header(ctx) === undefined ? null : guard.guestOf(ctx);
    return { ...wall.guestState(g, ctx.addr), game: game(), lang: wall.settings.lang };
  }, ANY);
  routes.post('/api/guest/post', posting(async (g, ctx) => {
    const b = ctx.body;
    let photo = '';
    if (b.photo !== undefined && b.photo !== null && b.photo !== '') {
      if (!wall.settings.allowPhotos) throw new HttpError(403, 'Photos are closed right now.');
      photo = await app.storePhoto(b.photo, 5 * MB, 4096);
    }
    return wall.guestPost(g, ctx.addr, b, photo);
  }), { local: false, limit: 8 * MB, body: POST_BODY, before: mayPost });
  routes.post('/api/guest/request', posting((g, ctx) => wall.guestRequest(g, ctx.addr, ctx.body)), { ...ANY, body: REQUEST_BODY, before: mayPost });
  /** A reaction or a vote: so many a minute per guest, stored before the answer. */
  const perMinute = (kind, max, fn) => async (ctx) => {
    const g = guard.guestOf(ctx);
    guard.limit(`${kind}:${g.gid}`, max, 60_000);
    fn(g, ctx);
    await app.save(GATHER);
    return { ok: true };
  };
  routes.post('/api/guest/react', perMinute('react', 30, (g, ctx) => wall.react(g, ctx.addr, ctx.body)), ANY);
  routes.post('/api/guest/vote', perMinute('vote', 10, (g, ctx) => wall.castVote(g, ctx.addr, ctx.body)), ANY);
  routes.post('/api/guest/venue-login', async (ctx) => {
    const g = guard.guestOf(ctx);
    guard.pinTry(g.gid, ctx.addr, () => wall.venueLogin(g, ctx.body.pin));
    await app.save();
    return { ok: true };
  }, ANY);
}
