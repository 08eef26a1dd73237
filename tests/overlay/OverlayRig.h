// Shared fixtures of the renderer tests: a software device with a target.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "overlay/OverlayMetal.h"
#include "standin/metal/Metal.h"

struct Target {
  std::shared_ptr<mtl::Device> dev = mtl::Device::Create();
  std::shared_ptr<mtl::Texture> tex;
  std::shared_ptr<mtl::RenderCommandEncoder> enc;
  Target(int w, int h) {
    tex = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageRenderTarget | mtl::kUsageShaderRead});
    enc = dev->NewRenderCommandEncoder(tex);
  }
  void Fresh() {
    tex->Fill(0, 0, 0, 0);
    enc = dev->NewRenderCommandEncoder(tex);
  }
  // B, G, R, A of one pixel.
  const uint8_t* Px(int x, int y) const { return tex->Bytes() + (static_cast<size_t>(y) * tex->Width() + x) * 4; }
};

// Waits (bounded) until the painter has published a list.
inline bool WaitPublished(OverlayMetal::Impl* s, size_t minCmds = 0, int ms = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(s->publishLock);
      if (s->published && s->published->size() >= minCmds) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// While alive, the quads this thread's painter draws go into the list
// instead of to a device; capture is off again when it ends, whatever the
// test does in between.
struct CaptureScope {
  explicit CaptureScope(DrawList& cmds) {
    tCapture = true;
    tCmds = &cmds;
  }
  ~CaptureScope() {
    tCapture = false;
    tCmds = nullptr;
  }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
};
