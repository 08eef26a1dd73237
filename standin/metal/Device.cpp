/*
 * Keeps a texture's pixels together with two indexes of what is not fully zero, the runs and the
 * row extents, and makes the objects a draw needs. An upload copies its rows, then raises the
 * version and refreshes both indexes, rescanning just the touched rows when the stored runs
 * describe the version right before. Fill and MutableBytes only raise the version and mark the
 * extents unknown, so the runs are rebuilt when next asked for. The runs and their version are
 * guarded by runsLock_; the pixels and extents are not. Opening an encoder advances the device's
 * frame count and ages the draw cache by it.
 */
#include <algorithm>
#include <cstring>
#include <regex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "standin/metal/DrawCache.h"
#include "standin/metal/Metal.h"
#include "standin/metal/WorkerPool.h"

namespace mtl {

// ---- Texture ---------------------------------------------------------------

namespace {

// Four texels at p: all zero / none zero.
inline bool ZeroTexels4(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Each zero texel sets four mask bits, so four of them give 0xFFFF; with only texel 2 non-zero
  // the mask is 0xF0FF.
  return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF;
#else
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return (a | b) == 0;
#endif
}

// Not the opposite of ZeroTexels4: for a mixed group both return false, and ScanRowRuns then goes
// texel by texel.
inline bool NoZeroTexel4(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0;
#else
  for (int i = 0; i < 4; ++i) {
    uint32_t t;
    std::memcpy(&t, p + i * 4, 4);
    if (t == 0) return false;
  }
  return true;
#endif
}

}  // namespace

void Texture::ReplaceRegion(const Region& r, int level, const void* bytes, size_t bytesPerRow) {
  if (level != 0 || !bytes || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > w_ ||
      r.y + r.h > h_ || bytesPerRow < static_cast<size_t>(r.w) * 4)
    return;
  const auto* src = static_cast<const uint8_t*>(bytes);
  const size_t rowBytes = static_cast<size_t>(r.w) * 4;
  for (int y = 0; y < r.h; ++y) {
    // Source rows count from the region's own corner, whereas ReplaceRegions indexes its picture
    // by texture coordinates.
    std::memcpy(px_.data() + (static_cast<size_t>(r.y + y) * w_ + r.x) * 4, src + bytesPerRow * y, rowBytes);
  }
  std::vector<char> dirty(static_cast<size_t>(h_), 0);
  std::fill(dirty.begin() + r.y, dirty.begin() + r.y + r.h, 1);
  Changed(dirty, r.x == 0 && r.y == 0 && r.w == w_ && r.h == h_);
}

void Texture::ReplaceRegions(const Region* regions, size_t count, const void* picture, size_t bytesPerRow) {
  const auto* src = static_cast<const uint8_t*>(picture);
  std::vector<char> dirty;
  bool whole = false;
  for (size_t i = 0; i < count; ++i) {
    const Region& r = regions[i];
    // The stride must reach the region's right edge in the picture, not just its width: x = 10, w
    // = 5 needs at least 60 bytes a row.
    if (!src || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > w_ || r.y + r.h > h_ ||
        bytesPerRow < static_cast<size_t>(r.x + r.w) * 4)
      continue;
    const size_t rowBytes = static_cast<size_t>(r.w) * 4;
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(px_.data() + (static_cast<size_t>(y) * w_ + r.x) * 4,
                  src + bytesPerRow * static_cast<size_t>(y) + static_cast<size_t>(r.x) * 4, rowBytes);
    // Allocated at the first region accepted, so an empty vector after the loop means nothing was
    // copied and the version stays as it is.
    if (dirty.empty()) dirty.assign(static_cast<size_t>(h_), 0);
    std::fill(dirty.begin() + r.y, dirty.begin() + r.y + r.h, 1);
    // Set only when a single region covers everything. Two halves leave it false and go through
    // the row rescan, with the same result.
    whole = whole || (r.x == 0 && r.y == 0 && r.w == w_ && r.h == h_);
  }
  if (!dirty.empty()) Changed(dirty, whole);
}

void Texture::Changed(const std::vector<char>& dirty, bool whole) {
  // fetch_add returns the old value, so v is the version the new content gets.
  const uint64_t v = version_.fetch_add(1, std::memory_order_acq_rel) + 1;
  if (whole) {
    WholeContentNew(v);
    return;
  }
  // Runs that were current before this change stay current: only the
  // replaced rows are scanned again, once however many regions they hold
  // (a layer whose changed parts are small is not scanned whole), and
  // their extents follow from their runs.
  std::shared_ptr<TexelRuns> runs;
  {
    std::lock_guard<std::mutex> g(runsLock_);
    // Unmarked rows can be reused only if the runs describe the content right before this change.
    // With runs of version 4, a Fill making 5 and this upload making 6, 4 is not 5: rows outside
    // `dirty` may differ too, and the whole texture is scanned.
    if (runs_ && runsVersion_ == v - 1) runs = RescanRows(*runs_, dirty);
  }
  if (!runs) {
    WholeContentNew(v);
    return;
  }
  // The runs can be current while the extents are not, as after MutableBytes followed by
  // NonZeroRuns; then every row's extents are derived again, not just the dirty ones.
  for (int y = 0; y < h_; ++y)
    if (dirty[static_cast<size_t>(y)] || !extentsValid_) ExtentsFromRuns(*runs, y, y + 1);
  extentsValid_ = true;
  std::lock_guard<std::mutex> g(runsLock_);
  runs_ = std::move(runs);
  runsVersion_ = v;
}

void Texture::ExtentsFromRuns(const TexelRuns& runs, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    // A row's runs ascend, so the first one's start and the last one's end bound it. An empty row
    // gets w_ and -1, which keeps first > last.
    const uint32_t a = runs.rowBegin[y], b = runs.rowBegin[y + 1];
    rowFirst_[y] = a < b ? runs.runs[a].first : w_;
    rowLast_[y] = a < b ? runs.runs[b - 1].second : -1;
  }
}

bool Texture::AdoptBytes(std::vector<uint8_t>& bytes) {
  if (bytes.size() != px_.size()) return false;
  // A pointer taken earlier from Bytes() follows the old buffer into the caller's vector, so it
  // must be fetched again after this call.
  px_.swap(bytes);
  WholeContentNew(version_.fetch_add(1, std::memory_order_acq_rel) + 1);
  return true;
}

void Texture::WholeContentNew(uint64_t v) {
  // One scan gives both the non-zero runs and the row extents.
  auto runs = ScanRuns();
  // Has to come before the move below, which leaves `runs` null.
  ExtentsFromRuns(*runs, 0, h_);
  extentsValid_ = true;
  std::lock_guard<std::mutex> g(runsLock_);
  runs_ = std::move(runs);
  runsVersion_ = v;
}

// Builds a new object and leaves `old` untouched, since callers of NonZeroRuns may still be
// reading it. Clean stretches are copied and dirty ones scanned in turn, so that rowBegin gets one
// entry per row in order.
std::shared_ptr<TexelRuns> Texture::RescanRows(const TexelRuns& old, const std::vector<char>& dirty) const {
  auto r = std::make_shared<TexelRuns>();
  r->rowBegin.reserve(static_cast<size_t>(h_) + 1);
  r->runs.reserve(old.runs.size() + 16);
  auto copyRows = [&](int a, int b) {
    if (a >= b) return;
    const uint32_t from = old.rowBegin[a], to = old.rowBegin[b];
    const uint32_t shift = static_cast<uint32_t>(r->runs.size());
    // Rebases the old index onto the new list: a stretch that began at run 10 and now begins at
    // run 7 turns index 12 into 9.
    for (int y = a; y < b; ++y) r->rowBegin.push_back(old.rowBegin[y] - from + shift);
    r->runs.insert(r->runs.end(), old.runs.begin() + from, old.runs.begin() + to);
  };
  int y = 0;
  while (y < h_) {
    int e = y;
    while (e < h_ && !dirty[static_cast<size_t>(e)]) ++e;
    copyRows(y, e);  // unchanged rows keep their runs
    for (y = e; y < h_ && dirty[static_cast<size_t>(y)]; ++y) {
      r->rowBegin.push_back(static_cast<uint32_t>(r->runs.size()));
      ScanRowRuns(y, r->runs);
    }
  }
  // The closing index gives the last row its end; readers use rowBegin[y + 1] for every row.
  r->rowBegin.push_back(static_cast<uint32_t>(r->runs.size()));
  return r;
}

std::shared_ptr<TexelRuns> Texture::ScanRuns() const {
  auto r = std::make_shared<TexelRuns>();
  r->rowBegin.reserve(static_cast<size_t>(h_) + 1);
  for (int y = 0; y < h_; ++y) {
    r->rowBegin.push_back(static_cast<uint32_t>(r->runs.size()));
    ScanRowRuns(y, r->runs);
  }
  r->rowBegin.push_back(static_cast<uint32_t>(r->runs.size()));
  return r;
}

void Texture::ScanRowRuns(int y, std::vector<std::pair<int32_t, int32_t>>& runs) const {
  constexpr int kGap = 4;  // zero gaps shorter than this stay inside a run
  const uint8_t* row = px_.data() + static_cast<size_t>(y) * w_ * 4;
  auto at = [&](int x) {
    // Copied rather than read through a cast pointer, because the pixels are stored as bytes.
    uint32_t p;
    std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
    return p;
  };
  int x = 0;
  while (x < w_) {
    // Skip zero texels four at a time.
    while (x + 4 <= w_ && ZeroTexels4(row + static_cast<size_t>(x) * 4)) x += 4;
    while (x < w_ && at(x) == 0) ++x;
    if (x >= w_) break;
    const int first = x;
    int last = x;
    // Texel last + 4 is still looked at, so three zeros are bridged and four end the run. Non-zero
    // texels at 0, 4 and 9 give the runs (0, 4) and (9, 9).
    while (x < w_ && x - last <= kGap) {
      // Inside a run: four non-zero texels at a time.
      if (x + 4 <= w_ && NoZeroTexel4(row + static_cast<size_t>(x) * 4)) {
        x += 4;
        last = x - 1;
        continue;
      }
      if (at(x) != 0) last = x;
      ++x;
    }
    runs.emplace_back(first, last);
    // Resumes right after the last non-zero texel. As last is at least first, every pass moves
    // forward.
    x = last + 1;
  }
}

std::shared_ptr<const TexelRuns> Texture::NonZeroRuns() const {
  const uint64_t v = Version();
  // Held through the scan, so threads asking at the same time wait for one result instead of each
  // scanning.
  std::lock_guard<std::mutex> g(runsLock_);
  if (runs_ && runsVersion_ == v) return runs_;
  // Refreshes the runs only; this const method leaves the row extents unknown if they were.
  runs_ = ScanRuns();
  runsVersion_ = v;
  return runs_;
}

void Texture::GetBytes(void* out, size_t bytesPerRow, const Region& r) const {
  if (!out || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > w_ || r.y + r.h > h_ ||
      bytesPerRow < static_cast<size_t>(r.w) * 4)
    return;
  auto* dst = static_cast<uint8_t*>(out);
  const size_t rowBytes = static_cast<size_t>(r.w) * 4;
  for (int y = 0; y < r.h; ++y) {
    std::memcpy(dst + bytesPerRow * y, px_.data() + (static_cast<size_t>(r.y + y) * w_ + r.x) * 4, rowBytes);
  }
}

void Texture::Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  // The runs need no flag of their own: the version step below makes runsVersion_ stale.
  extentsValid_ = false;
  version_.fetch_add(1, std::memory_order_acq_rel);
  for (size_t i = 0; i + 3 < px_.size(); i += 4) {
    px_[i] = b;
    px_[i + 1] = g;
    px_[i + 2] = r;
    px_[i + 3] = a;
  }
}

// ---- Library ---------------------------------------------------------------

std::shared_ptr<Function> Library::NewFunction(const std::string& name) const {
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) return nullptr;
  auto f = std::make_shared<Function>();
  f->name_ = name;
  // names_ holds only the three names NewLibraryWithSource accepts, so the last branch can only
  // mean fs_tex.
  if (name == "vs_main")
    f->kind_ = FunctionKind::VsMain;
  else if (name == "fs_color")
    f->kind_ = FunctionKind::FsColor;
  else
    f->kind_ = FunctionKind::FsTex;
  return f;
}

namespace {

// Removes // and /* */ comments so that a commented-out function does not count.
std::string StripComments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      // An unclosed block comment swallows the rest of the text.
      i = (e == std::string::npos) ? s.size() : e + 2;
      out += ' ';
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Parentheses are barred between stage and name as well, so a match cannot run through another
// function's parameter list. Both strings enter the pattern unescaped and must be plain
// identifiers.
bool Declares(const std::string& text, const char* stage, const char* name) {
  // "<stage> <return type> <name>(" with anything but ; { } between.
  std::regex rx(std::string("\\b") + stage + "\\b[^;{}()]*\\b" + name + "\\s*\\(");
  return std::regex_search(text, rx);
}

}  // namespace

// ---- Device ----------------------------------------------------------------

Device::Device(int helpers)
    : pool_(std::make_unique<WorkerPool>(std::max(helpers, 0))), cache_(std::make_unique<DrawCache>()) {}

// Defined here because Metal.h only forward-declares WorkerPool and DrawCache, and unique_ptr
// needs the complete types to delete them.
Device::~Device() = default;

std::shared_ptr<Device> Device::Create() {
  // A few helpers: the draws that still need them are rare and short, and
  // every helper woken costs the host a core's time slice.
  const unsigned hc = std::thread::hardware_concurrency();
  // Eight hardware threads give 3 helpers, two give 1; one, or 0 for an unknown count, gives none.
  return CreateWithThreads(hc > 1 ? static_cast<int>(std::min(hc - 1, 3u)) : 0);
}

std::shared_ptr<Device> Device::CreateWithThreads(int helpers) {
  // The constructor is private, so make_shared cannot be used. Shared ownership is required, as
  // encoders call shared_from_this.
  return std::shared_ptr<Device>(new Device(helpers));
}

WorkerPool& Device::Pool() { return *pool_; }

std::shared_ptr<Texture> Device::NewTexture(const TextureDescriptor& d) {
  if (failTextures_ || d.format != PixelFormat::BGRA8Unorm || d.width <= 0 || d.height <= 0 ||
      d.mipmapLevels != 1 || d.width > 16384 || d.height > 16384)
    return nullptr;
  std::shared_ptr<Texture> t(new Texture());
  t->w_ = d.width;
  t->h_ = d.height;
  t->format_ = d.format;
  t->usage_ = d.usage;
  t->storage_ = d.storage;
  // Widened before multiplying: 16384 * 16384 * 4 is 4294967296, too large for a 32-bit int.
  t->px_.assign(static_cast<size_t>(d.width) * d.height * 4, 0);
  // A new texture is all zero: every row empty.
  t->rowFirst_.assign(static_cast<size_t>(d.height), d.width);
  t->rowLast_.assign(static_cast<size_t>(d.height), -1);
  t->extentsValid_ = true;
  // No runs at all, current for version 0: a first partial upload scans its rows only.
  auto runs = std::make_shared<TexelRuns>();
  runs->rowBegin.assign(static_cast<size_t>(d.height) + 1, 0);
  t->runs_ = std::move(runs);
  t->runsVersion_ = 0;
  // One counter for all devices, so ids never collide between them. They start at 1, and relaxed
  // order is enough because only uniqueness matters.
  static std::atomic<uint64_t> nextId{0};
  t->id_ = nextId.fetch_add(1, std::memory_order_relaxed) + 1;
  ++texturesMade_;
  return t;
}

// Compiles nothing: the text only has to declare the three functions outside comments. The first
// one not found is named in `error`.
std::shared_ptr<Library> Device::NewLibraryWithSource(const std::string& source, std::string* error) {
  const std::string text = StripComments(source);
  struct Want {
    const char* stage;
    const char* name;
  } const wants[] = {{"vertex", "vs_main"}, {"fragment", "fs_color"}, {"fragment", "fs_tex"}};
  auto lib = std::shared_ptr<Library>(new Library());
  for (const auto& w : wants) {
    if (!Declares(text, w.stage, w.name)) {
      if (error) *error = std::string("missing ") + w.stage + " function " + w.name;
      return nullptr;
    }
    lib->names_.push_back(w.name);
  }
  if (error) error->clear();
  return lib;
}

std::shared_ptr<RenderPipelineState> Device::NewRenderPipelineState(const RenderPipelineDescriptor& d) {
  if (failPipelines_ || !d.vertexFunction || !d.fragmentFunction || !d.vertexFunction->IsVertex() ||
      d.fragmentFunction->IsVertex() || d.color0.format != PixelFormat::BGRA8Unorm)
    return nullptr;
  std::shared_ptr<RenderPipelineState> p(new RenderPipelineState());
  p->desc_ = d;
  return p;
}

std::shared_ptr<SamplerState> Device::NewSamplerState(const SamplerDescriptor& d) {
  if (failSamplers_) return nullptr;
  std::shared_ptr<SamplerState> s(new SamplerState());
  s->desc_ = d;
  return s;
}

std::shared_ptr<RenderCommandEncoder> Device::NewRenderCommandEncoder(const std::shared_ptr<Texture>& target) {
  if (!target || target->Format() != PixelFormat::BGRA8Unorm || !(target->Usage() & kUsageRenderTarget))
    return nullptr;
  std::shared_ptr<RenderCommandEncoder> e(new RenderCommandEncoder());
  // The encoder keeps its device, and with it the pool and cache, alive.
  e->device_ = shared_from_this();
  e->target_ = target;
  e->frame_ = frames_.fetch_add(1, std::memory_order_relaxed) + 1;
  // Entries age only when an encoder opens, not while draws run.
  cache_->Age(e->frame_);
  return e;
}

// ---- Encoder state ---------------------------------------------------------

void RenderCommandEncoder::SetVertexBytes(const void* bytes, size_t length, int index) {
  if (index != 0 || !bytes) return;
  // Bytes beyond the 64 are cut off. A shorter call leaves older bytes behind its end, and
  // vertexLen_ tells how many belong to the latest call.
  vertexLen_ = std::min(length, sizeof(vertexBytes_));
  std::memcpy(vertexBytes_, bytes, vertexLen_);
}

void RenderCommandEncoder::SetFragmentTexture(const std::shared_ptr<Texture>& t, int index) {
  if (index == 0) fragTex_ = t;
}

void RenderCommandEncoder::SetFragmentSamplerState(const std::shared_ptr<SamplerState>& s, int index) {
  if (index == 0) fragSampler_ = s;
}

}  // namespace mtl
