// Textured quads resolved once into the target's pixel grid: for every
// covered row, the runs of pixels whose filtered, alpha-scaled colour is not
// fully transparent. While neither the texture nor the quad changes, a draw
// only blends these runs (the filtering is not repeated); the blended result
// is the same, bit for bit, as drawing the quad afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mtl {

// An allocator whose resize leaves new pixels unset: a resolve writes every
// pixel it keeps, and a buffer taken again is not cleared first.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

using PixelVec = std::vector<uint32_t, UnsetAllocator<uint32_t>>;

struct ResolvedRun {
  int32_t x = 0;        // first target column
  int32_t n = 0;        // pixels
  uint32_t at = 0;      // index of its first pixel in ResolvedDraw::px
  bool opaque = false;  // every pixel of alpha 255: a plain copy
};

// The runs of a band of consecutive rows, their pixels one after another.
struct ResolvedBand {
  int y0 = 0, rows = 0;            // target rows [y0, y0 + rows)
  std::vector<uint32_t> rowBegin;  // rows + 1 indices into runs
  std::vector<ResolvedRun> runs;
  PixelVec px;  // premultiplied BGRA8
};

struct ResolvedDraw {
  std::vector<ResolvedBand> bands;  // in row order
  size_t pixels = 0;                // in all runs

  size_t Bytes() const {
    size_t n = 0;
    for (const ResolvedBand& b : bands)
      n += b.px.capacity() * 4 + b.runs.capacity() * sizeof(ResolvedRun) + b.rowBegin.capacity() * 4;
    return n;
  }
};

// What makes two draws the same: the texture and its content version, the
// vertex constants, the target's size and the cull mode.
struct DrawKey {
  uint64_t tex = 0;
  uint64_t version = 0;
  uint32_t uniforms[8] = {};
  int32_t w = 0, h = 0, cull = 0;
  int32_t unused = 0;  // keeps the key free of padding bytes

  bool operator==(const DrawKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct DrawKeyHash {
  size_t operator()(const DrawKey& k) const;
};

// The resolved draws of one device, shared by its encoders. An entry lives
// while encoders keep drawing it; one not drawn during the last `kKeepFrames`
// encoders, or of a texture whose content has changed since, is dropped, and
// the oldest go first beyond a byte budget.
class DrawCache {
 public:
  static constexpr uint64_t kKeepFrames = 8;
  static constexpr size_t kMaxBytes = 160u * 1024 * 1024;

  std::shared_ptr<const ResolvedDraw> Find(const DrawKey& key, uint64_t frame);
  void Insert(const DrawKey& key, std::shared_ptr<const ResolvedDraw> draw, uint64_t frame);
  // Drops what the encoder of `frame` can no longer be expected to draw.
  void Age(uint64_t frame);
  void Clear();

  uint64_t Hits() const;
  uint64_t Misses() const;
  size_t Bytes() const;

  // Pixel buffers of dropped draws, handed to the next resolves: a card
  // resolved again and again (a moving or repainted card) fills warm
  // memory instead of fresh pages. The smallest kept buffer that holds
  // `pixels`, or an empty one.
  PixelVec TakePixels(size_t pixels);
  void GivePixels(PixelVec&& px);
  static constexpr size_t kSpareBytes = 32u * 1024 * 1024;

 private:
  struct Entry {
    std::shared_ptr<const ResolvedDraw> draw;
    uint64_t lastFrame = 0;
  };
  void EvictOver(size_t budget);
  // Drops an entry; its pixel buffers join the spares when nothing else holds the draw.
  void Drop(std::shared_ptr<const ResolvedDraw>&& draw);
  void Spare(PixelVec&& px);  // lock_ held

  mutable std::mutex lock_;
  std::unordered_map<DrawKey, Entry, DrawKeyHash> entries_;
  size_t bytes_ = 0;
  uint64_t hits_ = 0, misses_ = 0;
  std::vector<PixelVec> spares_;
  size_t spareBytes_ = 0;
};

}  // namespace mtl
