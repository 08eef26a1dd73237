// The plug-in's view of the wall: one flat, compact object, scalar keys first, stable while nothing changes.
import { packLines } from './text.js';
import { reactionText } from './wall.js';

const FEED_LINES = 12;
const LOOK_MS = 8000;

/**
 * Build the display body from the wall as it stands (it only reads: the caller moves the featured post on
 * first with wall.advance()). items: the plug-in's items (search, music check). Returns {body, until}: the
 * text and the time (ms) until which it stays valid if the wall does not change.
 */
export function buildDisplay(wall, games, items, { now, joinUrl, port, vdjJob }) {
  const s = wall.settings;
  const n = wall.night;
  let until = wall.featuredUntil();
  const f = n.tv ? wall.featuredPost() : undefined;
  const v = wall.voteView(now);
  if (v) until = Math.min(until, v.next);
  const look = wall.look && wall.look.until > now ? wall.look : null;
  if (look) until = Math.min(until, look.until);

  const o = {
    featuredId: f?.id ?? '',
    type: f ? f.kind : '',
    name: f?.name ?? '',
    text: f?.text ?? '',
    photo: f?.photo ?? '',
    color: f?.color ?? '',
    reactions: f ? reactionText(f) : '',
    hot: !!f?.hot,
    joinUrl,
    showQr: n.tv && s.showQr,
    quiet: !n.tv,
    lookWord: look?.word ?? '',
    tipEnabled: s.tipLinks.some((t) => t),
    showReactCard: s.showReactCard,
    showTippersCard: s.showTippersCard,
    voteActive: !!v,
    voteClosed: !!v?.closed,
    voteTitle: v?.title ?? '',
    votePhoto: v?.photo ?? '',
    voteRemain: v?.remain ?? 0,
    voteDuration: v?.duration ?? 60,
    voteClosedFor: v?.closedFor ?? 0,
    voteBars: v ? packLines(v.options.map((x) => [x.id, x.label, x.votes, x.color])) : '',
  };
  const g = games.displayKeys(now);
  for (const [k, val] of Object.entries(g.keys)) {
    if (val === null || typeof val === 'object') continue; // flat only
    o[k] = val;
  }
  if (typeof g.until === 'number') until = Math.min(until, g.until); // 0 or a past time: rebuild on every poll
  Object.assign(o, {
    allowMessages: s.allowMessages,
    allowRequests: s.allowRequests,
    allowPhotos: s.allowPhotos,
    allowReactions: s.allowReactions,
    allowWordFx: s.allowWordFx,
    allowTipFx: s.allowTipFx,
    allowVenueFx: s.allowVenueFx,
    allowHotFx: s.allowHotFx,
    twitchSafeCheck: s.twitchSafeCheck,
    editLayout: s.editLayout,
    hotNeed: s.hotNeed,
    hotWindowSec: s.hotWindowSec,
    theme: s.theme,
    lang: s.lang,
    settingsRev: wall.settingsRev,
    tvTextScale: s.tvTextScale,
    qrCaptionHidden: s.qrCaptionHidden,
    typedRequests: s.typedRequests,
    netMode: s.netMode,
    netPort: port,
    netRestart: false,
    vdjSearch: items.vdjSearch,
  });
  if (vdjJob) o.gameVdj = vdjJob;
  const feed = [];
  if (n.tv) {
    for (const p of wall.lists.get('screen').items.slice(-FEED_LINES)) {
      feed.push([p.id, p.kind === 'shoutout' ? 'shoutout' : p.kind, p.name, p.text, p.photo, reactionText(p), p.color, p.hot ? '1' : '']);
    }
  }
  o.feedPacked = packLines(feed);
  let body = JSON.stringify(o);
  if (items.musicVerify) body = `${body.slice(0, -1)},"musicVerify":${JSON.stringify(items.musicVerify)}}`;
  return { body, until };
}

export { LOOK_MS };
