/*
 * Runs a plug-in session on two sides: the caller's thread loads, switches and releases the
 * effect, while a render thread paints the picture, lets the effect draw over it and publishes
 * copies. The order is Load, StartRendering, then Shutdown, which stops the rendering itself.
 * callMu_ keeps the caller's side to one plug-in call at a time, frameMu_ guards the published
 * frame and doneMu_ the end of the render thread. A draw call that does not return is left behind,
 * and the effect is then kept alive.
 */
#include "host/WallHost.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/TestPicture.h"
#include "standin/metal/Metal.h"

WallHost::WallHost(HostOptions options) : options_(std::move(options)) {
  if (options_.width < 16) options_.width = 16;
  if (options_.height < 16) options_.height = 16;
  // The render loop divides by fps, and the clamp of publishFps needs an upper bound of at least
  // 1.
  if (options_.fps < 1) options_.fps = 1;
  decks_.SetLog(options_.log);
}

WallHost::~WallHost() { Shutdown(); }

bool WallHost::Load(std::string& error) {
  if (!OpenPluginModule(options_.bundle, module_, error)) return false;
  HRESULT r = 0;
  plugin_ = CreateVideoEffect(module_, &r);
  if (!plugin_) {
    char text[64];
    std::snprintf(text, sizeof text, "the factory answered 0x%08X", static_cast<unsigned>(r));
    error = text;
    return false;
  }
  // The plug-in gets pointers to this object and its decks before OnLoad, so that it can already
  // call back from there.
  plugin_->host = &decks_;
  plugin_->video = this;
  plugin_->outputWidth = options_.width;
  plugin_->outputHeight = options_.height;
  std::memset(&info_, 0, sizeof info_);
  info_.flags = kVdjFlagMouseCallbacks;
  plugin_->OnGetPluginInfo(&info_);
  plugin_->OnLoad();
  if (options_.effectOn) SetEffect(true);
  return true;
}

void WallHost::SetEffect(bool on) {
  if (!plugin_ || released_) return;
  std::lock_guard<std::mutex> lk(callMu_);
  // Asking for the present state does nothing, so repeated calls do not start or stop the effect
  // twice.
  if (on == effectOn_.load()) return;
  if (on) {
    // The flag follows OnStart, so the render thread does not draw with an effect that has not
    // started; when switching off it is cleared first, so later frames skip OnDraw.
    plugin_->OnStart();
    effectOn_ = true;
  } else {
    effectOn_ = false;
    plugin_->OnStop();
  }
}

void WallHost::PressOpenModerator() {
  if (!plugin_ || released_) return;
  std::lock_guard<std::mutex> lk(callMu_);
  for (const HostDecks::Declared& d : decks_.DeclaredParameters()) {
    if (d.id != 11) continue;
    // Acts out a button press: the plug-in finds 1 in its own variable during OnParameter, and 0
    // is put back for the next press.
    if (d.word) *static_cast<int32_t*>(d.word) = 1;
    plugin_->OnParameter(d.id);
    if (d.word) *static_cast<int32_t*>(d.word) = 0;
  }
}

void* WallHost::OpenUserInterface() {
  if (!plugin_ || released_) return nullptr;
  std::lock_guard<std::mutex> lk(callMu_);
  TVdjPluginInterface8 ui;
  std::memset(&ui, 0, sizeof ui);
  if (plugin_->OnGetUserInterface(&ui) != kVdjOk || ui.kind != 2) return nullptr;
  return ui.window;
}

bool WallHost::MouseDown(int x, int y, int buttons) {
  std::lock_guard<std::mutex> lk(callMu_);
  // info_ keeps its mouse pointer after Release, so released_ must be tested before the pointer is
  // called. The other two mouse methods do the same.
  return info_.mouse && !released_ && info_.mouse->OnMouseDown(x, y, buttons, 0);
}

bool WallHost::MouseMove(int x, int y, int buttons) {
  std::lock_guard<std::mutex> lk(callMu_);
  return info_.mouse && !released_ && info_.mouse->OnMouseMove(x, y, buttons, 0);
}

bool WallHost::MouseUp(int x, int y, int buttons) {
  std::lock_guard<std::mutex> lk(callMu_);
  return info_.mouse && !released_ && info_.mouse->OnMouseUp(x, y, buttons, 0);
}

HRESULT WallHost::GetDevice(int engine, void** device) {
  // current_ is set only around OnDraw, so a request between frames fails. The caller gets a
  // borrowed encoder that lasts for this draw call.
  if (!device || engine != kVdjVideoEngineMetal || !current_) return kVdjFail;
  *device = current_;
  return kVdjOk;
}

void WallHost::StartRendering() {
  // One render thread at a time: a detached one no longer counts as joinable, so stuck_ has to
  // keep a second from starting beside it.
  if (render_.joinable() || !plugin_ || stuck_) return;
  stop_ = false;
  {
    std::lock_guard<std::mutex> lk(doneMu_);
    renderDone_ = false;
  }
  render_ = std::thread([this] {
    RenderLoop();
    std::lock_guard<std::mutex> lk(doneMu_);
    renderDone_ = true;
    doneCv_.notify_all();
  });
}

void WallHost::StopRendering() {
  stop_ = true;
  if (!render_.joinable()) return;
  bool done;
  {
    std::unique_lock<std::mutex> lk(doneMu_);
    // A std::thread cannot be joined with a time limit, hence the flag. The predicate also covers
    // a thread that ended before the wait began.
    done = doneCv_.wait_for(lk, std::chrono::milliseconds(kStopWaitMs), [this] { return renderDone_; });
  }
  if (done) {
    render_.join();
    return;
  }
  // The effect is still inside a draw call: the host does not wait on it
  // any longer. The thread ends by itself if the call ever returns.
  std::fprintf(stderr, "wall-host: the effect did not finish its frame within %d ms; leaving it\n", kStopWaitMs);
  // Destroying a std::thread that is still joinable would terminate the program.
  render_.detach();
  stuck_ = true;
}

void WallHost::RenderLoop() {
  pthread_setname_np(pthread_self(), "host-render");  // apart from the main thread in per-thread figures
  auto device = mtl::Device::Create();
  mtl::TextureDescriptor desc;
  desc.width = options_.width;
  desc.height = options_.height;
  desc.usage = mtl::kUsageRenderTarget | mtl::kUsageShaderRead;
  auto target = device->NewTexture(desc);
  if (!target) return;
  plugin_->OnDeviceInit();
  const auto start = std::chrono::steady_clock::now();
  const auto period = std::chrono::nanoseconds(1000000000LL / options_.fps);
  auto next = start;
  auto last = start;
  // Copies for the window or the picture file: as many a second as their
  // reader asks for (a 1920x1080 copy is 8 MB of memory traffic).
  const int publishEvery = std::max(1, options_.fps / std::clamp(options_.publishFps, 1, options_.fps));
  long n = 0;
  while (!stop_) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    // The decks advance by the time measured, not by the nominal period, so late frames do not
    // slow the songs.
    decks_.Tick(std::chrono::duration<double>(now - last).count());
    last = now;
    PaintTestPicture(target->MutableBytes(), options_.width, options_.height, seconds);
    if (effectOn_.load()) {
      auto encoder = device->NewRenderCommandEncoder(target);
      plugin_->outputWidth = options_.width;
      plugin_->outputHeight = options_.height;
      plugin_->songPosBeats = decks_.SongPosBeats();
      current_ = encoder.get();
      plugin_->OnDraw();
      // Cleared before the encoder ends and is destroyed, so GetDevice cannot hand out a dead one.
      current_ = nullptr;
      if (encoder) encoder->EndEncoding();
    }
    ++frames_;
    if (++n % publishEvery == 0) {
      QImage copy(target->Bytes(), options_.width, options_.height, options_.width * 4,
                  QImage::Format_ARGB32_Premultiplied);
      // The first QImage only wraps the target's memory, which the next frame paints over, so a
      // deep copy is needed. It is made before the lock, and readers wait only for the move.
      QImage owned = copy.copy();
      std::lock_guard<std::mutex> lk(frameMu_);
      latest_ = std::move(owned);
    }
    next += period;
    const auto after = std::chrono::steady_clock::now();
    if (next < after) next = after;  // late: no catching up in a burst
    std::this_thread::sleep_until(next);
  }
  plugin_->OnDeviceClose();
}

bool WallHost::RenderThreadEnded() {
  std::lock_guard<std::mutex> lk(doneMu_);
  return renderDone_;
}

void WallHost::Shutdown() {
  StopRendering();
  // A let-go thread whose call has returned since: nothing runs in the effect.
  if (stuck_ && RenderThreadEnded()) stuck_ = false;
  if (!plugin_ || released_) return;
  std::lock_guard<std::mutex> lk(callMu_);
  effectOn_ = false;
  plugin_->OnStop();
  // plugin_ and released_ stay as they are here, so a later Shutdown can still release the effect
  // once the call has returned.
  if (stuck_) return;  // releasing would delete the effect under its own draw call
  plugin_->Release();
  released_ = true;
  plugin_ = nullptr;
  // The library stays loaded: objects of its toolkit may outlive the plug-in.
}

QImage WallHost::LatestFrame() const {
  std::lock_guard<std::mutex> lk(frameMu_);
  // QImage shares its pixels between copies. A new frame replaces latest_ and does not write into
  // it, so the caller's picture stays unchanged.
  return latest_;
}

bool WallHost::WritePicture(const std::string& path) const {
  QImage image = LatestFrame();
  if (image.isNull()) return false;
  // The temporary file lies beside the target, so the rename stays on one file system and a reader
  // sees either the old picture or the whole new one.
  const std::string tmp = path + ".part.png";
  // Quality 80: zlib's fastest level; the file is a preview, rewritten every second.
  if (!image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(tmp), "PNG", 80)) return false;
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string HostLanAddress() {
  std::string first;
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
      // An interface can have no address at all, so the null test comes before the family is read.
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK)) continue;
      char text[INET_ADDRSTRLEN] = {0};
      const auto* in = reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && first.empty()) first = text;
    }
    ::freeifaddrs(list);
  }
  return first.empty() ? "127.0.0.1" : first;
}

int WallPortFromLayout(const std::string& home) {
  std::ifstream in(home + "/Library/Application Support/TAVRO/video-wall/layout.ini");
  int mode = 1, port = 8787;
  std::string line;
  while (std::getline(in, line)) {
    // Both prefixes are 9 characters long, which is where the number starts. If a key appears
    // twice, the last line counts.
    if (line.rfind("net_mode=", 0) == 0) mode = std::atoi(line.c_str() + 9);
    if (line.rfind("net_port=", 0) == 0) port = std::atoi(line.c_str() + 9);
  }
  // net_port=9000 counts only with a net_mode of 2 or more. A missing file, or text that atoi
  // reads as 0, ends at 8787.
  if (mode >= 2 && port >= 1 && port <= 65535) return port;
  return 8787;
}
