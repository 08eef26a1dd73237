// layout.ini as the plug-in object reads and rewrites it. The file is read
// and written without the frame lock; the settings in memory change under it.
#include "platform/PlatformMac.h"
#include "plugin/VideoWallPluginMac.h"

namespace {
std::string LayoutPath() { return PlatformDataDir() + "/layout.ini"; }
}  // namespace

void VideoWallPluginMac::MarkKey(const char* key) {
  if (!key || !*key) return;
  std::lock_guard<std::mutex> lk(frameMu_);
  keys_.insert(key);
}

bool VideoWallPluginMac::KeyLoaded(const char* key) const {
  if (!key) return false;
  std::lock_guard<std::mutex> lk(frameMu_);
  return keys_.count(key) != 0;
}

void VideoWallPluginMac::WriteLoadedKeys(std::string& text) const {
  WallSettings s;
  LoadedKeys keys;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    s = set_;
    keys = keys_;
  }
  WriteLoadedKeysInto(text, s, keys);
}

void VideoWallPluginMac::EnsureTvProfilesDir() const {
  std::string dir = PlatformDataDir();
  if (!dir.empty()) EnsureFolder(dir + "/tv-profiles");
}

WallSettings VideoWallPluginMac::SettingsSnapshot() const {
  std::lock_guard<std::mutex> lk(frameMu_);
  return set_;
}

void VideoWallPluginMac::EditSettings(const std::function<void(WallSettings&)>& change) {
  std::lock_guard<std::mutex> lk(frameMu_);
  change(set_);
}

void VideoWallPluginMac::LoadLayout() {
  PlatformEnsureDataDir();
  EnsureTvProfilesDir();
  const std::string path = LayoutPath();
  std::string text;
  ReadWholeFile(path, text);  // no file: the settings stay as they are

  WallSettings s;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    s = set_;
  }
  LoadedKeys keys;
  LayoutParse parsed = ParseLayoutText(text, s, keys);
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    if (drag_ != kNone) {
      // A drag that began meanwhile owns the rectangles.
      s.chat = set_.chat;
      s.qr = set_.qr;
      s.hero = set_.hero;
      s.react = set_.react;
      s.tippers = set_.tippers;
    }
    set_ = s;
    keys_ = keys;
  }
  EnsureFolder(s.mediaDir);
  if (parsed.generatedCredentials) SaveDraggedLayout();
  long long stamp;
  if (FileMtimeSeconds(path, stamp)) {
    std::lock_guard<std::mutex> lk(frameMu_);
    layoutStamp_ = stamp;
  }
}

// One save at a time in the process: the file is read, changed and replaced
// through a temporary file under the save lock, so lines the plug-in does not
// know survive and no reader ever sees a half-written file.
void VideoWallPluginMac::SaveDraggedLayout() {
  const std::string path = LayoutPath();
  if (PlatformDataDir().empty()) return;
  std::lock_guard<std::mutex> save(LayoutSaveMutex());
  std::string text;
  ReadWholeFile(path, text);
  WallSettings s;
  LoadedKeys keys;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    s = set_;
    keys = keys_;
  }
  ComposeLayoutText(text, s, keys);
  if (!WriteFilePrivate(path, text)) return;  // the old file and stamp stay
  long long stamp;
  if (FileMtimeSeconds(path, stamp)) {
    std::lock_guard<std::mutex> lk(frameMu_);
    layoutStamp_ = stamp;
  }
}
