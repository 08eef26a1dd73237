// What the plug-in reports and asks for beside the night itself: the script job queue, the music check,
// the song search, the music meter, the four decks and the song now playing. Saved with the night
// (top-level keys vdjSearch, nowPlaying, decks, musicVerify of wall-state.json).
import { cleanLine, cleanSearch } from './text.js';
import { HttpError, LIMITS } from './wall.js';

export const MAX_DECKS = 8;

const unquote = (t) => t.replace(/["'\\`]/g, ' ');

const PLAYED_MAX = 500;

export class PluginItems {
  /** wall: the night (its touch() marks the display body stale); saved: the state file, or null. */
  constructor({ wall, saved = null }) {
    this.wall = wall;
    this.reload(saved);
    this.meter = { d3: 0, d4: 0 };
    this.vdjQueue = [];
    this.vdjOut = '';
    this.vdjAcks = 0;
  }

  /** The saved part (search, now playing, decks, music check), from the state file or after a failed save. */
  reload(saved) {
    const s = saved ?? {};
    this.vdjSearch = typeof s.vdjSearch === 'string' ? s.vdjSearch : '';
    this.nowPlaying = s.nowPlaying ?? { title: '', artist: '' };
    // the songs played tonight, newest last (music bingo's "Recent plays" source)
    this.played = Array.isArray(s.played) ? s.played.filter((x) => x && typeof x.title === 'string').slice(-PLAYED_MAX) : [];
    this.decks = Array.isArray(s.decks) ? s.decks : [];
    this.musicVerify = s.musicVerify && typeof s.musicVerify.id === 'string' ? s.musicVerify : null;
  }

  snapshot() {
    return { vdjSearch: this.vdjSearch, nowPlaying: this.nowPlaying, played: this.played, decks: this.decks, musicVerify: this.musicVerify };
  }

  // ---- script jobs: each goes out in exactly one /api/display body -------------------------------------

  queueVdj(job) {
    this.vdjQueue.push(String(job).replace(/[\r\n]/g, ' '));
    this.wall.touch();
  }

  /**
   * Called once per display poll: forgets the job that went out in the last body (so the next body is built
   * without it) and hands out the waiting jobs joined by LF, or '' when none wait.
   */
  takeJobs() {
    if (this.vdjOut) {
      this.vdjOut = '';
      this.wall.touch();
    }
    if (!this.vdjQueue.length) return '';
    this.vdjOut = this.vdjQueue.join('\n');
    this.vdjQueue = [];
    return this.vdjOut;
  }

  get jobsWaiting() {
    return this.vdjQueue.length > 0;
  }

  /** The plug-in ran n jobs since its last report. Returns the running total. */
  ack(n) {
    this.vdjAcks += Math.trunc(n);
    return this.vdjAcks;
  }

  // ---- music check ---------------------------------------------------------------------------------

  askMusicVerify(id, deck) {
    this.musicVerify = { id: String(id), deck: deck === 4 ? 4 : 3 };
    this.wall.touch();
  }

  /** The plug-in's report for a check: clears the question when it is the one asked. */
  musicVerified(id) {
    if (this.musicVerify?.id !== id) return;
    this.musicVerify = null;
    this.wall.touch();
  }

  // ---- meter, decks, now playing -------------------------------------------------------------------

  setMeter(d3, d4) {
    this.meter = { d3, d4 };
  }

  /** The four decks as the plug-in reports them (not in the display body, so the wall's version stays). */
  setDecks(list) {
    this.decks = list.map((d) => {
      if (!d || typeof d !== 'object') throw new HttpError(400, 'Each deck must be an object.');
      return { deck: Math.trunc(Number(d.deck)) || 0, title: cleanLine(d.title ?? '', 200), artist: cleanLine(d.artist ?? '', 200) };
    });
  }

  /** Returns whether the song changed (a waiting request for it is then marked playing). */
  setNowPlaying(title, artist) {
    const t = cleanLine(title, 200);
    const a = cleanLine(artist, 200);
    if (t === this.nowPlaying.title && a === this.nowPlaying.artist) return false;
    this.nowPlaying = { title: t, artist: a };
    if (t) {
      this.played.push({ title: t, artist: a });
      if (this.played.length > PLAYED_MAX) this.played.splice(0, this.played.length - PLAYED_MAX);
    }
    this.wall.markNowPlaying(t, a);
    return true;
  }

  // ---- the song the booth asked the plug-in to search ----------------------------------------------

  searchFor(id) {
    const song = this.wall.songById(id);
    if (!song) throw new HttpError(404, 'No song with that id.');
    const { title, artist } = song;
    if (!cleanSearch(artist ? `${title} - ${artist}` : title)) throw new HttpError(400, 'That request has no song title.');
    this.vdjSearch = `${unquote(cleanLine(title, LIMITS.title))}${artist ? ` - ${unquote(cleanLine(artist, LIMITS.artist))}` : ''}`;
    this.wall.touch();
  }

  searchClear() {
    if (this.vdjSearch === '') return;
    this.vdjSearch = '';
    this.wall.touch();
  }
}
