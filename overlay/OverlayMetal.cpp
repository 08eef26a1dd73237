// The renderer's device objects, the painter thread and the hand-over
// between the render thread and the painter.
#include "overlay/OverlayMetal.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "overlay/Canvas.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"

// Runs the overlay on two threads that share the renderer state. On the render thread, Draw stores
// the newest frame under postLock, then replays the last published quad list through the encoder,
// scaled to the current size. The painter thread takes the stored frame, lets DrawAll record quads
// through DrawQuad, and swaps the finished list in under publishLock, so what is drawn can lag
// what was posted. Card pixels reach textures through each slot's ring, which avoids textures that
// a list still names. Close joins the painter before releasing anything it uses, and Init calls
// Close before switching devices.
thread_local bool tCapture = false;
thread_local DrawList* tCmds = nullptr;

namespace {

// Monotonic, so the post throttle in Draw is not upset when the system clock is set.
double SteadySec() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// A replayed list goes back under this lock, and the painter asks under it
// whether a ring texture is still named by any list: so a picture that the
// render thread may still be drawing from is never painted over.
std::mutex gReplayHold;

// During these phases PainterMain queues another paint about 16 ms after the last one ended,
// instead of relying on the 33 ms tick.
bool IsRaceRunning(const OverlayFrame& f) {
  return f.gameActive && f.gameKind == "horserace" && (f.gamePhase == "bets" || f.gamePhase == "race");
}

// Takes one frame per turn and paints it with no lock held, so Draw can post or replay meanwhile.
// A stop request is seen only between paints, which means a join waits for the current paint to
// finish.
void PainterMain(OverlayMetal::Impl* impl) {
  pthread_setname_np(pthread_self(), "tavro-painter");
  for (;;) {
    OverlayFrame frame;
    int w = 0, h = 0;
    {
      std::unique_lock<std::mutex> g(impl->postLock);
      for (;;) {
        if (impl->stop || impl->hasPending) break;
        if (impl->animating) {
          // Repaint the last frame every 33 ms while something moves.
          const bool woke = impl->postCv.wait_for(g, std::chrono::milliseconds(33),
                                                  [&] { return impl->stop || impl->hasPending; });
          if (woke) break;
          if (impl->animating) {
            impl->hasPending = true;  // `pending` still holds the last frame
            break;
          }
        } else {
          impl->postCv.wait(g, [&] { return impl->stop || impl->hasPending; });
        }
      }
      if (impl->stop) break;
      // Copied rather than moved: the animation tick above sets hasPending again without a new
      // post and needs `pending` intact.
      frame = impl->pending;
      w = impl->postW;
      h = impl->postH;
      impl->hasPending = false;
    }
    if (w <= 0 || h <= 0) continue;

    DrawList cmds;
    // Both are thread-local, so the render thread's replay still draws directly while this thread
    // records.
    tCapture = true;
    tCmds = &cmds;
    try {
      DrawAll(*impl, w, h, frame);
    } catch (...) {
      // A failed paint publishes what was recorded; the next frame retries.
    }
    // Capture ends before the list is moved from, because tCmds points at a local that dies with
    // this turn.
    tCapture = false;
    tCmds = nullptr;

    auto list = std::make_shared<const DrawList>(std::move(cmds));
    {
      std::lock_guard<std::mutex> g(impl->publishLock);
      // The swap replaces only the pointer. A replay already under way keeps the older list, and
      // its textures, through its own reference.
      impl->published = std::move(list);
      impl->paintedW = w;
      impl->paintedH = h;
    }

    if (IsRaceRunning(frame)) {
      std::unique_lock<std::mutex> g(impl->postLock);
      if (!impl->stop && !impl->hasPending) {
        // A frame posted during this wait wins. Otherwise the same frame is queued again, and the
        // next turn starts without waiting.
        impl->postCv.wait_for(g, std::chrono::milliseconds(16), [&] { return impl->stop || impl->hasPending; });
        if (!impl->hasPending && !impl->stop) {
          impl->pending = frame;
          impl->postW = w;
          impl->postH = h;
          impl->hasPending = true;
        }
      }
    }
  }
}

}  // namespace

// ---- renderer state ------------------------------------------------------

OverlayMetal::Impl::Impl() { pinEases.max_load_factor(1.0f); }
OverlayMetal::Impl::~Impl() = default;

// ---- textures and quads --------------------------------------------------

std::shared_ptr<mtl::Texture> MakeTexture(mtl::Device* device, int w, int h, const void* bytes) {
  if (!device || !bytes || w <= 0 || h <= 0) return nullptr;
  mtl::TextureDescriptor d;
  d.format = mtl::PixelFormat::BGRA8Unorm;
  d.width = w;
  d.height = h;
  d.mipmapLevels = 1;
  d.usage = mtl::kUsageShaderRead;
  d.storage = mtl::StorageMode::Shared;
  auto t = device->NewTexture(d);
  if (!t) return nullptr;
  t->ReplaceRegion({0, 0, w, h}, 0, bytes, static_cast<size_t>(w) * 4);
  return t;
}

namespace {

// Copies the canvas into the slot's next ring texture: only `ink` and what
// that texture held before when it is reused, else the whole canvas.
bool Upload(mtl::Device* device, GpuTex& slot, Canvas& canvas, const std::vector<InkRect>& ink, bool take = false) {
  // The slot's current texture is the entry before `next`, so the candidate here is the oldest of
  // the three once the ring is full.
  std::shared_ptr<mtl::Texture> t = slot.ring[slot.next];
  bool reuse = t && t->Width() == canvas.w && t->Height() == canvas.h;
  if (reuse) {
    std::lock_guard<std::mutex> g(gReplayHold);
    // A recorded or published list naming this texture would hold a third reference. At a count of
    // 2 no list exists from which the render thread could still obtain it. Draw drops its list
    // under the same lock, so its reads are over by the time the lower count is seen here.
    reuse = t.use_count() == 2;  // the ring's and ours: no list holds it
  }
  if (take) {
    if (!reuse) {
      mtl::TextureDescriptor d;
      d.width = canvas.w;
      d.height = canvas.h;
      t = device ? device->NewTexture(d) : nullptr;
      if (!t) return false;
    }
    // A failure returns before the slot is touched, so it goes on showing its former texture.
    if (!t->AdoptBytes(canvas.px)) return false;
  } else if (reuse) {
    // What holds ink now and what held it in this texture before, as one change.
    std::vector<mtl::Region> regions;
    // The old ink must be copied too, since that is what erases it. If this texture held columns
    // 10 to 20 and the ink is now at 15 to 25, copying only the new span would leave 10 to 15 on
    // screen.
    const std::vector<InkRect>* lists[] = {&ink, &slot.ringInk[slot.next]};
    for (const std::vector<InkRect>* list : lists) {
      for (InkRect r : *list) {
        // Clipped to the canvas, because a region past its edge would read outside the pixel
        // buffer.
        r.x0 = std::max(r.x0, 0);
        r.y0 = std::max(r.y0, 0);
        r.x1 = std::min(r.x1, canvas.w);
        r.y1 = std::min(r.y1, canvas.h);
        if (!r.Empty()) regions.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
      }
    }
    t->ReplaceRegions(regions.data(), regions.size(), canvas.px.data(), static_cast<size_t>(canvas.w) * 4);
  } else {
    t = MakeTexture(device, canvas.w, canvas.h, canvas.px.data());
    if (!t) return false;
  }
  // Recorded for this ring entry, not for the slot: the entry comes round again three uploads
  // later and must then erase what it holds now, not what the latest upload held.
  slot.ringInk[slot.next] = ink;
  slot.ring[slot.next] = t;
  slot.tex = t;
  slot.w = canvas.w;
  slot.h = canvas.h;
  slot.next = (slot.next + 1) % 3;
  return true;
}

// The slot already shows exactly these pixels: a card repainted for a key
// whose change left this layer as it was (a reaction count on the layer
// above) keeps its texture, and the render thread keeps what it resolved.
bool ShowsAlready(const GpuTex& slot, const Canvas& canvas) {
  // Sizes are compared first, so the byte comparison runs only over buffers of the same
  // dimensions.
  return slot.tex && slot.tex->Width() == canvas.w && slot.tex->Height() == canvas.h &&
         std::memcmp(slot.tex->Bytes(), canvas.px.data(), canvas.px.size()) == 0;
}

}  // namespace

bool UploadCanvas(mtl::Device* device, GpuTex& slot, Canvas& canvas, bool skipFlush) {
  if (!canvas.ctx || canvas.px.empty() || canvas.w < 1 || canvas.h < 1) return false;
  if (!skipFlush) canvas.Flush();
  if (ShowsAlready(slot, canvas)) return true;
  return Upload(device, slot, canvas, {InkRect{0, 0, canvas.w, canvas.h}});
}

bool UploadCanvasTaking(mtl::Device* device, GpuTex& slot, Canvas& canvas) {
  if (!canvas.ctx || canvas.px.empty() || canvas.w < 1 || canvas.h < 1) return false;
  // The canvas is ended even when the upload below is skipped or fails, so a caller has to call
  // Begin before painting it again in every case past the guard.
  canvas.End();  // no painter is left over the pixels that move
  if (ShowsAlready(slot, canvas)) return true;
  return Upload(device, slot, canvas, {InkRect{0, 0, canvas.w, canvas.h}}, true);
}

bool UploadCanvasInk(mtl::Device* device, GpuTex& slot, Canvas& canvas, const std::vector<InkRect>& ink) {
  if (!canvas.ctx || canvas.px.empty() || canvas.w < 1 || canvas.h < 1) return false;
  // Unlike UploadCanvas, no comparison with the shown texture follows: each successful call moves
  // the ring on, even for unchanged pixels.
  canvas.Flush();
  return Upload(device, slot, canvas, ink);
}

bool UploadCanvasInk(mtl::Device* device, GpuTex& slot, Canvas& canvas, const InkRect& ink) {
  return UploadCanvasInk(device, slot, canvas, std::vector<InkRect>{ink});
}

// Textures named by a list still in use outlive this call, because each recorded quad shares
// ownership.
void ClearTex(GpuTex& slot) {
  slot.tex.reset();
  for (auto& t : slot.ring) t.reset();
  slot.next = 0;
  slot.w = 0;
  slot.h = 0;
  slot.key.clear();
  for (auto& r : slot.ringInk) r.clear();
}

std::shared_ptr<mtl::RenderPipelineState> MakePipe(mtl::Device* device, const mtl::Library& library,
                                                   const char* fragmentName) {
  if (!device) return nullptr;
  auto vs = library.NewFunction("vs_main");
  auto fs = library.NewFunction(fragmentName);
  if (!vs || !fs) return nullptr;
  mtl::RenderPipelineDescriptor d;
  d.vertexFunction = vs;
  d.fragmentFunction = fs;
  d.color0.format = mtl::PixelFormat::BGRA8Unorm;
  d.color0.blendingEnabled = true;
  d.color0.rgbOp = mtl::BlendOperation::Add;
  d.color0.alphaOp = mtl::BlendOperation::Add;
  // The source is already multiplied by its alpha, hence the factor One. White at alpha 0.5
  // arrives as 0.5, and over a 0.2 background gives 0.5 + 0.2 x 0.5 = 0.6.
  d.color0.srcRgb = mtl::BlendFactor::One;
  d.color0.srcAlpha = mtl::BlendFactor::One;
  d.color0.dstRgb = mtl::BlendFactor::OneMinusSourceAlpha;
  d.color0.dstAlpha = mtl::BlendFactor::OneMinusSourceAlpha;
  return device->NewRenderPipelineState(d);
}

void DrawQuad(OverlayMetal::Impl& impl, mtl::RenderCommandEncoder* encoder, bool textured,
              const std::shared_ptr<mtl::Texture>& tex, float x, float y, float w, float h, int viewW,
              int viewH, const Col& col, float alpha) {
  if (tCapture && tCmds) {
    // The alpha test is written negated so that NaN is rejected as well. The view size is checked
    // but not recorded; Draw supplies the real one at replay.
    if (w <= 1 || h <= 1 || viewW < 1 || viewH < 1 || (textured && !tex) || !(alpha >= 0.004f)) return;
    DrawCmd c;
    c.textured = textured;
    if (textured) c.tex = tex;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.alpha = alpha;
    c.col = col;
    tCmds->push_back(std::move(c));
    return;
  }
  const auto& pipe = textured ? impl.texPipe : impl.colorPipe;
  if (!encoder || !pipe) return;
  if (w <= 1 || h <= 1 || viewW < 1 || viewH < 1 || (textured && !tex)) return;
  const float a = std::clamp(alpha, 0.0f, 1.0f);
  if (!(a >= 0.004f)) return;
  float u[8];
  // Pixels become clip coordinates, with y flipped because clip space points up. In a view 1920
  // wide, x = 480 and w = 960 give -0.5 and 0.5.
  u[0] = 2 * x / viewW - 1;
  u[1] = 1 - 2 * y / viewH;
  u[2] = 2 * (x + w) / viewW - 1;
  u[3] = 1 - 2 * (y + h) / viewH;
  if (textured) {
    u[4] = 1;
    u[5] = 1;
    u[6] = 1;
    u[7] = a;
  } else {
    // With col.a 0.5 and alpha 0.5, A is 0.25 and a full red channel is sent as 0.25.
    const float A = std::clamp(col.a * a, 0.0f, 1.0f);
    u[4] = col.r * A;
    u[5] = col.g * A;
    u[6] = col.b * A;
    u[7] = A;
  }
  encoder->SetRenderPipelineState(pipe);
  encoder->SetVertexBytes(u, sizeof u, 0);
  if (textured) {
    encoder->SetFragmentTexture(tex, 0);
    encoder->SetFragmentSamplerState(impl.sampler, 0);
  }
  encoder->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
}

// ---- OverlayMetal --------------------------------------------------------

OverlayMetal::OverlayMetal() : impl_(std::make_unique<Impl>()) {}

// Destroying a std::thread that is still joinable terminates the process, so the painter is joined
// before the state goes.
OverlayMetal::~OverlayMetal() {
  Close();
  impl_.reset();
}

bool OverlayMetal::Init(void* devicePtr) {
  Impl* s = impl_.get();
  auto* raw = static_cast<mtl::Device*>(devicePtr);
  if (!s || !raw) return false;
  if (s->ready && s->device.get() == raw) return true;
  // Joins the painter and drops everything made on the previous device. It also clears
  // failedDevice, so the failure paths below have to set it again.
  Close();
  // Turns the raw pointer into shared ownership, which works only if a shared_ptr already owns the
  // device.
  std::shared_ptr<mtl::Device> dev = raw->weak_from_this().lock();
  if (!dev) return false;
  s->device = dev;
  s->library = dev->NewLibraryWithSource(kOverlayShaderSource);
  if (!s->library) {
    // Remembered so that Draw does not compile the shaders again on every frame for this device.
    s->failedDevice = dev;
    s->device.reset();
    return false;
  }
  s->colorPipe = MakePipe(dev.get(), *s->library, "fs_color");
  s->texPipe = MakePipe(dev.get(), *s->library, "fs_tex");
  mtl::SamplerDescriptor sd;
  sd.minFilter = mtl::SamplerFilter::Linear;
  sd.magFilter = mtl::SamplerFilter::Linear;
  sd.sAddress = mtl::AddressMode::ClampToEdge;
  sd.tAddress = mtl::AddressMode::ClampToEdge;
  s->sampler = dev->NewSamplerState(sd);
  if (s->colorPipe && s->texPipe && s->sampler) {
    s->ready = true;
    s->failedDevice.reset();
    return true;
  }
  s->failedDevice = dev;
  s->colorPipe.reset();
  s->texPipe.reset();
  s->sampler.reset();
  s->library.reset();
  s->device.reset();
  return false;
}

void OverlayMetal::Draw(void* encoderPtr, int w, int h, const OverlayFrame& frame) {
  Impl* s = impl_.get();
  auto* encoder = static_cast<mtl::RenderCommandEncoder*>(encoderPtr);
  if (!s || w <= 0 || h <= 0 || !encoder) return;
  if (frame.quiet && !frame.showQr) return;

  mtl::Device* dev = encoder->GetDevice();
  if (!dev) return;
  if (!(s->ready && s->device.get() == dev)) {
    if (s->failedDevice.get() == dev) return;
    if (!Init(dev)) return;
  }
  // Started on first use, and again after a Close, which leaves the thread not joinable.
  if (!s->painter.joinable()) s->painter = std::thread(PainterMain, s);

  const double now = SteadySec();
  {
    std::unique_lock<std::mutex> g(s->postLock);
    // Limits posts to about 30 a second at an unchanged size: after a post at 0 ms, one at 17 ms
    // is dropped and one at 40 ms is stored. A new size is posted at once.
    const bool drop = w == s->postW && h == s->postH && s->postAt > 0 && now - s->postAt < 1.0 / 30.0;
    if (!drop) {
      // Overwrites a frame the painter has not taken yet, so it paints the newest and never works
      // through a backlog.
      s->pending = frame;
      s->postW = w;
      s->postH = h;
      s->postAt = now;
      s->hasPending = true;
      g.unlock();
      s->postCv.notify_one();
    }
  }

  std::shared_ptr<const DrawList> list;
  int pw = 0, ph = 0;
  {
    std::lock_guard<std::mutex> g(s->publishLock);
    // Only the pointer is copied under the lock. The list is const, so replaying it needs no lock.
    list = s->published;
    pw = s->paintedW;
    ph = s->paintedH;
  }
  if (list && pw > 0 && ph > 0) {
    encoder->SetCullMode(mtl::CullMode::None);
    encoder->SetDepthStencilState(nullptr);
    // Until the painter catches up with a resize, the old picture is stretched: painted 1920 wide
    // and shown at 960, sx is 0.5.
    const float sx = static_cast<float>(w) / pw, sy = static_cast<float>(h) / ph;
    for (const DrawCmd& c : *list) {
      DrawQuad(*s, encoder, c.textured, c.tex, c.x * sx, c.y * sy, c.w * sx, c.h * sy, w, h, c.col, c.alpha);
    }
  }
  std::lock_guard<std::mutex> g(gReplayHold);
  list.reset();
}

// The order matters: the painter must be joined before the textures, particles and card state
// below are cleared, as it uses them without a lock.
void OverlayMetal::Close() {
  Impl* s = impl_.get();
  if (!s) return;
  {
    std::lock_guard<std::mutex> g(s->postLock);
    s->stop = true;
  }
  s->postCv.notify_all();
  if (s->painter.joinable()) s->painter.join();
  {
    std::lock_guard<std::mutex> g(s->postLock);
    // Lowered again so that a painter started by a later Draw does not exit at once.
    s->stop = false;
    s->hasPending = false;
  }
  {
    std::lock_guard<std::mutex> g(s->publishLock);
    // Drops the list's hold on the card textures, so that clearing the slots below can free them.
    s->published.reset();
    s->paintedW = 0;
    s->paintedH = 0;
  }
  s->colorPipe.reset();
  s->texPipe.reset();
  s->sampler.reset();
  s->library.reset();
  for (GpuTex* t : {&s->chatTex, &s->chatTopTex, &s->qrTex, &s->wifiTex, &s->heroTex, &s->heroTopTex, &s->gameTex,
                    &s->voteTex, &s->voteSparkTex, &s->fxTex, &s->reactTex, &s->tippersTex, &s->chatBurstTex,
                    &s->heroBurstTex})
    ClearTex(*t);
  s->fx.clear();
  s->chatSlots.clear();
  s->chatPhotos.clear();
  s->heroPhotos.clear();
  s->chatTopOn = false;
  s->heroTopOn = false;
  s->wifiBox.w = 0;
  s->wifiBox.h = 0;
  s->photoLoader.Stop();
  s->photoCache.clear();
  s->photoFailed.clear();
  s->chatPhotoWait = false;
  s->heroPhotoWait = false;
  s->device.reset();
  s->failedDevice.reset();
  s->ready = false;
}
