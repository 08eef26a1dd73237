/*
 * Stores resolved draws by key, with a running byte total and a stock of pixel buffers recycled
 * from dropped draws, all under one lock. A hit renews an entry's frame; inserting, aging and the
 * byte budget remove entries, subtracting their size before Drop, which may take the buffers that
 * size is counted from. TakePixels hands recycled buffers to later resolves. The private helpers
 * take no lock themselves and rely on the caller holding it.
 */
#include "standin/metal/DrawCache.h"

#include <algorithm>

namespace mtl {

size_t DrawKeyHash::operator()(const DrawKey& k) const {
  // FNV-1a over the key's bytes.
  const auto* p = reinterpret_cast<const unsigned char*>(&k);
  uint64_t h = 1469598103934665603ull;
  // Covers the same bytes that operator== compares, so equal keys hash alike.
  for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return static_cast<size_t>(h);
}

std::shared_ptr<const ResolvedDraw> DrawCache::Find(const DrawKey& key, uint64_t frame) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  // An encoder with an older frame number must not make the entry look older.
  it->second.lastFrame = std::max(it->second.lastFrame, frame);
  return it->second.draw;
}

void DrawCache::Insert(const DrawKey& key, std::shared_ptr<const ResolvedDraw> draw, uint64_t frame) {
  // A draw above the whole budget would push out everything else and still not fit.
  if (!draw || draw->Bytes() > kMaxBytes) return;
  std::lock_guard<std::mutex> g(lock_);
  // Draws of an older content of the same texture can never be asked for again.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->first.tex == key.tex && it->first.version != key.version) {
      bytes_ -= it->second.draw->Bytes();
      Drop(std::move(it->second.draw));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  auto [it, added] = entries_.try_emplace(key);
  // The key may already be present, for instance when two encoders both missed it and resolved it;
  // the later draw replaces the earlier.
  if (!added) {
    bytes_ -= it->second.draw->Bytes();
    Drop(std::move(it->second.draw));
  }
  it->second.draw = std::move(draw);
  it->second.lastFrame = frame;
  bytes_ += it->second.draw->Bytes();
  EvictOver(kMaxBytes);
}

void DrawCache::Age(uint64_t frame) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry last drawn at frame 1 survives frame 9 (1 + 8 is not below 9) and goes at frame 10.
    if (it->second.lastFrame + kKeepFrames < frame) {
      bytes_ -= it->second.draw->Bytes();
      Drop(std::move(it->second.draw));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void DrawCache::EvictOver(size_t budget) {
  while (bytes_ > budget && !entries_.empty()) {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.lastFrame < oldest->second.lastFrame) oldest = it;
    bytes_ -= oldest->second.draw->Bytes();
    Drop(std::move(oldest->second.draw));
    entries_.erase(oldest);
  }
}

void DrawCache::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  entries_.clear();
  bytes_ = 0;
  spares_.clear();
  spareBytes_ = 0;
}

void DrawCache::Drop(std::shared_ptr<const ResolvedDraw>&& draw) {
  // A count of 1 cannot grow here: with the lock held, Find hands out no new holder.
  if (!draw || draw.use_count() != 1) return;  // still blending somewhere: freed by its last holder
  // The only holder: its buffers may be taken.
  auto owned = std::const_pointer_cast<ResolvedDraw>(std::move(draw));
  for (ResolvedBand& b : owned->bands) Spare(std::move(b.px));
}

void DrawCache::Spare(PixelVec&& px) {
  // Counted by capacity, which is what the memory costs; TakePixels subtracts the same figure.
  const size_t bytes = px.capacity() * 4;
  if (bytes < 64 * 1024 || bytes > kSpareBytes) return;
  spares_.push_back(std::move(px));
  spareBytes_ += bytes;
  // Over the bound: the smallest go first.
  while (spareBytes_ > kSpareBytes) {
    auto smallest = std::min_element(spares_.begin(), spares_.end(),
                                     [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    spareBytes_ -= smallest->capacity() * 4;
    spares_.erase(smallest);
  }
}

// Best fit: with capacities 100, 300 and 500, a request for 200 takes 300. The buffer keeps its
// old size and contents, so the caller must resize and overwrite it.
PixelVec DrawCache::TakePixels(size_t pixels) {
  std::lock_guard<std::mutex> g(lock_);
  auto best = spares_.end();
  for (auto it = spares_.begin(); it != spares_.end(); ++it)
    if (it->capacity() >= pixels && (best == spares_.end() || it->capacity() < best->capacity())) best = it;
  if (best == spares_.end()) return {};
  PixelVec px = std::move(*best);
  spares_.erase(best);
  spareBytes_ -= px.capacity() * 4;
  return px;
}

void DrawCache::GivePixels(PixelVec&& px) {
  std::lock_guard<std::mutex> g(lock_);
  Spare(std::move(px));
}

uint64_t DrawCache::Hits() const {
  std::lock_guard<std::mutex> g(lock_);
  return hits_;
}

uint64_t DrawCache::Misses() const {
  std::lock_guard<std::mutex> g(lock_);
  return misses_;
}

size_t DrawCache::Bytes() const {
  std::lock_guard<std::mutex> g(lock_);
  return bytes_;
}

}  // namespace mtl
