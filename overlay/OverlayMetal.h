// The overlay renderer as the plug-in core sees it. Render thread only.
//
//   OverlayMetal r;
//   r.Init(device);                 // mtl::Device* of the host
//   r.Draw(encoder, w, h, frame);   // mtl::RenderCommandEncoder* for every video frame
//   r.Close();                      // stops the painter; a later Draw starts again
//
// Draw never paints: it posts the frame to the painter thread (at most 30 a
// second for an unchanged output size) and replays the last finished list of
// quads on the encoder, scaled to w x h.
#pragma once

#include <memory>

struct OverlayFrame;

class OverlayMetal {
 public:
  struct Impl;

  OverlayMetal();
  ~OverlayMetal();
  OverlayMetal(const OverlayMetal&) = delete;
  OverlayMetal& operator=(const OverlayMetal&) = delete;

  // `device` is the host's mtl::Device* (made by mtl::Device::Create, which
  // the renderer keeps alive while it uses it). False when it cannot draw
  // with it; that device is then never tried again until Close.
  bool Init(void* device);
  // `encoder` is the host's mtl::RenderCommandEncoder* over its BGRA8
  // target (premultiplied); the overlay is blended over what it holds.
  // Sets up the device from the encoder on first use.
  void Draw(void* encoder, int w, int h, const OverlayFrame& frame);
  void Close();

  // The renderer state (tests and the painters' own tools).
  Impl* State() { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};
