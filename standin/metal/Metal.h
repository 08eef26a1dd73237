// A small software Metal-like device for machines without a GPU.
//
// It offers what the overlay renderer needs and nothing more:
//   * Device: makes textures, compiles a shader library from source text,
//     builds render pipelines and samplers, and opens render encoders over a
//     BGRA8 target texture.
//   * Texture: 8-bit BGRA, premultiplied by convention, shared storage (the
//     bytes live in ordinary memory and are readable at any time), updated by
//     region replacement.
//   * Library: built from shader text. The text must declare the vertex
//     function `vs_main` and the fragment functions `fs_color` and `fs_tex`;
//     their behaviour is implemented natively (see ShaderKit.cpp).
//   * RenderPipelineState: vertex + fragment function and the blend state of
//     colour attachment 0.
//   * SamplerState: nearest or linear filtering, clamp-to-edge or repeat.
//   * RenderCommandEncoder: rasterises triangle strips into its target with
//     pixel-centre coverage and a top-left style tie rule (shared edges are
//     drawn once), interpolates the vertex outputs, runs the fragment function
//     and blends. Draws run at once, rows split over a small worker pool
//     when a draw is large enough to pay for waking it. A textured quad drawn
//     again unchanged blends its resolved pixels instead of filtering again
//     (DrawCache.h).
//
// Objects are reference counted through std::shared_ptr. A host creates one
// device, a target texture (usage RenderTarget) and, for every frame, an
// encoder over that target; after the frame it reads the target's bytes.
//
//   auto dev = mtl::Device::Create();
//   auto target = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 1920, 1080, 1,
//                                  mtl::kUsageRenderTarget | mtl::kUsageShaderRead});
//   auto enc = dev->NewRenderCommandEncoder(target);
//   ... hand enc.get() to the renderer ...
//   enc->EndEncoding();
//   const uint8_t* px = target->Bytes();   // rows of 4 * width bytes
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mtl {

enum class PixelFormat { Invalid, BGRA8Unorm };
enum class StorageMode { Shared, Private };
enum TextureUsage : unsigned { kUsageShaderRead = 1, kUsageShaderWrite = 2, kUsageRenderTarget = 4 };
enum class BlendFactor { Zero, One, SourceAlpha, OneMinusSourceAlpha };
enum class BlendOperation { Add };
enum class SamplerFilter { Nearest, Linear };
enum class AddressMode { ClampToEdge, Repeat };
enum class PrimitiveType { TriangleStrip, Triangle };
enum class CullMode { None, Front, Back };

struct Region {
  int x = 0, y = 0, w = 0, h = 0;
};

struct TextureDescriptor {
  PixelFormat format = PixelFormat::BGRA8Unorm;
  int width = 0;
  int height = 0;
  int mipmapLevels = 1;
  unsigned usage = kUsageShaderRead;
  StorageMode storage = StorageMode::Shared;
};

class Device;

// The runs of texels that are not fully zero, per row of a texture: row y's
// runs are runs[rowBegin[y] .. rowBegin[y + 1]), each a first and last
// texel (short zero gaps may lie inside a run).
struct TexelRuns {
  std::vector<uint32_t> rowBegin;
  std::vector<std::pair<int32_t, int32_t>> runs;
};

class Texture {
 public:
  int Width() const { return w_; }
  int Height() const { return h_; }
  PixelFormat Format() const { return format_; }
  unsigned Usage() const { return usage_; }
  StorageMode Storage() const { return storage_; }
  // Copies rows of `bytesPerRow` bytes into the region of mipmap `level`
  // (only level 0 exists). Out-of-range regions are ignored.
  void ReplaceRegion(const Region& r, int level, const void* bytes, size_t bytesPerRow);
  // Copies several regions of one picture (rows of `bytesPerRow` bytes, the
  // texture's coordinates) as one change: one version step, and the rows
  // they touch scanned once. Out-of-range regions are skipped.
  void ReplaceRegions(const Region* regions, size_t count, const void* picture, size_t bytesPerRow);
  // Takes `bytes` (rows of exactly 4 * Width(), the whole texture) as the
  // new content without copying them; `bytes` gets the old content. False,
  // with nothing changed, for another size.
  bool AdoptBytes(std::vector<uint8_t>& bytes);
  // Copies the region out, rows of `bytesPerRow` bytes.
  void GetBytes(void* out, size_t bytesPerRow, const Region& r) const;
  // The pixels, rows of exactly 4 * Width() bytes (BGRA).
  const uint8_t* Bytes() const { return px_.data(); }
  // Writable pixels; the row extents below are unknown afterwards.
  uint8_t* MutableBytes() {
    extentsValid_ = false;
    ++version_;
    return px_.data();
  }
  // Unique among the textures of this process, never reused.
  uint64_t Id() const { return id_; }
  // Changes whenever the content may have changed (region replaced, filled,
  // writable bytes handed out).
  uint64_t Version() const { return version_.load(std::memory_order_acquire); }
  // For each row, the first and last texel that is not fully zero (first >
  // last: an empty row), kept by ReplaceRegion so that draws can skip
  // transparent parts. Null while unknown.
  const int32_t* RowFirst() const { return extentsValid_ ? rowFirst_.data() : nullptr; }
  const int32_t* RowLast() const { return extentsValid_ ? rowLast_.data() : nullptr; }
  // The non-zero runs of the current content, worked out at the first call
  // after a change (any thread; the content must not change meanwhile). A
  // region replaced while the runs are current rescans only its rows.
  std::shared_ptr<const TexelRuns> NonZeroRuns() const;
  // Clears the whole texture to one BGRA value (helper for hosts and tests).
  void Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a);

 private:
  friend class Device;
  Texture() = default;
  int w_ = 0, h_ = 0;
  PixelFormat format_ = PixelFormat::Invalid;
  unsigned usage_ = 0;
  StorageMode storage_ = StorageMode::Shared;
  std::vector<uint8_t> px_;
  std::vector<int32_t> rowFirst_, rowLast_;
  bool extentsValid_ = false;
  uint64_t id_ = 0;
  std::atomic<uint64_t> version_{0};
  mutable std::mutex runsLock_;
  mutable std::shared_ptr<const TexelRuns> runs_;
  mutable uint64_t runsVersion_ = 0;
  // The content changed in the rows marked (in all of it when `whole`):
  // a new version, its runs and row extents.
  void Changed(const std::vector<char>& dirty, bool whole);
  // Row extents of rows [y0, y1) from the runs.
  void ExtentsFromRuns(const TexelRuns& runs, int y0, int y1);
  // Runs and row extents after the whole content changed (version v).
  void WholeContentNew(uint64_t v);
  std::shared_ptr<TexelRuns> ScanRuns() const;
  // Appends the non-zero runs of row y.
  void ScanRowRuns(int y, std::vector<std::pair<int32_t, int32_t>>& runs) const;
  // `old` with the rows marked in `dirty` scanned afresh.
  std::shared_ptr<TexelRuns> RescanRows(const TexelRuns& old, const std::vector<char>& dirty) const;
};

// Which native implementation a function stands for.
enum class FunctionKind { VsMain, FsColor, FsTex };

class Function {
 public:
  const std::string& Name() const { return name_; }
  FunctionKind Kind() const { return kind_; }
  bool IsVertex() const { return kind_ == FunctionKind::VsMain; }

 private:
  friend class Library;
  std::string name_;
  FunctionKind kind_ = FunctionKind::VsMain;
};

class Library {
 public:
  // The function of that name, or null.
  std::shared_ptr<Function> NewFunction(const std::string& name) const;
  const std::vector<std::string>& FunctionNames() const { return names_; }

 private:
  friend class Device;
  std::vector<std::string> names_;
};

struct ColorAttachmentDescriptor {
  PixelFormat format = PixelFormat::BGRA8Unorm;
  bool blendingEnabled = false;
  BlendOperation rgbOp = BlendOperation::Add;
  BlendOperation alphaOp = BlendOperation::Add;
  BlendFactor srcRgb = BlendFactor::One;
  BlendFactor dstRgb = BlendFactor::Zero;
  BlendFactor srcAlpha = BlendFactor::One;
  BlendFactor dstAlpha = BlendFactor::Zero;
};

struct RenderPipelineDescriptor {
  std::shared_ptr<Function> vertexFunction;
  std::shared_ptr<Function> fragmentFunction;
  ColorAttachmentDescriptor color0;
};

class RenderPipelineState {
 public:
  const RenderPipelineDescriptor& Descriptor() const { return desc_; }

 private:
  friend class Device;
  RenderPipelineDescriptor desc_;
};

struct SamplerDescriptor {
  SamplerFilter minFilter = SamplerFilter::Nearest;
  SamplerFilter magFilter = SamplerFilter::Nearest;
  AddressMode sAddress = AddressMode::ClampToEdge;
  AddressMode tAddress = AddressMode::ClampToEdge;
};

class SamplerState {
 public:
  const SamplerDescriptor& Descriptor() const { return desc_; }

 private:
  friend class Device;
  SamplerDescriptor desc_;
};

class DepthStencilState {};

class RenderCommandEncoder;
class WorkerPool;
class DrawCache;

class Device : public std::enable_shared_from_this<Device> {
 public:
  static std::shared_ptr<Device> Create();
  // With a given number of worker threads besides the caller (0: the
  // caller rasterises alone). Create() picks one from the machine.
  static std::shared_ptr<Device> CreateWithThreads(int helpers);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Null for a bad descriptor (size <= 0, not BGRA8, more than one level).
  std::shared_ptr<Texture> NewTexture(const TextureDescriptor& d);
  // Null, with `error` set, when the text lacks one of the functions.
  std::shared_ptr<Library> NewLibraryWithSource(const std::string& source, std::string* error = nullptr);
  // Null when a function is missing, of the wrong stage or the format is not BGRA8.
  std::shared_ptr<RenderPipelineState> NewRenderPipelineState(const RenderPipelineDescriptor& d);
  std::shared_ptr<SamplerState> NewSamplerState(const SamplerDescriptor& d);
  // Null when the target is not a BGRA8 render target.
  std::shared_ptr<RenderCommandEncoder> NewRenderCommandEncoder(const std::shared_ptr<Texture>& target);

  WorkerPool& Pool();

  // Test hooks: make the next NewTexture / NewRenderPipelineState /
  // NewSamplerState calls fail.
  void FailTexturesForTest(bool on) { failTextures_ = on; }
  void FailPipelinesForTest(bool on) { failPipelines_ = on; }
  void FailSamplersForTest(bool on) { failSamplers_ = on; }
  // Number of textures made by this device so far.
  int TexturesMade() const { return texturesMade_.load(); }

  // Textured quads drawn again unchanged replay their resolved pixels (see
  // DrawCache.h), and quads whose texels line up with pixels blend the
  // texture's own non-zero runs. Off: every draw filters afresh (tests
  // compare the two).
  void SetDrawCache(bool on) { drawCacheOn_ = on; }
  bool DrawCacheOn() const { return drawCacheOn_.load(); }
  DrawCache& Cache() { return *cache_; }
  // Encoders made so far (the cache's clock).
  uint64_t Frames() const { return frames_.load(); }

 private:
  explicit Device(int helpers);
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<DrawCache> cache_;
  std::atomic<bool> drawCacheOn_{true};
  std::atomic<uint64_t> frames_{0};
  // Every renderer on the device makes textures from its own painter thread.
  std::atomic<bool> failTextures_{false};
  std::atomic<bool> failPipelines_{false};
  std::atomic<bool> failSamplers_{false};
  std::atomic<int> texturesMade_{0};
};

class RenderCommandEncoder {
 public:
  Device* GetDevice() const { return device_.get(); }
  const std::shared_ptr<Texture>& Target() const { return target_; }

  void SetCullMode(CullMode m) { cull_ = m; }
  void SetDepthStencilState(const DepthStencilState* s) { (void)s; }
  void SetRenderPipelineState(const std::shared_ptr<RenderPipelineState>& p) { pipe_ = p; }
  // Copies up to 64 bytes of vertex constants for buffer `index`.
  void SetVertexBytes(const void* bytes, size_t length, int index);
  void SetFragmentTexture(const std::shared_ptr<Texture>& t, int index);
  void SetFragmentSamplerState(const std::shared_ptr<SamplerState>& s, int index);
  // Runs the draw into the target at once.
  void DrawPrimitives(PrimitiveType type, int vertexStart, int vertexCount);
  void EndEncoding() { ended_ = true; }
  bool Ended() const { return ended_; }
  // Draw calls that reached the rasteriser (tests and benchmarks).
  int DrawCount() const { return draws_; }
  // Textured draws filtered and kept as resolved runs, and textured draws
  // blended straight from texels that line up with pixels (tests).
  int ResolveCount() const { return resolves_; }
  int StraightCount() const { return straight_; }

 private:
  friend class Device;
  RenderCommandEncoder() = default;
  std::shared_ptr<Device> device_;
  std::shared_ptr<Texture> target_;
  std::shared_ptr<RenderPipelineState> pipe_;
  std::shared_ptr<Texture> fragTex_;
  std::shared_ptr<SamplerState> fragSampler_;
  CullMode cull_ = CullMode::None;
  alignas(16) uint8_t vertexBytes_[64] = {};
  size_t vertexLen_ = 0;
  bool ended_ = false;
  int draws_ = 0;
  int resolves_ = 0;
  int straight_ = 0;
  uint64_t frame_ = 0;  // the device's encoder count when this one was made
};

}  // namespace mtl
