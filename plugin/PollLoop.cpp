// The poll thread's loop: reports to the local wall server, keeps it running,
// reads /api/display into the shared frame and takes the settings and jobs
// the server asks for.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/PlatformMac.h"
#include "plugin/SettingsTakeBack.h"
#include "plugin/VideoWallPluginMac.h"
#include "plugin/frame/DisplayReply.h"

namespace {

constexpr const char* kLocal = "127.0.0.1";

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// Replies of posts are not read; a stop of the plug-in ends a post at once.
constexpr size_t kPostReplyMaxBytes = 64 * 1024;

void Post(uint16_t port, const char* path, const std::string& body, const std::atomic<bool>& running) {
  std::string reply;
  HttpPostJson(kLocal, port, path, body, reply, 0, HttpLimits{kPostReplyMaxBytes, &running});
}

// Truncated toward zero, then clamped; NaN reads as the lower bound.
int TruncClamp(double v, int lo, int hi) {
  if (!(v == v)) return lo;
  v = std::trunc(v);
  if (v > hi) return hi;
  if (v < lo) return lo;
  return static_cast<int>(v);
}

// Cuts text before the first occurrence of needle.
void CutBefore(std::string& text, const char* needle) {
  size_t at = text.find(needle);
  if (at != std::string::npos) text.resize(at);
}

}  // namespace

std::string JsonEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20) continue;
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string CleanSearchText(const std::string& request) {
  std::string t;
  t.reserve(request.size());
  for (size_t i = 0; i < request.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(request[i]);
    if (c == 0xE2 && i + 2 < request.size() && static_cast<unsigned char>(request[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(request[i + 2]) == 0x93 || static_cast<unsigned char>(request[i + 2]) == 0x94)) {
      t.push_back(' ');  // en or em dash
      i += 2;
      continue;
    }
    if (c < 0x20 || c == '"' || c == '\'' || c == '\\' || c == '`') {
      t.push_back(' ');
      continue;
    }
    t.push_back(static_cast<char>(c));
  }
  // Title before " - " or " — ".
  size_t a = t.find(" - ");
  size_t b = t.find(" \xE2\x80\x94 ");
  size_t cut = std::min(a, b);
  if (cut != std::string::npos) t.resize(cut);
  CutBefore(t, " (feat");
  CutBefore(t, " (Feat");
  CutBefore(t, " (with");
  CutBefore(t, " (With");
  CutBefore(t, " (ft");
  CutBefore(t, " (Ft");
  std::string collapsed;
  bool inRun = false;
  for (char c : t) {
    if (c == ' ' || c == '\t') {
      inRun = true;
      continue;
    }
    if (inRun && !collapsed.empty()) collapsed.push_back(' ');
    inRun = false;
    collapsed.push_back(c);
  }
  if (inRun && !collapsed.empty()) collapsed.push_back(' ');
  while (!collapsed.empty() && (collapsed.back() == ' ' || collapsed.back() == '-')) collapsed.pop_back();
  if (collapsed.size() > 80) collapsed.resize(80);
  return collapsed;
}

std::string SearchJobScript(const std::string& cleaned) {
  return "set $tavroCats `setting 'OnlineCatalogs'` & set $tavroFields `setting 'searchfields'` & "
         "set $tavroOnline `setting 'searchInOnlineCatalogs'` & setting 'searchInDB' 1 & "
         "setting 'searchInFolder' 0 & setting 'searchInOnlineCatalogs' 0 & setting 'OnlineCatalogs' '' & "
         "setting 'searchfields' 1 & get_text '" +
         cleaned +
         "' & param_cast text & search & wait 800ms & setting 'OnlineCatalogs' `$tavroCats` & "
         "setting 'searchfields' `$tavroFields` & setting 'searchInOnlineCatalogs' `$tavroOnline`";
}

bool VideoWallPluginMac::WallFilesReady() {
  const std::string dir = PlatformDataDir();
  if (dir.empty()) return false;
  return Readable(dir + "/server/server.js") && Readable(dir + "/web/index.html");
}

void VideoWallPluginMac::Sleep(int ms) {
  if (pollSleep) {
    pollSleep(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void VideoWallPluginMac::SearchRequest(const std::string& search) {
  if (search.empty()) {
    lastSearch_.clear();
    return;
  }
  if (search == lastSearch_) return;
  lastSearch_ = search;
  std::string cleaned = CleanSearchText(search);
  if (cleaned.empty()) return;
  QueueVdj(SearchJobScript(cleaned));
  Post(ListenPort(), "/api/vdj-search", "{\"clear\":true}", running_);
}

// Under the frame lock: taken keys are written by the next save; a new
// language or typed-request switch sends the whole settings again.
void VideoWallPluginMac::NoteTaken(const SettingsTaken& taken, bool& mustSave) {
  for (const std::string& k : taken.iniKeys) keys_.insert(k);
  if (!taken.iniKeys.empty()) mustSave = true;
  if (taken.forcesRepost) lastSettingsBody_.clear();
}

void VideoWallPluginMac::TakeSettingsFromServer(bool stopping) {
  // The last read before the server is shut down runs with the stop already
  // asked, so it has its own short time-out instead of the stop flag.
  if (stopping && lastAcceptedBody_.empty()) return;
  std::string reply;
  const bool read = HttpGet(kLocal, ListenPort(), "/api/settings", reply, false,
                            stopping ? kStopSettingsReadTimeoutMs : kSettingsReadTimeoutMs,
                            HttpLimits{kDisplayReplyMaxBytes, stopping ? nullptr : &running_});
  const std::string settings = read ? JsonObject(reply, "settings") : std::string();
  if (settings.empty()) {
    lastSettingsFail_ = PlatformNow();
    return;
  }
  settingsRevRead_ = JsonNumber(reply, "settingsRev", -1);
  settingsReadOnce_ = true;
  bool mustSave = false;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    NoteTaken(TakeServerSettings(settings, lastAcceptedBody_, set_, false), mustSave);
  }
  if (mustSave) SaveDraggedLayout();
}

bool VideoWallPluginMac::SettingsReadDue(double displayRev) const {
  if (settingsReadOnce_ && displayRev == settingsRevRead_) return false;
  // A failed read is tried again after a pause, not on every pass.
  return PlatformNow() - lastSettingsFail_ >= kSettingsRetrySec;
}

// Runs under the frame lock, on the poll thread.
void VideoWallPluginMac::TakeSettingsFromReply(const std::string& body, bool firstPushPass, bool& mustSave) {
  WallSettings& s = set_;
  const bool editLayout = JsonBool(body, "editLayout", false);
  if ((s.edit != 0) != editLayout) {
    s.edit = editLayout ? 1 : 0;
    keys_.insert("edit");
    mustSave = true;
  }
  if (!firstPushPass) {
    twitchCheck_ = JsonBool(body, "twitchSafeCheck", false);
    // Settings the server changed since the last accepted push (the booth).
    const SettingsTaken taken = TakeServerSettings(body, lastAcceptedBody_, s, true);
    for (const char* k : {"allow_word_fx", "allow_tip_fx", "allow_venue_fx", "allow_hot_fx", "allow_photos",
                          "allow_reactions", "hot_need", "hot_window", "theme", "text_scale", "hide_qr_caption"})
      keys_.insert(k);
    NoteTaken(taken, mustSave);
  }
  std::string netId = JsonString(body, "netId");
  std::string netKey = JsonString(body, "netKey");
  if (ValidLinkToken(netId, 8, 24) && ValidLinkToken(netKey, 16, 64) && (netId != s.netId || netKey != s.netKey)) {
    s.netId = netId;
    s.netKey = netKey;
    keys_.insert("net_id");
    keys_.insert("net_key");
    mustSave = true;
  }
}

void VideoWallPluginMac::FollowLayoutFile() {
  bool dragging;
  long long stamp;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    dragging = drag_ != kNone;
    stamp = layoutStamp_;
  }
  if (dragging) return;
  long long mtime;
  if (FileMtimeSeconds(PlatformDataDir() + "/layout.ini", mtime) && mtime != stamp) {
    LoadLayout();
    lastSettingsBody_.clear();
  }
}

void VideoWallPluginMac::ClaimServer() {
  if (!owner_) owner_ = PlatformClaimServer();
}

void VideoWallPluginMac::LetServerGo() {
  if (!owner_) return;
  owner_ = false;
  PlatformReleaseServer();
}

bool VideoWallPluginMac::LayoutNet(int& mode, int& port) const {
  std::string text;
  if (!ReadWholeFile(PlatformDataDir() + "/layout.ini", text)) return false;
  WallSettings s = SettingsSnapshot();
  LoadedKeys keys;
  ParseLayoutText(text, s, keys);
  mode = s.netMode;
  port = s.netPort;
  return true;
}

bool VideoWallPluginMac::FollowServerPort() {
  if (!owner_) return false;
  const bool asked = restartAsked_->exchange(false);
  int mode = 0, port = 0;
  if (LayoutNet(mode, port)) {
    std::lock_guard<std::mutex> lk(frameMu_);
    set_.netMode = mode;
    set_.netPort = port;
  }
  if (!asked && ListenPort() == PlatformListenPort()) return false;
  MoveServer(ListenPort());
  return true;
}

void VideoWallPluginMac::PollLoop() {
  std::string lastBody;
  while (running_.load()) {
    // 1-2. Reports gathered by the render thread.
    int32_t acks;
    std::vector<VdjVerifyOut> checks;
    {
      std::lock_guard<std::mutex> lk(jobMu_);
      acks = acks_;
      acks_ = 0;
      checks.swap(verifyOut_);
    }
    std::string decksKey;
    std::string title[4], artist[4];
    {
      std::lock_guard<std::mutex> lk(frameMu_);
      for (int i = 0; i < 4; ++i) {
        title[i] = deckTitle_[i];
        artist[i] = deckArtist_[i];
      }
    }
    for (int i = 0; i < 4; ++i) decksKey += title[i] + "|" + artist[i] + ";";

    // The owner (the one plug-in whose claim holds) follows the layout's
    // port; another process's plug-in only polls.
    ClaimServer();
    const bool moved = FollowServerPort();
    if (!running_.load()) return;

    // Another program holds the wall's port: nothing goes to it, and the
    // start is tried again each time.
    if (PlatformPortTaken() != 0 && PlatformPortTaken() == ListenPort()) {
      if (owner_ && !moved && WallFilesReady() && !PlatformFindNode().empty()) PlatformSpawnServer(ListenPort());
      if (!running_.load()) return;
      if (PlatformPortTaken() != 0 && PlatformPortTaken() == ListenPort()) {
        Sleep(kPortTakenRetryMs);
        continue;
      }
    }

    const uint16_t port = ListenPort();
    // 3. Acknowledged jobs.
    if (acks > 0) Post(port, "/api/vdj-ack", "{\"n\":" + std::to_string(acks) + "}", running_);
    // 4. Music checks.
    for (const VdjVerifyOut& c : checks) {
      Post(port, "/api/music-verify",
           "{\"id\":\"" + JsonEscape(c.id) + "\",\"ok\":" + (c.ok ? "true" : "false") + ",\"filepath\":\"" +
               JsonEscape(c.filePath) + "\",\"title\":\"" + JsonEscape(c.title) + "\"}",
           running_);
    }
    // 5. Deck levels, every pass.
    double l3, l4;
    {
      std::lock_guard<std::mutex> lk(jobMu_);
      l3 = level3_;
      l4 = level4_;
    }
    char meter[96];
    std::snprintf(meter, sizeof meter, "{\"d3\":%.5f,\"d4\":%.5f}", l3, l4);
    Post(port, "/api/music-meter", meter, running_);

    // 6-8. Wall files and the server.
    if (!WallFilesReady()) {
      Sleep(400);
      continue;
    }
    if (!running_.load()) return;
    if (owner_ && !PlatformServerRunning() && !PlatformFindNode().empty()) PlatformSpawnServer(ListenPort());

    // 9. The display state.
    std::string body;
    // A reply past the bound is a failed read, never a partial parse.
    if (!HttpGet(kLocal, ListenPort(), "/api/display", body, false, 400,
                 HttpLimits{kDisplayReplyMaxBytes, &running_})) {
      if (!running_.load()) return;
      if (owner_ && !PlatformServerRunning() && !PlatformFindNode().empty()) PlatformSpawnServer(ListenPort());
      Sleep(250);
      continue;
    }

    // 10. A successful read.
    const double now = PlatformNow();
    if (now - lastRepost_ >= 900.0) {
      lastRepost_ = now;
      lastSettingsBody_.clear();
      PushSettings();
    }
    bool firstPushPass = false;
    if (!firstPush_) {
      PushSettings();
      firstPush_ = true;
      firstPushPass = true;
    }
    FollowLayoutFile();
    if (body != lastBody) {
      lastBody = body;
      OverlayFrame fresh = FrameFromDisplayReply(body);
      const std::string search = JsonString(body, "vdjSearch");
      bool mustSave = false;
      {
        std::lock_guard<std::mutex> lk(frameMu_);
        shared_ = std::move(fresh);
        TakeSettingsFromReply(body, firstPushPass, mustSave);
      }
      if (mustSave) SaveDraggedLayout();
      // Search request, game jobs, music check, server restart.
      SearchRequest(search);
      QueueVdj(JsonString(body, "gameVdj"));
      const std::string verify = JsonObject(body, "musicVerify");
      const std::string verifyId = JsonString(verify, "id");
      const int verifyDeck = TruncClamp(JsonNumber(verify, "deck", 0), -2147483647 - 1, 2147483647);
      if (!verifyId.empty() && (verifyDeck == 3 || verifyDeck == 4)) {
        std::lock_guard<std::mutex> lk(jobMu_);
        bool known = false;
        for (const VdjVerifyIn& v : verifyIn_) known = known || v.id == verifyId;
        for (const VdjVerifyOut& v : verifyOut_) known = known || v.id == verifyId;
        if (!known) verifyIn_.push_back(VdjVerifyIn{verifyId, verifyDeck});
      }
      const double netMode = std::trunc(JsonNumber(body, "netMode", -1));
      const double netPort = JsonNumber(body, "netPort", 8787);
      if (!JsonBool(body, "netRestart", false)) {
        restartLatch_ = false;
      } else if (!restartLatch_ && netMode >= 0 && netMode <= 2) {
        restartLatch_ = true;
        RestartFromBooth(static_cast<int32_t>(netMode), TruncClamp(netPort, -2147483647 - 1, 2147483647));
      }
    }

    // A cleared last body (layout.ini reloaded, a setting taken from the
    // server) or a refused post sends the whole settings again now, not at
    // the next 900 s re-post.
    // The settings the booth changed are read back once after the first
    // push and then only when the display's settingsRev moved; a push comes
    // after that read, so it never undoes them.
    if (!firstPushPass && SettingsReadDue(JsonNumber(body, "settingsRev", -1))) TakeSettingsFromServer(false);
    if (!firstPushPass && SettingsPushDue()) PushSettings();

    // 12. Stop when asked.
    if (!running_.load()) return;

    // 13. Now playing.
    std::string nowTitle, nowArtist;
    bool twitch;
    {
      std::lock_guard<std::mutex> lk(frameMu_);
      nowTitle = nowTitle_;
      nowArtist = nowArtist_;
      twitch = twitchCheck_;
    }
    const std::string nowKey = nowTitle + "|" + nowArtist;
    if (nowKey != lastNowKey_) {
      lastNowKey_ = nowKey;
      Post(ListenPort(), "/api/now-playing",
           "{\"title\":\"" + JsonEscape(nowTitle) + "\",\"artist\":\"" + JsonEscape(nowArtist) + "\"}", running_);
    }
    // 14. Loaded decks while the Twitch check is on.
    if (!twitch) {
      lastDecksPosted_.clear();
    } else if (decksKey != lastDecksPosted_ || PlatformNow() - lastDecksAt_ >= 2.0) {
      lastDecksPosted_ = decksKey;
      lastDecksAt_ = PlatformNow();
      std::string decks = "{\"decks\":[";
      for (int i = 0; i < 4; ++i) {
        if (i) decks += ",";
        decks += "{\"deck\":" + std::to_string(i + 1) + ",\"title\":\"" + JsonEscape(title[i]) +
                 "\",\"artist\":\"" + JsonEscape(artist[i]) + "\"}";
      }
      decks += "]}";
      Post(ListenPort(), "/api/twitch-decks", decks, running_);
    }
    // 15.
    Sleep(150);
  }
}

std::string SettingsBody(const WallSettings& s) {
  std::string b;
  b.reserve(2048);
  auto flag = [&](const char* key, int v, bool first = false) {
    if (!first) b += ",";
    b += "\"";
    b += key;
    b += "\":";
    b += v != 0 ? "true" : "false";
  };
  auto num = [&](const char* key, const std::string& v) {
    b += ",\"";
    b += key;
    b += "\":";
    b += v;
  };
  auto str = [&](const char* key, const std::string& v) {
    b += ",\"";
    b += key;
    b += "\":\"";
    b += JsonEscape(v);
    b += "\"";
  };
  b += "{";
  flag("autoApprove", s.autoApprove, true);
  flag("repeatMessages", s.repeat);
  flag("allowMessages", s.allowMessages);
  flag("gameChat", s.gameChat);
  flag("allowRequests", s.allowRequests);
  flag("allowPhotos", s.allowPhotos);
  flag("typedRequests", s.reqTyped);
  flag("reqMusic", s.reqMusic);
  flag("reqVideo", s.reqVideo);
  flag("reqKaraoke", s.reqKaraoke);
  flag("reqStyles", s.reqStyles);
  flag("reqDecades", s.reqDecades);
  flag("reqArt", s.reqArt);
  flag("allowAllEmojis", s.allowAllEmojis);
  flag("allowMultipleEmojis", s.allowMultipleEmojis);
  flag("allowUnlimitedVoting", s.allowUnlimitedVoting);
  flag("allowGuestColors", s.allowGuestColors);
  flag("allowReactions", s.allowReactions);
  flag("allowWordFx", s.allowWordFx);
  flag("allowTipFx", s.allowTipFx);
  flag("allowVenueFx", s.allowVenueFx);
  flag("allowBackgroundFx", s.allowWordFx);
  flag("allowHotFx", s.allowHotFx);
  num("hotNeed", std::to_string(s.hotNeed));
  num("hotWindowSec", std::to_string(s.hotWindow));
  flag("showTipsOnWall", s.showTips);
  b += ",\"tipLinks\":[\"" + JsonEscape(s.tipLink) + "\",\"" + JsonEscape(s.tipLink2) + "\",\"" +
       JsonEscape(s.tipLink3) + "\"]";
  char dur[32];
  std::snprintf(dur, sizeof dur, "%.1f", static_cast<double>(s.HoldSeconds()));
  num("duration", dur);
  str("theme", ClampTheme(s.theme));
  str("mediaDir", s.mediaDir.empty() ? DefaultPicturesDir() : s.mediaDir);
  str("brandUrl", SanitizeBrandUrl(s.brandUrl));
  num("textScale", std::to_string(s.textScale));
  flag("hideQrCaption", s.hideQrCaption);
  str("lang", s.lang);
  b += "}";
  return b;
}

bool VideoWallPluginMac::SettingsPushDue() const { return lastSettingsBody_.empty() || settingsRefused_; }

void VideoWallPluginMac::PushSettings() {
  const std::string body = SettingsBody(SettingsSnapshot());
  if (body == lastSettingsBody_) {
    settingsRefused_ = false;  // the server holds this body already
    return;
  }
  std::string reply;
  // A stop ends the post; a call made while stopped (not from the loop) runs.
  const HttpLimits limits{kPostReplyMaxBytes, running_.load() ? &running_ : nullptr};
  if (HttpPostJson(kLocal, ListenPort(), "/api/settings", body, reply, 0, limits)) {
    lastSettingsBody_ = body;
    lastAcceptedBody_ = body;
    settingsRefused_ = false;
  } else {
    settingsRefused_ = true;
  }
}
