#pragma once
// The host program's session: it loads the plug-in bundle, answers its
// callbacks, switches the effect on and off, and calls the draw call on its
// own render thread at the output's frame rate with a software Metal encoder
// over a moving test picture. The composited output is kept for the window
// or written as a PNG file.
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/HostDecks.h"
#include "host/PluginModule.h"
#include "standin/vdj/VdjPlugin8.h"

namespace mtl {
class RenderCommandEncoder;
}

struct HostOptions {
  std::string bundle;       // the plug-in bundle folder (or its executable)
  int width = 1920;
  int height = 1080;
  int fps = 60;
  bool effectOn = true;     // switch the effect on after loading
  int publishFps = 30;      // copies of the output kept for LatestFrame a second (at most fps)
  std::FILE* log = nullptr; // where script commands are logged
};

class WallHost final : public IVdjVideoCallbacks8 {
 public:
  explicit WallHost(HostOptions options);
  ~WallHost();
  WallHost(const WallHost&) = delete;
  WallHost& operator=(const WallHost&) = delete;

  // Loads the bundle, creates the effect, asks for its information (with the
  // mouse offer) and calls OnLoad, then OnStart when the effect starts on.
  bool Load(std::string& error);
  // The render thread: OnDeviceInit, then OnDraw every frame while the
  // effect is on; OnDeviceClose when it stops.
  void StartRendering();
  // Asks the render thread to end and waits for it at most kStopWaitMs. A
  // thread still inside the effect then is let go (RenderingStuck).
  void StopRendering();
  // OnStop, then Release (the plug-in shuts its server down and closes the
  // booth). Renders no more. When the render thread could not be ended the
  // effect is only stopped, never released under a running draw call.
  void Shutdown();
  // The render thread did not end within kStopWaitMs of StopRendering (and
  // had not ended by the last Shutdown).
  bool RenderingStuck() const { return stuck_; }
  // The render thread has ended (also one let go while stuck, once the
  // effect's call returned). A Shutdown after that releases the effect.
  bool RenderThreadEnded();
  static constexpr int kStopWaitMs = 1000;

  void SetEffect(bool on);
  bool EffectOn() const { return effectOn_.load(); }
  // The declared "Open moderator" button.
  void PressOpenModerator();
  // Asks for the effect's own user interface (the booth); its window when
  // the booth shows in this process, else null.
  void* OpenUserInterface();
  // Mouse events in output pixels; false when the plug-in did not use them.
  bool MouseDown(int x, int y, int buttons);
  bool MouseMove(int x, int y, int buttons);
  bool MouseUp(int x, int y, int buttons);

  // A copy of the last composited output (null before the first frame).
  QImage LatestFrame() const;
  // Writes the last output as PNG through a temporary file and a rename.
  bool WritePicture(const std::string& path) const;
  long FramesDrawn() const { return frames_.load(); }

  HostDecks& Decks() { return decks_; }
  IVdjPluginVideoFx8* Plugin() { return plugin_; }
  const TVdjPluginInfo8& Info() const { return info_; }
  int Width() const { return options_.width; }
  int Height() const { return options_.height; }

  // IVdjVideoCallbacks8: the encoder of the frame being drawn.
  HRESULT GetDevice(int engine, void** device) override;

 private:
  void RenderLoop();

  HostOptions options_;
  HostDecks decks_;
  PluginModule module_;
  IVdjPluginVideoFx8* plugin_ = nullptr;
  TVdjPluginInfo8 info_{};
  std::atomic<bool> effectOn_{false};
  std::atomic<bool> stop_{false};
  std::thread render_;
  std::mutex doneMu_;
  std::condition_variable doneCv_;
  bool renderDone_ = false;  // under doneMu_
  bool stuck_ = false;
  std::atomic<long> frames_{0};
  mtl::RenderCommandEncoder* current_ = nullptr;  // render thread only
  std::mutex callMu_;  // one host call into the plug-in at a time outside the render thread
  mutable std::mutex frameMu_;
  QImage latest_;
  bool released_ = false;
};

// The first IPv4 address of a network interface that is not loopback, or
// "127.0.0.1".
std::string HostLanAddress();
// The wall server's port as layout.ini in the data folder sets it (8787
// unless network mode 2 names another).
int WallPortFromLayout(const std::string& home);
