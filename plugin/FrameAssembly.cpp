// The draw call: runs the queued script jobs, watches the poll thread, copies
// the shared frame, completes it with the plug-in's own settings and hands it
// with the host's render command encoder to the renderer.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>

#include "overlay/OverlayMetal.h"
#include "platform/CrashReport.h"
#include "platform/PlatformMac.h"
#include "plugin/FeaturedClock.h"
#include "plugin/QrPrompts.h"
#include "plugin/QuizFolder.h"
#include "plugin/VideoWallPluginMac.h"
#include "standin/metal/Metal.h"

namespace {

// The QR card's line when the brand address gives no host of its own.
constexpr const char* kDefaultBrandLine = "tavro.invalid";

// One remembered lookup: the reference as received, what it resolved to (possibly nothing) and
// when, so a picture drawn frame after frame does not go to the disk each time.
struct PhotoHit {
  std::string reference;
  std::string resolved;
  double at = 0;
};
std::mutex gPhotoMu;
std::deque<PhotoHit> gPhotoHits;  // at most 64, oldest first

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// The real path lies inside the folder (or is the folder's own child tree).
bool Inside(const std::string& real, const std::string& folder) {
  if (folder.empty()) return false;
  char buf[PATH_MAX];
  // The folder is resolved as well because `real` already is; a folder reached through a link
  // would otherwise never match its own files.
  if (!::realpath(folder.c_str(), buf)) return false;
  std::string base(buf);
  // The closing slash keeps siblings out: base "/a/up/" does not match "/a/upper/x.png", while
  // "/a/up" would.
  if (base.empty() || base.back() != '/') base.push_back('/');
  return real.compare(0, base.size(), base) == 0;
}

// When TAVRO_FRAME_LOG names a file, a short line of each frame handed to the
// renderer whose featured message, feed or join address changed (for
// end-to-end checks of the host program).
void LogFrameForChecks(const OverlayFrame& f) {
  static const char* path = std::getenv("TAVRO_FRAME_LOG");
  if (!path || !*path) return;
  std::string line = "featured=" + f.featuredId + "\ttext=" + f.text + "\tjoin=" + f.joinUrl + "\tfeed=";
  for (const ChatMsg& m : f.feed) line += m.id + ":" + m.kind + ":" + m.name + ":" + m.text + ";";
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  static std::string last;
  if (line == last) return;
  last = line;
  std::ofstream out(path, std::ios::app);
  out << line << "\n";
}

}  // namespace

// Judges by the leading bytes and not by the file extension: JPEG, PNG or WebP, from 32 bytes to 8
// MiB. Unreadable or shorter files count as no image.
bool FileLooksLikeImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  unsigned char b[12];
  if (!in.read(reinterpret_cast<char*>(b), 12)) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (st.st_size < 32 || st.st_size > 8388608) return false;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return true;
  if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) return true;
  return std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0;
}

// A QR line that was set explicitly wins, even an empty one. Otherwise the brand address is cut
// down to its host, and an address that sanitizes to nothing gives an empty line.
std::string VideoWallPluginMac::QrCardLineFor(const WallSettings& s) const {
  if (s.brandQrSet) return s.brandQr;
  std::string host = SanitizeBrandUrl(s.brandUrl);
  if (host.empty()) return "";
  size_t scheme = host.find("://");
  if (scheme != std::string::npos) host.erase(0, scheme + 3);
  while (host.rfind("www.", 0) == 0) host.erase(0, 4);
  // This cut has to follow the removal of the scheme, whose own slashes would otherwise end the
  // host right after the scheme name.
  size_t cut = host.find_first_of("/?#");
  if (cut != std::string::npos) host.resize(cut);
  if (host.empty()) return kDefaultBrandLine;
  // Lower case serves only the comparison; any other host is returned with its letters as they
  // were entered.
  std::string lower = host;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == kDefaultBrandLine) return kDefaultBrandLine;
  return host;
}

std::string VideoWallPluginMac::QrCardLine() const { return QrCardLineFor(SettingsSnapshot()); }

std::string VideoWallPluginMac::PortTakenNotice(uint16_t port) {
  return "NO GUEST LINK YET\nAnother program on this computer uses port " + std::to_string(port) +
         ", so the wall cannot start. Close that program, or choose another port in the booth: Settings, "
         "Connection, Custom port.";
}

std::string VideoWallPluginMac::ResolvePhoto(const std::string& reference) const {
  return ResolvePhotoWith(SettingsSnapshot(), reference);
}

// Photo references come from the network-facing server: an absolute path is
// taken as it stands only inside the wall's own photo folders; anything else
// is looked up by its file name there, and an absolute path or file: address
// that leads nowhere inside them resolves to nothing.
std::string VideoWallPluginMac::ResolvePhotoWith(const WallSettings& s, const std::string& reference) const {
  if (reference.empty()) return reference;
  const double now = PlatformNow();
  {
    // Results younger than two seconds are reused, failures included, so a picture that has just
    // arrived can take that long to appear. The lock is released before the disk is touched.
    std::lock_guard<std::mutex> lk(gPhotoMu);
    for (const PhotoHit& h : gPhotoHits)
      if (h.reference == reference && now - h.at < 2.0) return h.resolved;
  }
  const std::string data = PlatformDataDir();
  // The quiz's own folder holds the pictures the DJ put on questions.
  const std::string folders[] = {s.mediaDir, DefaultPicturesDir(), data.empty() ? "" : data + "/uploads", data,
                                 QuizMediaFolder(data)};
  // A plain name found nowhere is returned unchanged; only absolute paths outside "/uploads/" and
  // file: addresses are emptied further down.
  std::string result = reference;
  bool found = false;
  if (reference[0] == '/' && FileLooksLikeImage(reference)) {
    char buf[PATH_MAX];
    // The resolved path is what gets compared: a link or a ".." can make a path start with an
    // allowed folder although the file lies elsewhere.
    if (::realpath(reference.c_str(), buf)) {
      for (const std::string& f : folders) {
        if (Inside(buf, f)) {
          found = true;
          break;
        }
      }
    }
  }
  if (!found) {
    // Both kinds of slash end a folder part, and a query is dropped, so "/uploads/a.jpg?v=3" is
    // looked up as "a.jpg". The first folder in the list that holds a fitting image wins.
    size_t slash = reference.find_last_of("/\\");
    std::string name = slash == std::string::npos ? reference : reference.substr(slash + 1);
    size_t q = name.find('?');
    if (q != std::string::npos) name.resize(q);
    if (!name.empty() && name.find("..") == std::string::npos) {
      for (const std::string& f : folders) {
        if (f.empty()) continue;
        std::string candidate = f + "/" + name;
        // A link in the folder that leads out of it is not followed.
        char buf[PATH_MAX];
        if (FileLooksLikeImage(candidate) && ::realpath(candidate.c_str(), buf) && Inside(buf, f)) {
          result = candidate;
          found = true;
          break;
        }
      }
    }
    // The renderer opens absolute paths and file: addresses as they stand; one
    // from outside the wall's folders is not handed on.
    // (Upload paths "/uploads/<name>" are the server's own and mapped there.)
    if (!found && ((reference[0] == '/' && reference.rfind("/uploads/", 0) != 0) || reference.rfind("file:", 0) == 0))
      result.clear();
  }
  std::lock_guard<std::mutex> lk(gPhotoMu);
  // Searched again because the lock was open during the disk work and another caller may have
  // added the same reference; expired entries are also renewed here, which keeps references
  // unique.
  for (PhotoHit& h : gPhotoHits) {
    if (h.reference == reference) {
      h.resolved = result;
      h.at = now;
      return result;
    }
  }
  // Renewing an entry does not move it, so the one dropped is the one added first, not the one
  // least recently used.
  if (gPhotoHits.size() >= 64) gPhotoHits.pop_front();
  gPhotoHits.push_back(PhotoHit{reference, result, now});
  return result;
}

std::string VideoWallPluginMac::LanAddress() {
  const double now = PlatformNow();
  if (now - lanLookedUpAt_ < 2.0) return lanAddress_;
  // Stamped before the lookup, so a failed one is also not repeated for two seconds.
  lanLookedUpAt_ = now;
  std::string preferred, first;
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      if (a->ifa_flags & IFF_LOOPBACK) continue;
      char text[INET_ADDRSTRLEN] = {0};
      const auto* in = reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr);
      if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
      if (a->ifa_name && std::strcmp(a->ifa_name, "en0") == 0) preferred = text;
      else if (first.empty()) first = text;
    }
    ::freeifaddrs(list);
  }
  lanAddress_ = !preferred.empty() ? preferred : (!first.empty() ? first : "127.0.0.1");
  return lanAddress_;
}

// Lets a featured message live out its hold after the server has dropped it. The fields are copied
// when a new id appears and written back over the frame on each call. With a hold of 8 s and a
// server that lets go after 5 s, the card still runs on to 8 s.
void VideoWallPluginMac::FeaturedHold(OverlayFrame& f) {
  const std::string replyId = f.featuredId;
  const std::string replyReacts = f.reactions;
  const double now = PlatformNow();
  // A different id takes over at once, even in the middle of a hold; the same id keeps its running
  // clock.
  if (!replyId.empty() && replyId != heldId_) {
    heldId_ = f.featuredId;
    heldType_ = f.type;
    heldName_ = f.name;
    heldText_ = f.text;
    heldPhoto_ = f.photo;
    heldReacts_ = !replyReacts.empty() ? replyReacts : ReactsFromFeed(f, heldId_);
    heldClock_ = FeaturedClock{now, false};
    // The hold length is fixed here, so a changed setting applies from the next message on.
    heldHold_ = f.duration;
  }
  if (heldId_.empty()) {
    f.featuredAge = 0;
    f.featuredId.clear();
    return;
  }
  f.featuredId = heldId_;
  f.type = heldType_;
  f.name = heldName_;
  f.text = heldText_;
  f.photo = heldPhoto_;
  // Reactions follow the server while it features the message; afterwards the last known ones
  // stay, and the feed is asked only when there are none.
  if (replyId == heldId_) {
    heldReacts_ = !replyReacts.empty() ? replyReacts : ReactsFromFeed(f, heldId_);
  } else if (heldReacts_.empty()) {
    heldReacts_ = ReactsFromFeed(f, heldId_);
  }
  f.reactions = heldReacts_;
  f.featuredAge = static_cast<float>(now - heldClock_.at);
  f.duration = heldHold_;
  if (replyId == heldId_) {
    // With a hold of 10 s the age rests at 9.95 until 10.5 s, restarts at 0 and then stops at 9.
    // The clock moves along with it, so one second remains for the way out once the server lets
    // go.
    f.featuredAge = StillFeaturedAge(heldClock_, now, heldHold_);
  } else if (f.featuredAge >= heldHold_) {
    // This frame still carries the message at its final age; the next call finds no held id and
    // clears the featured id.
    heldId_.clear();
  }
}

// Nothing thrown in here reaches the host: exceptions are swallowed and the result is kVdjOk in
// every case.
HRESULT VideoWallPluginMac::OnDraw() {
  try {
    PlatformCrashNote("On the TV");
    DrainVdjJobs();
    // Polling that ended although the plug-in is still meant to run is started again. This and the
    // script jobs come before the enable test, so they go on while the overlay is switched off.
    if (running_.load() && ended_.load()) StartServerAndPoll();
    WallSettings s = SettingsSnapshot();
    if (s.enable == 0) return kVdjOk;
    {
      std::lock_guard<std::mutex> lk(frameMu_);
      // Kept for the mouse handlers, which turn pixels into fractions of the output size.
      outW_ = outputWidth;
      outH_ = outputHeight;
    }
    ReadTwitchDecks();

    OverlayFrame f;
    {
      std::lock_guard<std::mutex> lk(frameMu_);
      // A private copy: the changes below do not reach the shared frame, and the lock is held only
      // for the copying.
      f = shared_;
    }
    // Switches.
    f.showQr = f.showQr && s.showQr != 0;
    f.allowMessages = s.allowMessages != 0;
    f.allowRequests = s.allowRequests != 0;
    f.allowPhotos = s.allowPhotos != 0;
    f.allowReactions = s.allowReactions != 0;
    // Links can only switch tips on; without any, the value from the shared frame stands.
    if (!s.tipLink.empty() || !s.tipLink2.empty() || !s.tipLink3.empty()) f.tipEnabled = true;
    f.wordFx = s.allowWordFx != 0;
    f.tipFx = s.allowTipFx != 0;
    f.venueFx = s.allowVenueFx != 0;
    if (s.allowHotFx == 0) {
      f.hot = false;
      for (ChatMsg& m : f.feed) m.hot = false;
    }
    // QR card line and brand logo.
    f.qrCardLine = QrCardLineFor(s);
    const std::string logo = PlatformDataDir() + "/brand-logo.png";
    const double now = PlatformNow();
    // The logo is tested at most every two seconds, or at once when its path changes.
    if (!(logo == logoTested_ && now - logoTestedAt_ < 2.0)) {
      logoTested_ = logo;
      logoTestedAt_ = now;
      logoReadable_ = Readable(logo);
    }
    f.logoPath = logoReadable_ ? logo : "";
    FillQrPromptsWith(s, f);
    // Display settings.
    f.editLayout = s.edit != 0;
    f.opacity = s.opacity;
    // Percent to factor: 150 becomes 1.5, and the result stays between 0.25 and 4.
    f.textScale = std::max(0.25f, std::min(4.0f, static_cast<float>(s.textScale) / 100.0f));
    f.qrCaptionHidden = s.hideQrCaption != 0;
    // A setting whose key was not loaded leaves the shared frame's choice in place.
    if (KeyLoaded("show_react_card")) f.showReactCard = s.showReactCard != 0;
    if (KeyLoaded("show_tippers_card")) f.showTippersCard = s.showTippersCard != 0;
    f.theme = ClampTheme(s.theme);
    f.duration = s.HoldSeconds();
    f.heroZoom = s.heroZoom != 0;
    f.photoFocus = s.photoFocus != 0;
    f.heroTimer = s.heroTimer != 0;
    f.colors = s.colors;
    {
      std::lock_guard<std::mutex> lk(frameMu_);
      // Taken from set_ itself and not from the earlier snapshot, so a card being dragged is drawn
      // where the mouse last put it.
      f.dragging = drag_ != kNone;
      f.chatRect = set_.chat;
      f.qrRect = set_.qr;
      f.heroRect = set_.hero;
      f.reactRect = set_.react;
      f.tippersRect = set_.tippers;
    }
    // Playing song, at most four times a second.
    if (PlatformNow() - lastSongRead_ >= 0.25) {
      lastSongRead_ = PlatformNow();
      char title[256] = {0};
      char artist[256] = {0};
      // The host is asked before frameMu_ is taken, so a slow answer does not block the mouse
      // handlers. Without a host both texts become empty.
      if (host) {
        host->GetStringInfo("get_title", title, sizeof title);
        host->GetStringInfo("get_artist", artist, sizeof artist);
        title[sizeof title - 1] = 0;
        artist[sizeof artist - 1] = 0;
      }
      std::lock_guard<std::mutex> lk(frameMu_);
      nowTitle_ = title;
      nowArtist_ = artist;
    }
    // Quiet screen.
    if (f.quiet) {
      // The held message has to go too, and before FeaturedHold runs, which would otherwise write
      // it back into the frame.
      heldId_.clear();
      f.featuredId.clear();
      f.type.clear();
      f.name.clear();
      f.text.clear();
      f.photo.clear();
      f.feed.clear();
    }
    FeaturedHold(f);
    // Beat pulse.
    if (s.beat != 0) {
      // One full swing per beat between 0.97 and 1.03; a quarter of the way into a beat the pulse
      // is at 1.03.
      f.pulse = 1.0f + 0.03f * static_cast<float>(std::sin(6.28318530718 * songPosBeats));
    } else {
      f.pulse = 1.0f;
    }
    // Join address; none while another program holds the port.
    if (const uint16_t taken = PlatformPortTaken(); f.showQr && taken != 0) {
      // An address already in the shared frame is dropped as well, so guests are not sent to the
      // other program.
      f.joinUrl.clear();
      f.joinNotice = PortTakenNotice(taken);
    } else if (f.showQr && f.joinUrl.empty()) {
      unsigned port = PlatformListenPort();
      if (port == 0) port = 8787;
      f.joinUrl = "http://" + LanAddress() + ":" + std::to_string(port) + "/?v=9";
    }
    // Photos.
    f.photo = ResolvePhotoWith(s, f.photo);
    // Resolving follows FeaturedHold because that writes the held message's unresolved reference
    // back into the frame.
    f.votePhoto = ResolvePhotoWith(s, f.votePhoto);
    f.gamePhoto = ResolvePhotoWith(s, f.gamePhoto);
    for (ChatMsg& m : f.feed) m.photo = ResolvePhotoWith(s, m.photo);

    LogFrameForChecks(f);
    if (PluginRendererCalls().frameTap) PluginRendererCalls().frameTap(PluginRendererCalls().frameTapCtx, f);

    // Renderer.
    if (!renderer_) {
      renderer_ = new OverlayMetal();
      rendererReady_ = false;
    }
    void* encoder = nullptr;
    if (video && video->GetDevice(kVdjVideoEngineMetal, &encoder) == 0 && encoder) {
      // The device is available only through the host's encoder, so Init runs here and is repeated
      // on later frames until it succeeds.
      if (!rendererReady_) {
        mtl::Device* device = static_cast<mtl::RenderCommandEncoder*>(encoder)->GetDevice();
        if (device) rendererReady_ = renderer_->Init(device);
      }
      renderer_->Draw(encoder, outputWidth, outputHeight, f);
    }
  } catch (...) {
  }
  return kVdjOk;
}
