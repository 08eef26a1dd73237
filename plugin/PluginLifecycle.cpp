// Factory entry, host callbacks and the life of the poll thread.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <thread>

#include "booth/BoothExports.h"
#include "overlay/OverlayMetal.h"
#include "platform/CrashReport.h"
#include "platform/Http.h"
#include "platform/PlatformMac.h"
#include "plugin/VideoWallPluginMac.h"
#include "standin/darwin/DistributedNotify.h"

namespace {

constexpr const char* kVersion = "0.89.4";

// How long a device close or the end of the plug-in waits for the renderer's
// painter to stop.
constexpr int kRendererCloseWaitMs = 800;

// Closes and deletes the renderer on a thread of its own, waiting at most
// kRendererCloseWaitMs: a painter in the middle of a long layout must not
// hold the host's render thread, and with it the host's exit. A close that
// takes longer finishes by itself (the renderer owns nothing the plug-in
// still uses).
void CloseRendererWithin(OverlayMetal* renderer) {
  if (!renderer) return;
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> closed = done->get_future();
  try {
    std::thread([renderer, done] {
      renderer->Close();
      delete renderer;
      done->set_value();
    }).detach();
  } catch (...) {
    renderer->Close();  // no thread to spare: close here
    delete renderer;
    return;
  }
  closed.wait_for(std::chrono::milliseconds(kRendererCloseWaitMs));
}

void FormatBoothAddress(char (&out)[64], uint16_t port) {
  std::snprintf(out, sizeof out, "http://127.0.0.1:%u/mod", static_cast<unsigned>(port));
}

}  // namespace

BoothCalls& PluginBoothCalls() {
  static BoothCalls calls{MacBoothEnsure, MacBoothReload, MacBoothWindow, MacBoothClose};
  return calls;
}

RendererCalls& PluginRendererCalls() {
  static RendererCalls calls{nullptr, nullptr};
  return calls;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const VdjGuid* classId,
                                                                          const VdjGuid* interfaceId,
                                                                          void** object) {
  PlatformInstallCrashReport(kVersion);
  if (!classId || !interfaceId || !object) return kVdjNoClass;
  if (!VdjGuidEqual(*classId, VdjPluginClassId()) || !VdjGuidEqual(*interfaceId, VdjVideoFxInterfaceId()))
    return kVdjNoClass;
  PlatformLoadLog("class load", kVersion);
  void* memory = ::operator new(sizeof(VideoWallPluginMac), std::nothrow);
  if (!memory) return kVdjFail;
  std::memset(memory, 0, sizeof(VideoWallPluginMac));
  VideoWallPluginMac* plugin = nullptr;
  try {
    plugin = new (memory) VideoWallPluginMac();
  } catch (...) {
    ::operator delete(memory);
    return kVdjFail;
  }
  *object = static_cast<IVdjPluginVideoFx8*>(plugin);
  return kVdjOk;
}

VideoWallPluginMac::VideoWallPluginMac() = default;

VideoWallPluginMac::~VideoWallPluginMac() {
  running_.exchange(false);
  {
    std::lock_guard<std::mutex> lk(startMu_);
    if (pollThread_.joinable()) {
      if (pollThread_.get_id() == std::this_thread::get_id())
        pollThread_.detach();
      else
        pollThread_.join();
    }
  }
  if (restartObserver_) DarwinRemoveObserver(restartObserver_);
  // The wall another process owns (a second host's plug-in) is left to it.
  if (owner_ || !PlatformServerClaimed()) PlatformStopServer();
  LetServerGo();
  if (PluginBoothCalls().close) PluginBoothCalls().close();
  CloseRendererWithin(renderer_);
  renderer_ = nullptr;
}

HRESULT VideoWallPluginMac::Release() {
  delete this;
  return kVdjOk;
}

uint16_t VideoWallPluginMac::ListenPort() const {
  std::lock_guard<std::mutex> lk(frameMu_);
  if (set_.netMode != 2) return 8787;
  int p = set_.netPort;
  if (p < 1) p = 1;
  if (p > 65535) p = 65535;
  return static_cast<uint16_t>(p);
}

HRESULT VideoWallPluginMac::OnLoad() {
  try {
    PlatformCrashNote("Loading");
    PlatformLoadLog("OnLoad enter", kVersion);
    if (host) host->DeclareParameter(&paramWord_, kVdjParamButton, kOpenModeratorParam, "Open moderator", "Mod", 0.0f);
    LoadLayout();
    PlatformSetListenPort(ListenPort());
    PlatformAllowServer(true);
    StartServerAndPoll();
    PlatformLoadLog("OnLoad ok", kVersion);
  } catch (...) {
  }
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnGetPluginInfo(TVdjPluginInfo8* info) {
  try {
    PlatformLoadLog("OnGetPluginInfo enter", kVersion);
    PlatformCrashNote("Plugin list");
    if (!info) return kVdjFail;
    const uint32_t incoming = info->flags;
    info->name = "Tavro Video Wall";
    info->author = "TAVRO";
    info->description = "Tavro Video Wall: audience chat, photos and QR overlay for the TV";
    info->version = kVersion;
    info->bitmap = PluginListIcon();
    info->flags = kVdjFlagOverlay;
    if (incoming & kVdjFlagMouseCallbacks) {
      info->flags |= kVdjFlagMouseCallbacks;
      info->mouse = static_cast<IVdjVideoMouseCallbacks8*>(this);
    }
    PlatformLoadLog("OnGetPluginInfo ok", kVersion);
  } catch (...) {
  }
  return kVdjOk;
}

void VideoWallPluginMac::OpenModerator() {
  PlatformCrashNote("Booth");
  StartServerAndPoll();
  char address[64];
  FormatBoothAddress(address, ListenPort());
  {
    std::lock_guard<std::mutex> lk(addressMu_);
    std::memcpy(boothAddress_, address, sizeof address);
  }
  if (PluginBoothCalls().ensure) PluginBoothCalls().ensure(address);
}

HRESULT VideoWallPluginMac::OnParameter(int id) {
  try {
    if (id == kOpenModeratorParam) OpenModerator();
  } catch (...) {
  }
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnGetParameterString(int, char*, int) { return kVdjNotImplemented; }

HRESULT VideoWallPluginMac::OnGetUserInterface(TVdjPluginInterface8* ui) {
  if (!ui) return kVdjFail;
  try {
    OpenModerator();
  } catch (...) {
  }
  ui->kind = 2;
  ui->data = nullptr;
  ui->extra = nullptr;
  ui->size = 0;
  ui->window = PluginBoothCalls().window ? PluginBoothCalls().window() : nullptr;
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnStart() {
  try {
    PlatformCrashNote("Turning on");
    PlatformAllowServer(true);
    StartServerAndPoll();
    OpenModerator();
  } catch (...) {
  }
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnStop() {
  running_.exchange(false);
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnDeviceInit() {
  try {
    OverlayMetal* fresh = new OverlayMetal();
    OverlayMetal* old = renderer_;
    renderer_ = fresh;
    CloseRendererWithin(old);
  } catch (...) {
  }
  rendererReady_ = false;
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnDeviceClose() {
  CloseRendererWithin(renderer_);
  renderer_ = nullptr;
  rendererReady_ = false;
  return kVdjOk;
}

HRESULT VideoWallPluginMac::OnAudioSamples(float*, int) { return kVdjNotImplemented; }

void VideoWallPluginMac::OnKey(const char*, int, int, int, int) {}

// Serialised: two callers racing here must never both create the thread, as
// assigning over a joinable thread object would end the host process.
void VideoWallPluginMac::StartServerAndPoll() {
  PlatformCrashNote("Guest phones");
  PlatformAllowServer(true);
  running_.exchange(true);
  std::lock_guard<std::mutex> lk(startMu_);
  if (!restartObserver_) {
    // The booth asks the owner for a restart on the layout port (its Apply,
    // an update install); the poll loop carries it out.
    std::shared_ptr<std::atomic<bool>> asked = restartAsked_;
    restartObserver_ = DarwinAddObserver(kServerRestartNotification, [asked](const std::string&) { asked->store(true); });
  }
  if (pollThread_.joinable()) {
    if (!ended_.load()) return;  // the running body sees the flag set again
    if (pollThread_.get_id() == std::this_thread::get_id())
      pollThread_.detach();
    else
      pollThread_.join();  // its body has ended: returns at once
  }
  ended_.exchange(false);
  try {
    pollThread_ = std::thread([this] { PollThreadBody(); });
  } catch (...) {
    // No thread: stay startable so that the next call tries again.
    ended_.exchange(true);
  }
}

void VideoWallPluginMac::PollThreadBody() {
  try {
    PlatformEnsureWallFiles();
    ClaimServer();
    PlatformSetListenPort(ListenPort());
    if (owner_ && WallFilesReady()) PlatformSpawnServer(ListenPort());
    PollLoop();
  } catch (...) {
  }
  if (!running_.load()) {
    try {
      TakeSettingsFromServer(true);
      ShutdownNode();
    } catch (...) {
    }
    LetServerGo();
  }
  ended_.exchange(true);
}

void VideoWallPluginMac::ShutdownNode() {
  if (!owner_ && PlatformServerClaimed()) return;  // another process's wall
  std::string reply;
  HttpPostJson("127.0.0.1", ListenPort(), "/api/shutdown", "{}", reply, 200);
  PlatformStopServer();
}

void VideoWallPluginMac::RestartFromBooth(int32_t mode, int32_t port) {
  if (mode < 0) mode = 0;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    set_.netMode = mode > 2 ? 2 : mode;
    if (mode >= 2 && port >= 1 && port <= 65535) set_.netPort = port;
  }
  ClaimServer();
  if (owner_) MoveServer(ListenPort());
}

void VideoWallPluginMac::MoveServer(uint16_t port) {
  // The QR and the poll take the new port before the start, so neither ever
  // leads to the old one again; the start stops what serves first.
  PlatformSetListenPort(port);
  lastSettingsBody_.clear();
  if (WallFilesReady() && !PlatformFindNode().empty()) PlatformSpawnServer(port);
  char address[64];
  FormatBoothAddress(address, port);
  {
    std::lock_guard<std::mutex> lk(addressMu_);
    std::memcpy(boothAddress_, address, sizeof address);
  }
  if (PluginBoothCalls().reload) PluginBoothCalls().reload(address);
}

// ---- state views ---------------------------------------------------------------

std::string VideoWallPluginMac::BoothAddress() const {
  std::lock_guard<std::mutex> lk(addressMu_);
  return boothAddress_;
}

OverlayFrame VideoWallPluginMac::SharedFrame() const {
  std::lock_guard<std::mutex> lk(frameMu_);
  return shared_;
}

void VideoWallPluginMac::SetSharedFrame(const OverlayFrame& frame) {
  std::lock_guard<std::mutex> lk(frameMu_);
  shared_ = frame;
}

void VideoWallPluginMac::SetDeckTexts(int deck, const std::string& title, const std::string& artist) {
  if (deck < 1 || deck > 4) return;
  std::lock_guard<std::mutex> lk(frameMu_);
  deckTitle_[deck - 1] = title;
  deckArtist_[deck - 1] = artist;
}

void VideoWallPluginMac::DeckTexts(int deck, std::string& title, std::string& artist) const {
  title.clear();
  artist.clear();
  if (deck < 1 || deck > 4) return;
  std::lock_guard<std::mutex> lk(frameMu_);
  title = deckTitle_[deck - 1];
  artist = deckArtist_[deck - 1];
}

void VideoWallPluginMac::NowPlaying(std::string& title, std::string& artist) const {
  std::lock_guard<std::mutex> lk(frameMu_);
  title = nowTitle_;
  artist = nowArtist_;
}

bool VideoWallPluginMac::TwitchCheck() const {
  std::lock_guard<std::mutex> lk(frameMu_);
  return twitchCheck_;
}

void VideoWallPluginMac::SetTwitchCheck(bool on) {
  std::lock_guard<std::mutex> lk(frameMu_);
  twitchCheck_ = on;
}

void VideoWallPluginMac::SetOutputSize(int32_t w, int32_t h) {
  std::lock_guard<std::mutex> lk(frameMu_);
  outW_ = w;
  outH_ = h;
}

size_t VideoWallPluginMac::QueuedJobs() const {
  std::lock_guard<std::mutex> lk(jobMu_);
  return jobs_.size();
}

int32_t VideoWallPluginMac::DragKind() const {
  std::lock_guard<std::mutex> lk(frameMu_);
  return drag_;
}
