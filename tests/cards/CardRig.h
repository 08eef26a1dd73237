// Shared fixture of the card tests: a renderer state on the software device,
// pixel reads from card textures, and small frame builders.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/metal/Metal.h"

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// One pixel of a slot's texture, un-premultiplied.
inline Rgba TexPixel(const GpuTex& slot, int x, int y) {
  Rgba p;
  if (!slot.tex || x < 0 || y < 0 || x >= slot.tex->Width() || y >= slot.tex->Height()) return p;
  const uint8_t* q = slot.tex->Bytes() + (static_cast<size_t>(y) * slot.tex->Width() + x) * 4;
  p.a = q[3];
  if (p.a == 0) return p;
  p.b = std::min(255, q[0] * 255 / p.a);
  p.g = std::min(255, q[1] * 255 / p.a);
  p.r = std::min(255, q[2] * 255 / p.a);
  return p;
}

inline bool Near(const Rgba& p, int r, int g, int b, int tol = 24) {
  return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

// Share of the pixels of a region (texture pixels) whose colour is within
// `tol` of (r, g, b) and whose alpha is at least minA.
inline double RegionShare(const GpuTex& slot, int x0, int y0, int w, int h, int r, int g, int b, int tol = 30,
                          int minA = 128) {
  int hit = 0, all = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Rgba p = TexPixel(slot, x, y);
      ++all;
      if (p.a >= minA && Near(p, r, g, b, tol)) ++hit;
    }
  return all ? static_cast<double>(hit) / all : 0;
}

// The slot's texture as an image (a copy).
inline QImage TexImage(const GpuTex& slot) {
  if (!slot.tex) return QImage();
  return QImage(slot.tex->Bytes(), slot.tex->Width(), slot.tex->Height(), slot.tex->Width() * 4,
                QImage::Format_ARGB32_Premultiplied)
      .copy();
}

class CardTest : public ::testing::Test {
 protected:
  void SetUp() override { impl.device = dev; }

  // A pass with the composer's boxes for an output of W x H.
  static ComposerPass Pass(const OverlayFrame& f, int W = 1280, int H = 720) {
    ComposerPass p;
    p.W = W;
    p.H = H;
    auto box = [&](const LayoutRect& r) { return Box{r.x * W, r.y * H, r.w * W, r.h * H}; };
    p.chatBox = box(f.chatRect);
    p.joinBox = box(f.qrRect);
    p.heroBox = box(f.heroRect);
    p.reactBox = box(f.reactRect);
    p.tippersBox = box(f.tippersRect);
    p.heroPart = p.heroBox;
    p.votePart = p.heroBox;
    p.featuredVisible = !f.featuredId.empty() && f.duration > f.featuredAge;
    p.heroShown = f.editLayout || p.featuredVisible;
    p.voteShown = f.voteActive && !f.editLayout;
    return p;
  }

  // Composes one frame with capture on.
  DrawList Compose(const OverlayFrame& f, int W = 1280, int H = 720) {
    DrawList cmds;
    tCapture = true;
    tCmds = &cmds;
    DrawAll(impl, W, H, f);
    tCapture = false;
    tCmds = nullptr;
    return cmds;
  }

  std::shared_ptr<mtl::Device> dev = mtl::Device::Create();
  OverlayMetal::Impl impl;
};
