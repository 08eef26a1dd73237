// The booth's /api/state body. Each list goes out only as far as the booth shows it: its first BOOTH_ROWS rows
// in the order the booth shows them (the booth builds at most that many rows a table and drops the rest), and
// `counts` carries every list's full length. The posts come sorted from the wall's lists (post-lists.js), and
// rows are kept as JSON text between polls and built again only when their record changed, so a poll costs
// what the booth shows, not the size of the night.

/** The most rows of one list the booth builds (a table of more rows than that cannot be read through). */
export const BOOTH_ROWS = 500;

const newest = (by) => (a, b) => b[by] - a[by];

/**
 * One list of rows as the bytes of its reply key, `,"<name>":[...]`. Each row's JSON text is kept by id while
 * the row's key holds; rows not asked for in a build are let go; and while the rows sent are the very ones sent
 * last time, in the same order, the list's bytes are sent again as they are.
 */
class RowTexts {
  constructor(name) {
    this.head = `,${JSON.stringify(name)}:[`;
    this.rows = new Map();
    this.order = [];
    this.bytes = null;
  }

  /**
   * items: the rows to send, in order; keyOf(item): a number that changes with the row (its record's stamp and
   * what else the row shows), key2Of(item): a second one; build(item): the row. Returns a Buffer.
   */
  list(items, idOf, keyOf, build, key2Of = () => 0) {
    const next = new Map();
    const order = new Array(items.length);
    let same = this.bytes !== null && items.length === this.order.length;
    for (let i = 0; i < items.length; i++) {
      const item = items[i];
      const id = idOf(item);
      const key = keyOf(item);
      const key2 = key2Of(item);
      let row = this.rows.get(id);
      if (!row || row.key !== key || row.key2 !== key2) row = { key, key2, json: JSON.stringify(build(item)) };
      next.set(id, row);
      order[i] = row;
      if (same && this.order[i] !== row) same = false;
    }
    this.rows = next;
    this.order = order;
    if (!same) this.bytes = Buffer.from(`${this.head}${order.map((r) => r.json).join(',')}]`);
    return this.bytes;
  }
}

/** The first `cap` items of an iterable that pass `ok`, and how many pass in all. */
function firstOf(values, ok, cap) {
  const out = [];
  let n = 0;
  for (const v of values) {
    if (!ok(v)) continue;
    n += 1;
    if (out.length < cap) out.push(v);
  }
  return { rows: out, count: n };
}

const CLOSE = Buffer.from('}');

/**
 * A builder of the /api/state body for one wall. build({head, tail}, now) gives the body as a list of Buffers:
 * head and tail are the keys put before and after the wall's own (the server's address, the games' keys); the
 * lists come last, each list's bytes kept while its rows stay the same.
 */
export function boothState(wall, cap = BOOTH_ROWS) {
  let texts = {};
  let epoch = wall.epoch;
  const rows = (name) => (texts[name] ??= new RowTexts(name));
  // A row shows whether its post is the featured one.
  const postKey = (p) => (wall.featured.current === p.id ? -1 : 1) * (wall.stampOf('posts', p.id) + 1);
  const postList = (name, list) => rows(name).list(list, (p) => p.id, postKey, (p) => wall.postRow(p));

  // now: the steady timeline (the vote's time left); a request's wait is read on the wall clock of its date
  return function build(extra, now = wall.steady()) {
    const today = wall.now();
    if (wall.epoch !== epoch) { // the night was put back: every kept row may be stale
      texts = {};
      epoch = wall.epoch;
    }
    const [pending, tips, shown, rejected] = ['pending', 'tips', 'shown', 'rejected'].map((n) => wall.lists.get(n).items);
    const requests = firstOf(wall.requests.values(), () => true, cap);
    const blocked = firstOf(wall.blocked.values(), () => true, cap);
    const clients = [...wall.guests.values()].sort(newest('lastAt')).slice(0, cap);
    const must = wall.couple.must.slice(0, cap);
    const ban = wall.couple.ban.slice(0, cap);

    const lists = {
      pending: postList('pending', pending.slice(0, cap)),
      requests: rows('requests').list(requests.rows, (r) => r.id, (r) => wall.stampOf('requests', r.id), (r) => wall.requestRow(r, today), (r) => wall.waitMin(r, today)),
      feed: postList('feed', shown.slice(0, cap)),
      rejected: postList('rejected', rejected.slice(0, cap)),
      tips: postList('tips', tips.slice(0, cap)),
      // A client row also shows whether the guest is blocked and how many of their songs are still asked for.
      clients: rows('clients').list(clients, (g) => g.gid, (g) => (wall.blocked.has(g.gid) ? -1 : 1) * (wall.stampOf('guests', g.gid) + 1),
        (g) => wall.clientRow(g), (g) => wall.sentBy(g.gid)[1]),
      blocked: rows('blocked').list(blocked.rows, (b) => b.id, (b) => wall.stampOf('blocked', b.id), (b) => wall.blockedRow(b)),
    };
    const counts = {
      pending: pending.length, requests: requests.count, feed: shown.length, rejected: rejected.length, tips: tips.length,
      clients: wall.guests.size, blocked: blocked.count, must: wall.couple.must.length, ban: wall.couple.ban.length,
    };
    const head = JSON.stringify({
      ...wall.stateHead(now), ...extra.head,
      couple: { must: must.map((c) => wall.coupleRow(c)), ban: ban.map((c) => wall.coupleRow(c)) },
      ...extra.tail,
      counts,
    });
    return [Buffer.from(head.slice(0, -1)), ...Object.values(lists), CLOSE];
  };
}
