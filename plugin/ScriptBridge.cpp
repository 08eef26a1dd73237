// The queue of host script jobs: filled by the poll thread, drained on the
// render thread a few jobs per video frame, with the answers handed back
// under the job lock. Jobs touching decks 3 and 4 cannot stop or replace
// what plays on decks 1 and 2, and the video mixer can be remembered and
// restored.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/PlatformMac.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

// Limit on waiting jobs; QueueVdj drops lines beyond it.
constexpr size_t kMaxJobs = 32;
// Bounds the host calls made in one video frame. A full queue of 32 jobs takes four drains to
// empty.
constexpr size_t kJobsPerFrame = 8;

// The remembered video mixer state, for the life of the process (render
// thread only).
struct VideoHold {
  // Set by RememberVideoMixer and not cleared here, so one remembered state can be restored more
  // than once.
  bool held = false;
  bool link = false;
  bool autoFade = false;
  bool fadeToBlack = false;
  // The middle of the crossfader on a 0 to 1 scale, used until the host has given a position.
  double position = 0.5;
};
VideoHold& TheVideoHold() {
  static VideoHold hold;
  return hold;
}

// Makes two spellings of one path comparable: "C:\Music\A.mp3" becomes "c:/music/a.mp3". Only
// ASCII letters are folded, and the result is for comparing, not for loading.
std::string FoldPath(const char* p) {
  std::string out(p);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace

// What one deck was doing before a script ran. The other fields count only when valid is set,
// which needs an answer to the play query.
struct VideoWallPluginMac::DjHold {
  bool valid = false;
  bool playing = false;
  double position = 0;
  char path[1024] = {0};
};

// Builds one script that silences decks 3 and 4, gives the video sides back to decks 1 and 2, then
// sets the link, auto fade and fade to black. The position is written only when the crossfader is
// not linked.
std::string VideoRestoreScript(bool link, bool autoFade, bool fadeToBlack, double position) {
  std::string s =
      "deck 3 level 0% & deck 3 stop & deck 3 over_video off & deck 3 video_level 0%"
      " & deck 4 level 0% & deck 4 stop & deck 4 over_video off & deck 4 video_level 0%"
      " & deck 1 leftvideo & deck 2 rightvideo";
  if (link) {
    s += " & video_crossfader_link on & deck 1 leftvideo & deck 2 rightvideo";
  } else {
    // Values up to 1.5 are read as fractions and larger ones as percentages already: 0.5 gives
    // 50%, 1.2 gives 120 and is cut to 100%, and 40 stays 40%.
    double p = (position >= 0.0 && position <= 1.5) ? position * 100.0 : position;
    // Written as a negation so that NaN also ends up at 0.
    if (!(p >= 0.0)) p = 0.0;
    if (p > 100.0) p = 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, " & video_crossfader %.0f%%", p);
    s += " & video_crossfader_link off";
    s += buf;
    s += " & deck 1 leftvideo & deck 2 rightvideo";
  }
  s += autoFade ? " & video_crossfader_auto on" : " & video_crossfader_auto off";
  s += fadeToBlack ? " & video_fadetoblack on" : " & video_fadetoblack off";
  return s;
}

// Each non-empty line becomes a job of its own, so a script that must run as a unit has to stay on
// one line, joined with &. The lock is held for the whole text, which keeps its lines together in
// the queue.
void VideoWallPluginMac::QueueVdj(const std::string& text) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> lk(jobMu_);
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) {
      // Lines queued before the limit was reached stay, so a long text can be accepted in part.
      if (jobs_.size() >= kMaxJobs) return;  // the rest is dropped
      jobs_.push_back(std::move(line));
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
}

// Asks first, so the command is sent only when the mode is on.
void VideoWallPluginMac::DualDeckOff() {
  if (!host) return;
  double v = 0;
  if (host->GetInfo("dualdeckmode", &v) >= 0 && v >= 0.5) host->SendCommand("dualdeckmode off");
}

void VideoWallPluginMac::DjSnapshot(int deck, DjHold& hold) {
  // Clears the old state first, so each early return leaves valid false and DjRestore then does
  // nothing.
  hold = DjHold();
  if (!host) return;
  char q[64];
  double play = 0;
  std::snprintf(q, sizeof q, "deck %d play", deck);
  if (host->GetInfo(q, &play) < 0) return;
  double pos = 0;
  std::snprintf(q, sizeof q, "deck %d song_pos", deck);
  // An unreadable position counts as the start of the track.
  if (host->GetInfo(q, &pos) < 0) pos = 0;
  std::snprintf(q, sizeof q, "deck %d get_filepath", deck);
  std::memset(hold.path, 0, sizeof hold.path);
  host->GetStringInfo(q, hold.path, sizeof hold.path);
  hold.path[sizeof hold.path - 1] = 0;
  hold.playing = play >= 0.5;
  // Also catches NaN, which would pass a plain "less than 0" test.
  if (!(pos >= 0)) pos = 0;
  if (pos > 1) pos = 1;
  hold.position = pos;
  hold.valid = true;
}

// Brings a deck back only if it was playing at the snapshot and has since stopped or changed
// track. A deck that was idle before is left as it is.
void VideoWallPluginMac::DjRestore(int deck, const DjHold& saved) {
  if (!saved.valid || !saved.playing || !host) return;
  DjHold now;
  DjSnapshot(deck, now);
  if (!now.valid) return;
  bool samePath = FoldPath(saved.path) == FoldPath(now.path);
  // Still playing the same file, so nothing is sent and the sound is not interrupted by a jump.
  if (samePath && now.playing) return;
  std::string script;
  if (!samePath) {
    if (saved.path[0]) {
      std::string p;
      // The path goes between quotes in the script, where a quote would end it early; line breaks
      // are dropped as well.
      for (const char* c = saved.path; *c; ++c)
        if (*c != '\n' && *c != '\r' && *c != '"') p.push_back(*c);
      script = "deck " + std::to_string(deck) + " load \"" + p + "\" & ";
    } else {
      // The deck's file is different now but the old path is unknown, so the host is asked to undo
      // the load.
      script = "deck " + std::to_string(deck) + " undo_load & ";
    }
  }
  char tail[128];
  // A saved position of 0.4215 becomes "goto 42.15%". This part is used without a load when the
  // same file merely stopped.
  std::snprintf(tail, sizeof tail, "deck %d goto %.2f%% & deck %d play", deck, saved.position * 100.0, deck);
  script += tail;
  host->SendCommand(script.c_str());
}

void VideoWallPluginMac::RememberVideoMixer() {
  VideoHold& vh = TheVideoHold();
  // If the host does not answer, these two are remembered as off.
  vh.link = false;
  vh.fadeToBlack = false;
  // Reads a mixer state indirectly: a conditional script stores 1 or 0 in a host variable, which
  // is then read back. Two number queries are tried before the text query, and the flag keeps its
  // value when none answers.
  auto readFlag = [&](const char* name, bool& flag) {
    if (!host) return;
    char cmd[180];
    std::snprintf(cmd, sizeof cmd, "%s ? set '$tavro_vflag' 1 : set '$tavro_vflag' 0", name);
    if (host->SendCommand(cmd) < 0) return;
    double v = 0;
    if (host->GetInfo("get_var '$tavro_vflag'", &v) >= 0) {
      flag = v >= 0.5;
      return;
    }
    v = 0;
    if (host->GetInfo("var '$tavro_vflag'", &v) >= 0) {
      flag = v >= 0.5;
      return;
    }
    char text[32] = {0};
    if (host->GetStringInfo("get_var '$tavro_vflag'", text, sizeof text) >= 0) {
      text[sizeof text - 1] = 0;
      flag = text[0] == '1' || std::strtod(text, nullptr) >= 0.5;
    }
  };
  readFlag("video_crossfader_link", vh.link);
  readFlag("video_crossfader_auto", vh.autoFade);
  readFlag("video_fadetoblack", vh.fadeToBlack);
  double x = 0;
  if (host && host->GetInfo("video_crossfader", &x) >= 0) vh.position = x;
  // Set even if some reads failed, so a restore always has a state to work from.
  vh.held = true;
}

// Runs one round on the render thread: take jobs and checks, run the jobs, answer the checks, then
// publish the results. The lock is held only at both ends, so the poll thread can queue more while
// the host is busy.
void VideoWallPluginMac::DrainVdjJobs() {
  std::vector<std::string> jobs;
  std::vector<VdjVerifyIn> checks;
  {
    std::lock_guard<std::mutex> lk(jobMu_);
    size_t n = std::min(kJobsPerFrame, jobs_.size());
    jobs.assign(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(n));
    jobs_.erase(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(n));
    // Checks are all taken at once; the per-frame limit applies to jobs alone.
    checks.swap(verifyIn_);
  }
  VideoHold& vh = TheVideoHold();
  for (const std::string& job : jobs) {
    // This word and the restore word below are handled here and never sent to the host.
    if (job == "tavro-video-remember") {
      RememberVideoMixer();
      continue;
    }
    if (job == "tavro-video-restore") {
      if (!vh.held) continue;
      std::string script = VideoRestoreScript(vh.link, vh.autoFade, vh.fadeToBlack, vh.position);
      DjHold d1, d2;
      // Decks 1 and 2 are captured before anything is switched, because the restore script or
      // leaving dual deck mode may disturb them.
      DjSnapshot(1, d1);
      DjSnapshot(2, d2);
      DualDeckOff();
      if (host) {
        host->SendCommand(script.c_str());
        host->SendCommand(script.c_str());
      }
      DjRestore(1, d1);
      DjRestore(2, d2);
      continue;
    }
    // Last chance to save the mixer before a job unlinks the crossfader. A state already held is
    // kept, so a later job cannot replace it with the altered one.
    if (!vh.held && job.find("video_crossfader_link off") != std::string::npos) RememberVideoMixer();
    // Decided by searching the job's text, so any mention of deck 3 or 4 brings in the guard.
    const bool guarded = job.find("deck 3") != std::string::npos || job.find("deck 4") != std::string::npos;
    DjHold d1, d2;
    if (guarded) {
      DualDeckOff();
      DjSnapshot(1, d1);
      DjSnapshot(2, d2);
    }
    if (host) host->SendCommand(job.c_str());
    if (guarded) {
      DjRestore(1, d1);
      DjRestore(2, d2);
    }
  }

  std::vector<VdjVerifyOut> answers;
  // Answered after the jobs, so a check taken in the same round sees the decks as those jobs left
  // them. Without a host the answer still goes out, with ok false.
  for (const VdjVerifyIn& c : checks) {
    char path[512] = {0};
    char title[256] = {0};
    if (host) {
      char q[64];
      std::snprintf(q, sizeof q, "deck %d get_filepath", c.deck);
      host->GetStringInfo(q, path, sizeof path);
      std::snprintf(q, sizeof q, "deck %d get_title", c.deck);
      host->GetStringInfo(q, title, sizeof title);
      path[sizeof path - 1] = 0;
      title[sizeof title - 1] = 0;
    }
    VdjVerifyOut out;
    out.id = c.id;
    out.filePath = path;
    out.title = title;
    out.ok = !out.filePath.empty() || !out.title.empty();
    answers.push_back(std::move(out));
  }

  const double now = PlatformNow();
  // With nothing to do, the levels are read at most ten times a second instead of on every frame.
  // A round with work skips this wait.
  if (jobs.empty() && checks.empty()) {
    if (now - lastIdleLevelRead_ < 0.1) return;
    lastIdleLevelRead_ = now;
  }
  double l3 = 0, l4 = 0;
  if (host) {
    host->GetInfo("deck 3 get_level", &l3);
    host->GetInfo("deck 4 get_level", &l4);
  }
  std::lock_guard<std::mutex> lk(jobMu_);
  // Counts every job taken, including the two internal words and a restore that had nothing to
  // restore.
  acks_ += static_cast<int32_t>(jobs.size());
  level3_ = l3;
  level4_ = l4;
  for (VdjVerifyOut& a : answers) verifyOut_.push_back(std::move(a));
}

std::string VideoWallPluginMac::Query(const char* text) {
  if (!host) return "";
  char buf[512] = {0};
  if (host->GetStringInfo(text, buf, sizeof buf) < 0) return "";
  buf[sizeof buf - 1] = 0;
  std::string s(buf);
  while (!s.empty() && (s.back() == '\t' || s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  // The host's way of saying nothing is there, so callers see it as empty.
  if (s == "0" || s == "false") return "";
  return s;
}

// Refreshes the titles and artists of the four decks at most twice a second. The host is queried
// on local copies, and the shared arrays are locked only while copying in and out.
void VideoWallPluginMac::ReadTwitchDecks() {
  bool on;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    on = twitchCheck_;
  }
  const double now = PlatformNow();
  if (!on) {
    // While the check is off, old titles are cleared once a second so that none linger.
    if (now - lastDeckRead_ >= 1.0) {
      lastDeckRead_ = now;
      std::lock_guard<std::mutex> lk(frameMu_);
      for (int i = 0; i < 4; ++i) {
        deckTitle_[i].clear();
        deckArtist_[i].clear();
      }
    }
    return;
  }
  if (now - lastDeckRead_ < 0.5) return;
  lastDeckRead_ = now;
  // Starts from the last known names, so a deck that gives no usable answer keeps its title
  // instead of flickering to empty.
  std::string title[4], artist[4];
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    for (int i = 0; i < 4; ++i) {
      title[i] = deckTitle_[i];
      artist[i] = deckArtist_[i];
    }
  }
  char q[96];
  for (int n = 1; n <= 4; ++n) {
    std::string T, A;
    std::vector<std::string> names{"deck " + std::to_string(n)};
    // Decks 1 and 2 are also asked for under their side names when their numbers give nothing.
    if (n == 1) names.push_back("deck left");
    if (n == 2) names.push_back("deck right");
    for (size_t i = 0; i < names.size(); ++i) {
      const char* d = names[i].c_str();
      if (T.empty()) {
        std::snprintf(q, sizeof q, "%s get_loaded_song 'title'", d);
        T = Query(q);
      }
      if (A.empty()) {
        std::snprintf(q, sizeof q, "%s get_loaded_song 'artist'", d);
        A = Query(q);
      }
      // Each wider query runs only while both texts are empty, so an artist is not paired with a
      // title from another source.
      if (T.empty() && A.empty()) {
        std::snprintf(q, sizeof q, "%s get_title", d);
        T = Query(q);
        std::snprintf(q, sizeof q, "%s get_artist", d);
        A = Query(q);
      }
      if (T.empty() && A.empty()) {
        std::snprintf(q, sizeof q, "%s get_title_artist", d);
        T = Query(q);
      }
      if (!T.empty() || !A.empty()) break;
    }
    if (!T.empty() || !A.empty()) {
      title[n - 1] = T;
      artist[n - 1] = A;
      continue;
    }
    std::snprintf(q, sizeof q, "deck %d get_loaded_song 'filepath'", n);
    std::string P = Query(q);
    if (P.empty()) {
      std::snprintf(q, sizeof q, "deck %d get_filepath", n);
      P = Query(q);
    }
    if (!P.empty()) {
      size_t slash = P.find_last_of("/\\");
      std::string name = slash == std::string::npos ? P : P.substr(slash + 1);
      size_t dot = name.rfind('.');
      // "My Song.mp3" becomes "My Song", while a name whose only dot comes first, such as ".mp3",
      // is kept whole.
      if (dot != std::string::npos && dot != 0) name.resize(dot);
      if (!name.empty()) {
        title[n - 1] = name;
        artist[n - 1].clear();
        continue;
      }
    }
    // Starts as loaded, so a failed query does not wipe the names; only a clear answer that the
    // deck is empty does.
    double loaded = 1;
    std::snprintf(q, sizeof q, "deck %d loaded", n);
    if (host && host->GetInfo(q, &loaded) >= 0 && loaded < 0.5) {
      title[n - 1].clear();
      artist[n - 1].clear();
    }
  }
  std::lock_guard<std::mutex> lk(frameMu_);
  for (int i = 0; i < 4; ++i) {
    deckTitle_[i] = title[i];
    deckArtist_[i] = artist[i];
  }
}
