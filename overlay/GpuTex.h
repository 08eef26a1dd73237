// Card textures, recorded quads and the device objects of the overlay.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "overlay/DrawTypes.h"
#include "standin/metal/Metal.h"

#include "overlay/OverlayMetal.h"

struct Canvas;

// One recorded quad, in pixels of the painted output (origin top left, y
// down). The command keeps its texture alive.
struct DrawCmd {
  bool textured = false;
  std::shared_ptr<mtl::Texture> tex;
  float x = 0, y = 0, w = 0, h = 0;
  float alpha = 1;
  Col col;
};

using DrawList = std::vector<DrawCmd>;

// A card's texture slot: the texture last uploaded, a ring of three
// textures used in turn, and the cache key of what it shows.
struct GpuTex {
  std::shared_ptr<mtl::Texture> tex;
  std::shared_ptr<mtl::Texture> ring[3];
  int next = 0;
  int w = 0;
  int h = 0;
  std::string key;
  // What each ring texture may hold that is not transparent (canvas pixels).
  std::vector<InkRect> ringInk[3];
};

// Painter-thread capture: while tCapture is set and tCmds points to a list,
// DrawQuad records into it instead of drawing.
extern thread_local bool tCapture;
extern thread_local DrawList* tCmds;

// The embedded shader source (vertex vs_main, fragments fs_color, fs_tex).
extern const char* const kOverlayShaderSource;

// Records (capture mode) or draws (direct mode, with an encoder) one quad:
// nothing for w or h <= 1, a view below 1 pixel, a textured quad without
// texture or alpha below 0.004. Flat colours are straight; they are
// premultiplied by col.a x alpha here.
void DrawQuad(OverlayMetal::Impl& impl, mtl::RenderCommandEncoder* encoder, bool textured,
              const std::shared_ptr<mtl::Texture>& tex, float x, float y, float w, float h, int viewW,
              int viewH, const Col& col, float alpha);

// Copies the canvas into the slot's next ring texture (in place when the size
// matches, else a new texture); a canvas equal to what the slot shows leaves
// the slot as it is. False without context, pixels or texture.
bool UploadCanvas(mtl::Device* device, GpuTex& slot, Canvas& canvas, bool skipFlush);

// UploadCanvas of a canvas painted for this upload alone: its pixels move
// into the texture without a copy and the canvas is ended (it holds no
// picture afterwards; paint it again only after Begin).
bool UploadCanvasTaking(mtl::Device* device, GpuTex& slot, Canvas& canvas);

// UploadCanvas of a canvas whose pixels outside `ink` are all zero: a ring
// texture of the same size gets only the rectangle that holds ink now or
// held it before (the texels outside it are zero in both).
bool UploadCanvasInk(mtl::Device* device, GpuTex& slot, Canvas& canvas, const InkRect& ink);
// The same with the ink in several rectangles (they may overlap).
bool UploadCanvasInk(mtl::Device* device, GpuTex& slot, Canvas& canvas, const std::vector<InkRect>& ink);

// A BGRA8 shader-read texture of w x h filled from `bytes` (rows of 4 * w), or null.
std::shared_ptr<mtl::Texture> MakeTexture(mtl::Device* device, int w, int h, const void* bytes);

// Releases every texture of the slot and clears next, w, h and key.
void ClearTex(GpuTex& slot);

// The pipeline for vs_main and the named fragment function with premultiplied
// source-over blending, or null.
std::shared_ptr<mtl::RenderPipelineState> MakePipe(mtl::Device* device, const mtl::Library& library,
                                                   const char* fragmentName);
