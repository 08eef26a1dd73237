// The posts of the night sorted into the lists readers show (the booth's queues, the TV's feed), each kept in
// its order as posts change, so a reader never scans or sorts the whole night. The wall reports every post it
// changes (changed(id)) and when the whole night is put back (reset()); the lists catch up when read.

/** The lists: which posts each holds, and its order (ties go by the order the posts were made in). */
const LISTS = {
  // Waiting shout-outs, photos and venue messages, oldest first.
  pending: { has: (p) => p.status === 'pending' && p.kind !== 'tip', cmp: () => 0 },
  // Waiting tips, oldest first.
  tips: { has: (p) => p.status === 'pending' && p.kind === 'tip', cmp: () => 0 },
  // Approved posts, last shown first.
  shown: { has: (p) => p.status === 'shown', cmp: (a, b) => b.shownAt - a.shownAt },
  // Rejected and removed posts, last changed first.
  rejected: { has: (p) => p.status === 'rejected' || p.status === 'removed', cmp: (a, b) => b.lastAt - a.lastAt },
  // The lines on the TV's feed, first shown first.
  screen: { has: (p) => p.inFeed && p.status === 'shown', cmp: (a, b) => a.shownAt - b.shownAt },
};

class SortedList {
  constructor({ has, cmp }, ord) {
    this.has = has;
    this.cmp = (a, b) => cmp(a, b) || ord(a) - ord(b);
    this.items = [];
    this.members = new Set();
  }

  fill(posts) {
    this.items = posts.filter(this.has).sort(this.cmp);
    this.members = new Set(this.items);
  }

  /** Take the post out (when it was in) and put it back where it belongs now (when it belongs). */
  update(before, p) {
    if (before && this.members.has(before)) {
      this.members.delete(before);
      const i = this.items.lastIndexOf(before); // new posts sit last in most lists
      if (i >= 0) this.items.splice(i, 1);
    }
    if (!p || !this.has(p)) return;
    let lo = 0;
    let hi = this.items.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.cmp(this.items[mid], p) < 0) lo = mid + 1;
      else hi = mid;
    }
    this.items.splice(lo, 0, p);
    this.members.add(p);
  }
}

export class PostLists {
  /** posts: the wall's Map of posts by id (read again at every reset). */
  constructor(postsOf) {
    this.postsOf = postsOf;
    this.ord = new Map(); // id -> the post's place in the order posts were made
    this.nextOrd = 0;
    this.seen = new Map(); // id -> the post object as the lists hold it
    const ord = (p) => this.ord.get(p.id);
    this.lists = Object.fromEntries(Object.entries(LISTS).map(([name, def]) => [name, new SortedList(def, ord)]));
    this.changes = new Set();
    this.stale = true;
  }

  changed(id) {
    if (!this.stale) this.changes.add(id);
  }

  reset() {
    this.stale = true;
    this.changes.clear();
  }

  /** A list, up to date: {items (in order; do not change), members}. */
  get(name) {
    this.#catchUp();
    return this.lists[name];
  }

  #catchUp() {
    const posts = this.postsOf();
    if (this.stale) {
      this.ord.clear();
      this.seen.clear();
      this.nextOrd = 0;
      const all = [...posts.values()];
      for (const p of all) { this.ord.set(p.id, this.nextOrd++); this.seen.set(p.id, p); }
      for (const l of Object.values(this.lists)) l.fill(all);
      this.stale = false;
      return;
    }
    if (!this.changes.size) return;
    for (const id of this.changes) {
      const p = posts.get(id);
      if (p && !this.ord.has(id)) this.ord.set(id, this.nextOrd++); // a new post comes after every other
      const before = this.seen.get(id);
      for (const l of Object.values(this.lists)) l.update(before, p);
      if (p) this.seen.set(id, p);
      else this.seen.delete(id);
    }
    this.changes.clear();
  }
}
