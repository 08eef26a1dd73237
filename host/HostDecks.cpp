/*
 * Simulates a four-deck DJ host in memory, so that script commands and queries get believable
 * answers without a real player. SendCommand cuts a script into actions and runs them one by one
 * against the decks, the mixer and the script variables; GetInfo and GetStringInfo read that same
 * state back as a number or as text. Tick moves the playing decks forward in time. The public
 * methods take the one mutex and the parsing helpers behind them do not, so a helper must be
 * called with the lock held and must not call a public method.
 */
#include "host/HostDecks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Searching backwards from index 0 can only match at the very start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// 'text', "text" or `text` without its quotes; anything else as it stands.
std::string Unquote(std::string s) {
  s = Trim(s);
  // The length test keeps a lone quote character from counting as both opening and closing quote.
  // Blanks inside the quotes survive, since trimming happens before they are removed.
  if (s.size() >= 2 && (s[0] == '\'' || s[0] == '"' || s[0] == '`') && s.back() == s[0]) return s.substr(1, s.size() - 2);
  return s;
}

// "42%" -> 0.42, "0.3" -> 0.3.
double Fraction(const std::string& v) {
  double x = std::atof(v.c_str());
  if (v.find('%') != std::string::npos) x /= 100.0;
  // Out-of-range input is clamped, so "150%" gives 1.0, and text that is no number gives 0.
  return std::max(0.0, std::min(1.0, x));
}

bool OnOff(const std::string& v, bool current) {
  if (v == "on" || v == "1" || v == "true") return true;
  if (v == "off" || v == "0" || v == "false") return false;
  if (v.empty()) return !current;  // a bare toggle
  // An unknown word leaves the switch as it was, and the calling action still reports success.
  return current;
}

std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // A leading dot is kept, so ".mp3" stays whole. Dots in folder names do not matter because the
  // folders are cut off first.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The index of text outside quotes, or npos.
size_t FindOutsideQuotes(const std::string& s, const std::string& needle, size_t from = 0) {
  char quote = 0;
  for (size_t i = from; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    // Inside one kind of quote the other kinds are plain text. A quote that is not closed hides
    // everything after it, so the search then ends with npos.
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      continue;
    }
    if (s.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

// Splits at each ampersand outside quotes and drops blank parts: "deck 1 play & & deck 2 stop"
// gives two actions. Each search may start with no quote open, because the ampersand before it was
// itself found outside quotes.
std::vector<std::string> SplitScript(const std::string& script) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = FindOutsideQuotes(script, "&", start);
    std::string part = Trim(script.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (!part.empty()) out.push_back(part);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

HostDecks::HostDecks() {
  // The demo paths are set directly and not looked up on disk, unlike those of a "load" action.
  decks_[0] = SimDeck{"Night Drive", "Demo Artist", "/music/Demo Artist - Night Drive.mp3", true, true, 0.1, 240, 1, 1};
  decks_[1] = SimDeck{"Sunrise", "Second Artist", "/music/Second Artist - Sunrise.mp3", true, false, 0, 200, 1, 1};
  decks_[2] = SimDeck{};
  decks_[3] = SimDeck{};
}

HRESULT HostDecks::DeclareParameter(void* parameter, int type, int id, const char* name, const char* shortName,
                                    float) {
  std::lock_guard<std::mutex> lk(mu_);
  // The pointer is only stored, not read or written. Null names become empty text, since a
  // std::string must not be built from null.
  declared_.push_back(Declared{parameter, type, id, name ? name : "", shortName ? shortName : ""});
  return kVdjOk;
}

std::vector<HostDecks::Declared> HostDecks::DeclaredParameters() const {
  std::lock_guard<std::mutex> lk(mu_);
  return declared_;
}

HRESULT HostDecks::SendCommand(const char* script) {
  const std::string text = script ? script : "";
  std::lock_guard<std::mutex> lk(mu_);
  // The script is recorded before it runs, so Commands also lists scripts that fail.
  commands_.push_back(text);
  if (log_) {
    std::fprintf(log_, "script: %s\n", text.c_str());
    std::fflush(log_);
  }
  bool ok = true;
  // RunAction stands left of the && so that it runs even after an earlier failure. With the
  // operands swapped, the first failed action would skip the rest of the script.
  for (const std::string& action : SplitScript(text)) ok = RunAction(action) && ok;
  return ok ? kVdjOk : -1;
}

HRESULT HostDecks::GetInfo(const char* script, double* result) {
  if (!script || !result) return -1;
  std::lock_guard<std::mutex> lk(mu_);
  double v;
  // On failure the caller's result is left untouched.
  if (!QueryNumber(Trim(script), v)) return -1;
  *result = v;
  return kVdjOk;
}

HRESULT HostDecks::GetStringInfo(const char* script, char* result, int size) {
  if (!script || !result || size <= 0) return -1;
  std::lock_guard<std::mutex> lk(mu_);
  std::string v;
  if (!QueryText(Trim(script), v)) return -1;
  // Longer text is cut to size - 1 bytes and is still null-terminated.
  std::snprintf(result, static_cast<size_t>(size), "%s", v.c_str());
  return kVdjOk;
}

// Splits "deck left play" into deck 1 and the rest "play". Returns null for a missing prefix or a
// number outside 1 to 4; a word that is no number counts as 0 and so fails too. The pointer leads
// into decks_ and may be used only while the lock is held.
SimDeck* HostDecks::DeckRef(const std::string& action, std::string& rest) {
  if (!StartsWith(action, "deck ")) return nullptr;
  std::string tail = action.substr(5);
  size_t sp = tail.find(' ');
  std::string name = tail.substr(0, sp);
  rest = sp == std::string::npos ? "" : Trim(tail.substr(sp + 1));
  int n = 0;
  if (name == "left") n = 1;
  else if (name == "right") n = 2;
  else n = std::atoi(name.c_str());
  if (n < 1 || n > 4) return nullptr;
  return &decks_[n - 1];
}

// Answers an index from 0, not a deck number, or -1 when nothing plays. A crossfader at exactly
// 0.5 favours index 0; if the favoured deck is silent, the lowest playing one is taken.
int HostDecks::PlayingDeck() const {
  // The deck the audience hears: the playing one of the pair the crossfader favours.
  const int preferred = mixer_.crossfader <= 0.5 ? 0 : 1;
  if (decks_[preferred].playing) return preferred;
  for (int i = 0; i < 4; ++i)
    if (decks_[i].playing) return i;
  return -1;
}

// Runs one action, and calls itself for the chosen branch of a conditional. False means an unknown
// action, a bad deck, an unanswerable condition or a failed load, and makes SendCommand return -1.
bool HostDecks::RunAction(const std::string& raw) {
  const std::string a = Trim(raw);
  if (a.empty()) return true;
  // Conditional: "<query> ? <action> : <action>".
  size_t q = FindOutsideQuotes(a, " ? ");
  if (q != std::string::npos) {
    // The first colon after the question mark ends the "yes" branch, so further conditions can be
    // chained in the "no" branch: "a ? b : c ? d : e". Ampersands were split off earlier, so in "a
    // ? b : c & d" the action d runs either way.
    size_t colon = FindOutsideQuotes(a, " : ", q + 3);
    bool flag = false;
    if (!EvalFlag(Trim(a.substr(0, q)), flag)) return false;
    std::string yes = a.substr(q + 3, colon == std::string::npos ? std::string::npos : colon - q - 3);
    // Without a colon the "no" branch is empty, and an empty action succeeds without doing
    // anything.
    std::string no = colon == std::string::npos ? "" : a.substr(colon + 3);
    return RunAction(flag ? yes : no);
  }
  if (StartsWith(a, "set ")) {
    std::string tail = Trim(a.substr(4));
    size_t sp = FindOutsideQuotes(tail, " ");
    std::string name = Unquote(tail.substr(0, sp));
    // The dollar sign is dropped here and in the look-ups, so "$x" and "x" name the same variable.
    // A "set" without a value stores "1", which a later condition reads as true.
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    vars_[name] = sp == std::string::npos ? "1" : Unquote(tail.substr(sp + 1));
    return true;
  }
  if (StartsWith(a, "setting ")) return true;  // browser settings: nothing to simulate
  if (StartsWith(a, "get_text ")) {
    // The text is only held here; LastSearch changes once a "search" action follows. "get_text
    // 'abba' & search" therefore leaves "abba" as the last search.
    search_ = Unquote(a.substr(9));
    return true;
  }
  if (a == "param_cast text" || StartsWith(a, "wait ")) return true;
  if (a == "search") {
    lastSearch_ = search_;
    return true;
  }
  if (StartsWith(a, "dualdeckmode")) {
    mixer_.dualDeck = OnOff(Trim(a.substr(12)), mixer_.dualDeck);
    return true;
  }
  if (StartsWith(a, "video_crossfader_link")) {
    mixer_.link = OnOff(Trim(a.substr(21)), mixer_.link);
    return true;
  }
  if (StartsWith(a, "video_crossfader_auto")) {
    mixer_.autoFade = OnOff(Trim(a.substr(21)), mixer_.autoFade);
    return true;
  }
  if (StartsWith(a, "video_fadetoblack")) {
    mixer_.fadeToBlack = OnOff(Trim(a.substr(17)), mixer_.fadeToBlack);
    return true;
  }
  // The trailing space in the prefix keeps this from matching the longer names that begin the same
  // way, such as the link and auto switches.
  if (StartsWith(a, "video_crossfader ")) {
    mixer_.crossfader = Fraction(Trim(a.substr(17)));
    return true;
  }
  std::string rest;
  SimDeck* d = DeckRef(a, rest);
  if (!d) return false;
  const int n = static_cast<int>(d - decks_) + 1;
  // An empty deck does not start, yet the action reports success. In dual-deck mode deck 3 stops
  // deck 1 and deck 4 stops deck 2; n >= 3 also keeps the index n - 3 from going negative.
  if (rest == "play") {
    if (d->loaded) d->playing = true;
    // Two decks of a pair in dual-deck mode share the output: starting a
    // deck of the other pair stops the first pair's playing deck.
    if (mixer_.dualDeck && n >= 3 && decks_[n - 3].playing) decks_[n - 3].playing = false;
    return true;
  }
  // Unlike "pause", this rewinds to the start.
  if (rest == "stop") {
    d->playing = false;
    d->position = 0;
    return true;
  }
  if (rest == "pause") {
    d->playing = false;
    return true;
  }
  if (StartsWith(rest, "level ")) {
    d->level = Fraction(rest.substr(6));
    return true;
  }
  if (StartsWith(rest, "video_level ")) {
    d->videoLevel = Fraction(rest.substr(12));
    return true;
  }
  if (StartsWith(rest, "over_video")) {
    d->overVideo = OnOff(Trim(rest.substr(10)), d->overVideo);
    return true;
  }
  if (rest == "leftvideo") {
    mixer_.leftVideo = n;
    return true;
  }
  if (rest == "rightvideo") {
    mixer_.rightVideo = n;
    return true;
  }
  if (StartsWith(rest, "goto ")) {
    // Position is kept as a fraction of the track: "45000ms" on a track of length 240 becomes 45 /
    // 240 = 0.1875. Both forms are clamped to 0..1.
    const std::string to = Trim(rest.substr(5));
    // "45000ms": a time into the track; otherwise a fraction ("25%", "0.25")
    if (to.size() > 2 && to.compare(to.size() - 2, 2, "ms") == 0)
      d->position = std::max(0.0, std::min(1.0, std::atof(to.c_str()) / 1000.0 / d->length));
    else
      d->position = Fraction(to);
    return true;
  }
  if (StartsWith(rest, "goto_cue")) return d->loaded;  // the stand-in's songs carry no cues: it stays put
  if (StartsWith(rest, "load ")) {
    std::string path = Unquote(rest.substr(5));
    struct stat st{};
    // Folders and other non-regular files are refused like missing ones. The old path is
    // remembered in either case, so "undo_load" can bring it back even after a failed load.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      // a file that is not there does not load: the deck is left empty, as the real host does
      d->lastLoaded = d->path;
      d->path.clear();
      d->title.clear();
      d->artist.clear();
      d->loaded = false;
      d->playing = false;
      d->position = 0;
      return false;
    }
    d->lastLoaded = d->path;
    d->path = path;
    // Only the file name supplies song data, so the artist stays empty; the deck's length and
    // levels carry over from before.
    d->title = Stem(path);
    d->artist.clear();
    d->loaded = !path.empty();
    d->playing = false;
    d->position = 0;
    return true;
  }
  if (rest == "undo_load") {
    // Swapping makes a second "undo_load" reverse the first. The title is rebuilt from the file
    // name, so a deck that showed "Night Drive" comes back as "Demo Artist - Night Drive" with no
    // artist. With no remembered path the deck ends up empty.
    std::swap(d->path, d->lastLoaded);
    d->title = Stem(d->path);
    d->artist.clear();
    d->loaded = !d->path.empty();
    d->playing = false;
    return true;
  }
  return false;
}

// Turns a query into yes or no for a conditional; these three mixer switches are answered here and
// not by QueryNumber.
bool HostDecks::EvalFlag(const std::string& query, bool& value) {
  double v = 0;
  if (query == "video_crossfader_link") v = mixer_.link;
  else if (query == "video_crossfader_auto") v = mixer_.autoFade;
  else if (query == "video_fadetoblack") v = mixer_.fadeToBlack;
  else if (!QueryNumber(query, v)) return false;
  // Any number can serve as a condition: a playing deck at level 0.6 has a get_level of 0.6 * 0.8
  // = 0.48 and counts as false, at level 1 it has 0.8 and counts as true.
  value = v >= 0.5;
  return true;
}

bool HostDecks::QueryNumber(const std::string& query, double& out) {
  if (query == "dualdeckmode") {
    out = mixer_.dualDeck ? 1 : 0;
    return true;
  }
  if (query == "video_crossfader") {
    out = mixer_.crossfader;
    return true;
  }
  if (StartsWith(query, "get_var ") || StartsWith(query, "var ")) {
    std::string name = Unquote(query.substr(query.find(' ') + 1));
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    auto it = vars_.find(name);
    // An unset variable is a failure and not 0, so a conditional on it runs neither branch. A
    // value that is set but is no number reads as 0.
    if (it == vars_.end()) return false;
    out = std::atof(it->second.c_str());
    return true;
  }
  std::string rest;
  SimDeck* d = DeckRef(query, rest);
  if (!d) return false;
  if (StartsWith(rest, "has_cue")) {
    out = 0;  // no hot cues on the stand-in's songs
    return true;
  }
  if (rest == "play") out = d->playing ? 1 : 0;
  else if (rest == "song_pos") out = d->position;
  else if (rest == "get_level") out = d->playing ? d->level * 0.8 : 0.0;
  else if (rest == "loaded") out = d->loaded ? 1 : 0;
  else if (rest == "level") out = d->level;
  else return false;
  return true;
}

bool HostDecks::QueryText(const std::string& query, std::string& out) {
  if (query == "get_title" || query == "get_artist") {
    int p = PlayingDeck();
    // With nothing playing the query still succeeds, with empty text.
    out = p < 0 ? "" : (query == "get_title" ? decks_[p].title : decks_[p].artist);
    return true;
  }
  if (StartsWith(query, "get_var ")) {
    std::string name = Unquote(query.substr(8));
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    auto it = vars_.find(name);
    if (it == vars_.end()) return false;
    out = it->second;
    return true;
  }
  std::string rest;
  SimDeck* d = DeckRef(query, rest);
  if (!d) return false;
  // An empty deck answers with empty text and success; only an unknown query or a bad deck fails.
  const bool has = d->loaded;
  if (rest == "get_title" || rest == "get_loaded_song 'title'") out = has ? d->title : "";
  else if (rest == "get_artist" || rest == "get_loaded_song 'artist'") out = has ? d->artist : "";
  else if (rest == "get_filepath" || rest == "get_loaded_song 'filepath'") out = has ? d->path : "";
  else if (rest == "get_title_artist") out = has ? (d->artist.empty() ? d->title : d->artist + " - " + d->title) : "";
  else return false;
  return true;
}

void HostDecks::Tick(double dt) {
  std::lock_guard<std::mutex> lk(mu_);
  for (SimDeck& d : decks_) {
    // The length test also prevents a division by zero below.
    if (!d.playing || d.length <= 0) continue;
    d.position += dt / d.length;
    // Subtracting 1 rather than resetting to 0 keeps the overshoot, so the loop does not drift.
    // One subtraction is enough as long as dt is no longer than the track.
    if (d.position >= 1.0) d.position -= 1.0;  // the set loops
  }
}

double HostDecks::SongPosBeats() const {
  std::lock_guard<std::mutex> lk(mu_);
  int p = PlayingDeck();
  if (p < 0) return 0;
  // Position 0.1 in a track of 240 seconds is 24 seconds, which makes 48 beats.
  return decks_[p].position * decks_[p].length * 2.0;  // 120 beats a minute
}

std::vector<std::string> HostDecks::Commands() const {
  std::lock_guard<std::mutex> lk(mu_);
  return commands_;
}

std::string HostDecks::LastSearch() const {
  std::lock_guard<std::mutex> lk(mu_);
  return lastSearch_;
}

// Decks are numbered from 1 here. The caller gets a copy, so later changes do not show in it; a
// number out of range gives a default deck.
SimDeck HostDecks::Deck(int n) const {
  std::lock_guard<std::mutex> lk(mu_);
  return (n >= 1 && n <= 4) ? decks_[n - 1] : SimDeck{};
}

SimMixer HostDecks::Mixer() const {
  std::lock_guard<std::mutex> lk(mu_);
  return mixer_;
}

// Replaces the whole deck without checking the file or the fields, so it can set an artist, which
// "load" cannot. A number out of range is ignored.
void HostDecks::SetDeck(int n, const SimDeck& d) {
  std::lock_guard<std::mutex> lk(mu_);
  if (n >= 1 && n <= 4) decks_[n - 1] = d;
}
