// The rasteriser behind RenderCommandEncoder::DrawPrimitives: the three
// shader functions run natively, triangles are covered at pixel centres and
// every covered pixel is blended into the BGRA8 target.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "standin/metal/BlendSpan.h"
#include "standin/metal/DrawCache.h"
#include "standin/metal/Metal.h"
#include "standin/metal/PixelOps.h"
#include "standin/metal/WorkerPool.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace mtl {
namespace {

// vs_main output: window position, uv and colour.
struct VOut {
  double x, y;
  float u, v;
  float c[4];  // r, g, b, a
};

// The uniform block the vertex function reads: rect (l, t, r, b in NDC) and color.
struct Uniforms {
  float rect[4];
  float color[4];
};

VOut RunVsMain(int vid, const Uniforms& un, int tw, int th) {
  VOut o;
  o.u = static_cast<float>(vid & 1);
  o.v = static_cast<float>((vid >> 1) & 1);
  const double nx = un.rect[0] + (static_cast<double>(un.rect[2]) - un.rect[0]) * o.u;
  const double ny = un.rect[1] + (static_cast<double>(un.rect[3]) - un.rect[1]) * o.v;
  // Viewport transform: NDC (-1..1, y up) to target pixels (y down).
  o.x = (nx + 1.0) * 0.5 * tw;
  o.y = (1.0 - ny) * 0.5 * th;
  for (int i = 0; i < 4; ++i) o.c[i] = un.color[i];
  return o;
}

// One linear edge function E(x, y) = a x + b y + c, inside when positive;
// `owns` says whether points exactly on the edge belong to this triangle.
struct Edge {
  double a, b, c;
  bool owns;
  bool Inside(double px, double py) const {
    const double e = a * px + b * py + c;
    return e > 0 || (e == 0 && owns);
  }
};

Edge MakeEdge(double ax, double ay, double bx, double by) {
  Edge e;
  e.a = ay - by;
  e.b = bx - ax;
  e.c = (by - ay) * ax - (bx - ax) * ay;
  // The same edge walked the other way (the neighbouring triangle) has both
  // coefficients negated, so exactly one of the two owns its points.
  e.owns = e.a > 0 || (e.a == 0 && e.b < 0);
  return e;
}

// Attribute plane: value(px, py) = dx px + dy py + base.
struct Plane {
  double dx = 0, dy = 0, base = 0;
};

struct Tri {
  Edge e[3];
  double minY, maxY, minX, maxX;
  Plane u, v, c[4];
};

bool SetupTri(VOut a, VOut b, VOut c, Tri* t) {
  double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (!(std::fabs(area) > 0) || !std::isfinite(area)) return false;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  t->e[0] = MakeEdge(a.x, a.y, b.x, b.y);  // opposite c
  t->e[1] = MakeEdge(b.x, b.y, c.x, c.y);  // opposite a
  t->e[2] = MakeEdge(c.x, c.y, a.x, a.y);  // opposite b
  t->minY = std::min({a.y, b.y, c.y});
  t->maxY = std::max({a.y, b.y, c.y});
  t->minX = std::min({a.x, b.x, c.x});
  t->maxX = std::max({a.x, b.x, c.x});
  // Barycentric weights: wa = E_bc / area, wb = E_ca / area, wc = E_ab / area.
  auto plane = [&](double va, double vb, double vc) {
    Plane p;
    p.dx = (t->e[1].a * va + t->e[2].a * vb + t->e[0].a * vc) / area;
    p.dy = (t->e[1].b * va + t->e[2].b * vb + t->e[0].b * vc) / area;
    p.base = (t->e[1].c * va + t->e[2].c * vb + t->e[0].c * vc) / area;
    return p;
  };
  t->u = plane(a.u, b.u, c.u);
  t->v = plane(a.v, b.v, c.v);
  for (int i = 0; i < 4; ++i) t->c[i] = plane(a.c[i], b.c[i], c.c[i]);
  return true;
}

// Covered pixel columns [lo, hi) of row `py` (pixel centre), within [0, w).
void RowSpan(const Tri& t, double py, int w, int* lo, int* hi) {
  double left = 0, right = w;  // in pixel index space, as real bounds
  for (const Edge& e : t.e) {
    const double k = e.b * py + e.c;
    if (e.a > 0) {
      left = std::max(left, -k / e.a - 0.5);
    } else if (e.a < 0) {
      right = std::min(right, -k / e.a - 0.5 + 1.0);
    } else if (k < 0 || (k == 0 && !e.owns)) {
      *lo = *hi = 0;
      return;
    }
  }
  if (!(left < right + 2)) {
    *lo = *hi = 0;
    return;
  }
  // Widen by one pixel each way, then settle the ends exactly.
  int l = std::max(0, static_cast<int>(std::floor(left)) - 1);
  int r = std::min(w, static_cast<int>(std::ceil(right)) + 1);
  auto inside = [&](int i) {
    const double px = i + 0.5;
    return t.e[0].Inside(px, py) && t.e[1].Inside(px, py) && t.e[2].Inside(px, py);
  };
  while (l < r && !inside(l)) ++l;
  while (r > l && !inside(r - 1)) --r;
  *lo = l;
  *hi = r;
}

float Factor(BlendFactor f, float srcA) {
  switch (f) {
    case BlendFactor::Zero: return 0.f;
    case BlendFactor::One: return 1.f;
    case BlendFactor::SourceAlpha: return srcA;
    case BlendFactor::OneMinusSourceAlpha: return 1.f - srcA;
  }
  return 0.f;
}

inline uint8_t ToUnorm(float x) {
  x = x < 0.f ? 0.f : (x > 1.f ? 1.f : x);
  return static_cast<uint8_t>(x * 255.f + 0.5f);
}

constexpr float kInv255 = 1.0f / 255.0f;

struct DrawJob {
  const Tri* tris = nullptr;
  int triCount = 0;
  uint8_t* dst = nullptr;
  int dw = 0, dh = 0;
  bool textured = false;
  const uint8_t* tex = nullptr;
  int tw = 0, th = 0;
  bool linear = true;
  bool clampS = true, clampT = true;
  int blendMode = 0;  // 0 none, 1 premultiplied source-over, 2 any other
  ColorAttachmentDescriptor blend;
  // Fast path: premultiplied source-over with a constant colour and, for
  // textures, linear clamped sampling of an axis-aligned quad. Integer
  // arithmetic; the column table holds x0, x1 and the 0..256 weight of x1.
  bool fast = false;
  uint32_t flat = 0;       // fs_color: the colour as packed BGRA8
  uint32_t alpha256 = 256; // fs_tex: the colour's alpha as 0..256, applied to each sample
  uint32_t blend256 = 256; // the same, applied when resolved runs are blended
  DrawCache* cache = nullptr;  // spare pixel buffers for resolving
  const int32_t* colX0 = nullptr;
  const int32_t* colX1 = nullptr;
  const uint16_t* colF = nullptr;
  bool colWhole = false;   // every column weight is 0: texels line up with pixels
  // Per texel column t: the first target column whose right texel is t or
  // later, and the first whose left texel is past t (columns read texels in
  // increasing order; only when the texel runs narrow a resolve).
  const int32_t* texFirstCol = nullptr;
  const int32_t* texEndCol = nullptr;
  const int32_t* rowFirst = nullptr;  // non-zero texel range per texture row, if known
  const int32_t* rowLast = nullptr;
};

inline int Wrap(int i, int n, bool clamp) {
  if (clamp) return i < 0 ? 0 : (i >= n ? n - 1 : i);
  i %= n;
  return i < 0 ? i + n : i;
}

// Texture sample: out = r, g, b, a as 0..1.
inline void Sample(const DrawJob& j, float u, float v, float out[4]) {
  if (j.linear) {
    const float tx = u * j.tw - 0.5f, ty = v * j.th - 0.5f;
    const float fx0 = std::floor(tx), fy0 = std::floor(ty);
    const float fx = tx - fx0, fy = ty - fy0;
    const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
    const int xa = Wrap(x0, j.tw, j.clampS), xb = Wrap(x0 + 1, j.tw, j.clampS);
    const int ya = Wrap(y0, j.th, j.clampT), yb = Wrap(y0 + 1, j.th, j.clampT);
    const uint8_t* p00 = j.tex + (static_cast<size_t>(ya) * j.tw + xa) * 4;
    const uint8_t* p10 = j.tex + (static_cast<size_t>(ya) * j.tw + xb) * 4;
    const uint8_t* p01 = j.tex + (static_cast<size_t>(yb) * j.tw + xa) * 4;
    const uint8_t* p11 = j.tex + (static_cast<size_t>(yb) * j.tw + xb) * 4;
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    // BGRA in memory.
    out[0] = (p00[2] * w00 + p10[2] * w10 + p01[2] * w01 + p11[2] * w11) * kInv255;
    out[1] = (p00[1] * w00 + p10[1] * w10 + p01[1] * w01 + p11[1] * w11) * kInv255;
    out[2] = (p00[0] * w00 + p10[0] * w10 + p01[0] * w01 + p11[0] * w11) * kInv255;
    out[3] = (p00[3] * w00 + p10[3] * w10 + p01[3] * w01 + p11[3] * w11) * kInv255;
  } else {
    const int x = Wrap(static_cast<int>(std::floor(u * j.tw)), j.tw, j.clampS);
    const int y = Wrap(static_cast<int>(std::floor(v * j.th)), j.th, j.clampT);
    const uint8_t* p = j.tex + (static_cast<size_t>(y) * j.tw + x) * 4;
    out[0] = p[2] * kInv255;
    out[1] = p[1] * kInv255;
    out[2] = p[0] * kInv255;
    out[3] = p[3] * kInv255;
  }
}

#if defined(__SSE2__)
// Four pixels at once: s times a256 / 256 (when below 256), then
// premultiplied source-over onto d, the steps of Scale256 and Over.
inline __m128i Over4(__m128i s, __m128i d, uint32_t a256) {
  if (a256 < 256) {
    const __m128i mask = _mm_set1_epi32(0x00FF00FF);
    const __m128i k = _mm_set1_epi16(static_cast<short>(a256));
    const __m128i h = _mm_set1_epi16(128);
    const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, mask), k), h), 8);
    const __m128i ag =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(s, 8), mask), k), h), 8);
    s = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
  }
  return mtl::Over4(s, d);
}
#endif

// The two texture rows pixel row `py` reads (v depends on y only) and the
// 0..256 weight of the second.
struct TexRows {
  uint32_t fy = 0;
  int ya = 0, yb = 0;
  const uint8_t* r0 = nullptr;
  const uint8_t* r1 = nullptr;
};

TexRows RowsFor(const DrawJob& j, const Tri& t, double py) {
  TexRows r;
  const double v = t.v.dy * py + t.v.base;
  const double ty = v * j.th - 0.5;
  const double fy0 = std::floor(ty);
  r.fy = static_cast<uint32_t>(std::lround((ty - fy0) * 256.0));
  r.ya = Wrap(static_cast<int>(fy0), j.th, true);
  r.yb = Wrap(static_cast<int>(fy0) + 1, j.th, true);
  r.r0 = j.tex + static_cast<size_t>(r.ya) * j.tw * 4;
  r.r1 = j.tex + static_cast<size_t>(r.yb) * j.tw * 4;
  return r;
}

// Narrows [lo, hi) to the pixels that read a non-zero texel of either row
// (only those can change the target); false when none does. Needs the row
// extents and columns that map to texels in increasing order.
bool NarrowToTexels(const DrawJob& j, const TexRows& r, int* lo, int* hi) {
  const int32_t tmin = std::min(j.rowFirst[r.ya], j.rowFirst[r.yb]);
  const int32_t tmax = std::max(j.rowLast[r.ya], j.rowLast[r.yb]);
  if (tmin > tmax) return false;
  const int nlo = static_cast<int>(std::lower_bound(j.colX1 + *lo, j.colX1 + *hi, tmin) - j.colX1);
  const int nhi = static_cast<int>(std::upper_bound(j.colX0 + *lo, j.colX0 + *hi, tmax) - j.colX0);
  if (nlo >= nhi) return false;
  *lo = nlo;
  *hi = nhi;
  return true;
}

void FastSpan(const DrawJob& j, const Tri& t, int y, double py, int lo, int hi) {
  uint8_t* d = j.dst + (static_cast<size_t>(y) * j.dw + lo) * 4;
  if (!j.textured) {
    int x = lo;
#if defined(__SSE2__)
    const __m128i s4 = _mm_set1_epi32(static_cast<int>(j.flat));
    for (; x + 4 <= hi; x += 4, d += 16) {
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Over4(s4, dv, 256));
    }
#endif
    for (; x < hi; ++x, d += 4) Over(d, j.flat);
    return;
  }
  // Texture row pair and weight for this pixel row.
  const TexRows rows = RowsFor(j, t, py);
  const uint32_t fy = rows.fy;
  const uint8_t* r0 = rows.r0;
  const uint8_t* r1 = rows.r1;
  const uint32_t a256 = j.alpha256;
  if (j.rowFirst) {
    const int before = lo;
    if (!NarrowToTexels(j, rows, &lo, &hi)) return;
    d += static_cast<size_t>(lo - before) * 4;
  }
  if (fy == 0 || fy == 256) {
    // One texture row: pixel rows line up with texel rows.
    const uint8_t* r = fy == 0 ? r0 : r1;
    if (j.colWhole) {
      int x = lo;
#if defined(__SSE2__)
      // Texels one to one with pixels: four neighbours load as one.
      for (; x + 4 <= hi; x += 4, d += 16) {
        const int32_t tx = j.colX0[x];
        if (j.colX0[x + 3] != tx + 3) break;
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + tx * 4));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Over4(sv, dv, a256));
      }
#endif
      for (; x < hi; ++x, d += 4) {
        uint32_t s = Load32(r + j.colX0[x] * 4);
        if (a256 < 256) s = Scale256(s, a256);
        Over(d, s);
      }
      return;
    }
    for (int x = lo; x < hi; ++x, d += 4) {
      uint32_t s = Lerp256(Load32(r + j.colX0[x] * 4), Load32(r + j.colX1[x] * 4), j.colF[x]);
      if (a256 < 256) s = Scale256(s, a256);
      Over(d, s);
    }
    return;
  }
  for (int x = lo; x < hi; ++x, d += 4) {
    const int32_t x0 = j.colX0[x], x1 = j.colX1[x];
    const uint32_t fx = j.colF[x];
    const uint32_t p00 = Load32(r0 + x0 * 4), p10 = Load32(r0 + x1 * 4);
    const uint32_t p01 = Load32(r1 + x0 * 4), p11 = Load32(r1 + x1 * 4);
    if ((p00 | p10 | p01 | p11) == 0) continue;  // transparent: nothing to blend
    const uint32_t top = Lerp256(p00, p10, fx);
    const uint32_t bot = Lerp256(p01, p11, fx);
    uint32_t s = Lerp256(top, bot, fy);
    if (a256 < 256) s = Scale256(s, a256);
    Over(d, s);
  }
}

// A pixel bound of an edge that may lie far outside the target: clamped while
// still floating point, since a value past int's range has no conversion.
inline int PixelBound(double v) {
  constexpr int kFar = 1 << 30;
  if (!(v > -kFar)) return -kFar;
  return v < kFar ? static_cast<int>(v) : kFar;
}

void RunRows(const DrawJob& j, int y0, int y1) {
  for (int ti = 0; ti < j.triCount; ++ti) {
    const Tri& t = j.tris[ti];
    const int ry0 = std::max(y0, PixelBound(std::floor(t.minY - 0.5)));
    const int ry1 = std::min(y1, PixelBound(std::ceil(t.maxY + 0.5)));
    for (int y = ry0; y < ry1; ++y) {
      const double py = y + 0.5;
      int lo, hi;
      RowSpan(t, py, j.dw, &lo, &hi);
      if (lo >= hi) continue;
      if (j.fast) {
        FastSpan(j, t, y, py, lo, hi);
        continue;
      }
      const double px0 = lo + 0.5;
      float u = static_cast<float>(t.u.dx * px0 + t.u.dy * py + t.u.base);
      float v = static_cast<float>(t.v.dx * px0 + t.v.dy * py + t.v.base);
      const float du = static_cast<float>(t.u.dx), dv = static_cast<float>(t.v.dx);
      float c[4], dc[4];
      for (int k = 0; k < 4; ++k) {
        c[k] = static_cast<float>(t.c[k].dx * px0 + t.c[k].dy * py + t.c[k].base);
        dc[k] = static_cast<float>(t.c[k].dx);
      }
      uint8_t* d = j.dst + (static_cast<size_t>(y) * j.dw + lo) * 4;
      for (int x = lo; x < hi; ++x, d += 4) {
        float s[4];
        if (j.textured) {
          // fs_tex: the sample times the colour's alpha, all four channels.
          Sample(j, u, v, s);
          const float a = c[3];
          s[0] *= a;
          s[1] *= a;
          s[2] *= a;
          s[3] *= a;
          u += du;
          v += dv;
        } else {
          // fs_color: the interpolated colour.
          s[0] = c[0];
          s[1] = c[1];
          s[2] = c[2];
          s[3] = c[3];
        }
        for (int k = 0; k < 4; ++k) c[k] += dc[k];
        if (j.blendMode == 0) {
          d[0] = ToUnorm(s[2]);
          d[1] = ToUnorm(s[1]);
          d[2] = ToUnorm(s[0]);
          d[3] = ToUnorm(s[3]);
        } else if (j.blendMode == 1) {
          if (s[3] <= 0.f && s[0] <= 0.f && s[1] <= 0.f && s[2] <= 0.f) continue;
          const float k = 1.f - s[3];
          d[0] = ToUnorm(s[2] + d[0] * kInv255 * k);
          d[1] = ToUnorm(s[1] + d[1] * kInv255 * k);
          d[2] = ToUnorm(s[0] + d[2] * kInv255 * k);
          d[3] = ToUnorm(s[3] + d[3] * kInv255 * k);
        } else {
          const float sa = s[3];
          const float fsr = Factor(j.blend.srcRgb, sa), fdr = Factor(j.blend.dstRgb, sa);
          const float fsa = Factor(j.blend.srcAlpha, sa), fda = Factor(j.blend.dstAlpha, sa);
          d[0] = ToUnorm(s[2] * fsr + d[0] * kInv255 * fdr);
          d[1] = ToUnorm(s[1] * fsr + d[1] * kInv255 * fdr);
          d[2] = ToUnorm(s[0] * fsr + d[2] * kInv255 * fdr);
          d[3] = ToUnorm(s[3] * fsa + d[3] * kInv255 * fda);
        }
      }
    }
  }
}


// ---- resolved draws --------------------------------------------------------

#if defined(__SSE2__)
// Four neighbouring pixels whose texels are four neighbours in a row, the
// right-hand ones one further: colX0 = c, c+1, c+2, c+3 and colX1 = c+1 ..
// c+4. Then each row of texels loads as two vectors.
inline bool Contiguous4(const DrawJob& j, int x) {
  const int32_t c = j.colX0[x];
  const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(j.colX0 + x));
  const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(j.colX1 + x));
  const __m128i want = _mm_add_epi32(_mm_set1_epi32(c), _mm_setr_epi32(0, 1, 2, 3));
  const __m128i ok = _mm_and_si128(_mm_cmpeq_epi32(x0, want), _mm_cmpeq_epi32(x1, _mm_add_epi32(want, _mm_set1_epi32(1))));
  return _mm_movemask_epi8(ok) == 0xFFFF;
}

// (a (256 - f) + b f + 128) / 256 per 16-bit lane, f in 0..256: Lerp256's steps.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
  const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), _mm_set1_epi16(128));
  return _mm_srli_epi16(sum, 8);
}

// (c k + 128) / 256 per 16-bit lane: Scale256's steps.
inline __m128i Scale16(__m128i c, __m128i k) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, k), _mm_set1_epi16(128)), 8);
}

// The column weights of pixels x..x+3, each repeated over its four channels:
// pixels 0 and 1 in `lo`, 2 and 3 in `hi`.
inline void Weights4(const uint16_t* f, __m128i* lo, __m128i* hi) {
  const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f));
  const __m128i w2 = _mm_unpacklo_epi16(w, w);  // f0 f0 f1 f1 f2 f2 f3 f3
  *lo = _mm_unpacklo_epi32(w2, w2);
  *hi = _mm_unpackhi_epi32(w2, w2);
}

// Scales two halves of four pixels by a256 / 256 (when below 256) and
// stores them packed back to bytes.
inline void Store4(uint32_t* out, __m128i lo16, __m128i hi16, uint32_t a256) {
  if (a256 < 256) {
    const __m128i k = _mm_set1_epi16(static_cast<short>(a256));
    lo16 = Scale16(lo16, k);
    hi16 = Scale16(hi16, k);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo16, hi16));
}

inline __m128i Load4(const uint8_t* row, int32_t texel) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(texel) * 4));
}

// The texels idx[0..3] of a row, one per lane (a scaled quad's columns step
// over texels unevenly).
inline __m128i Gather4(const uint8_t* row, const int32_t* idx) {
  return _mm_setr_epi32(static_cast<int>(Load32(row + static_cast<size_t>(idx[0]) * 4)),
                        static_cast<int>(Load32(row + static_cast<size_t>(idx[1]) * 4)),
                        static_cast<int>(Load32(row + static_cast<size_t>(idx[2]) * 4)),
                        static_cast<int>(Load32(row + static_cast<size_t>(idx[3]) * 4)));
}
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TAVRO_SAMPLE_AVX2 1
// Eight pixels at a time with AVX2, the same integer steps as Lerp16 and
// Scale16 lane by lane; both return how far they got (the caller finishes
// the rest with four-pixel and one-pixel steps).

bool HaveAvx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}

__attribute__((target("avx2"))) inline __m256i Lerp16x8(__m256i a, __m256i b, __m256i f) {
  const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
  const __m256i sum =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), _mm256_set1_epi16(128));
  return _mm256_srli_epi16(sum, 8);
}

// The column weights of pixels x..x+7 in the order the byte unpacking puts
// their channels: pixels 0, 1 | 4, 5 in `lo`, 2, 3 | 6, 7 in `hi`.
__attribute__((target("avx2"))) inline void Weights8(const uint16_t* f, __m256i* lo, __m256i* hi) {
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  const __m128i a = _mm_unpacklo_epi16(w, w), b = _mm_unpackhi_epi16(w, w);
  *lo = _mm256_set_m128i(_mm_unpacklo_epi32(b, b), _mm_unpacklo_epi32(a, a));
  *hi = _mm256_set_m128i(_mm_unpackhi_epi32(b, b), _mm_unpackhi_epi32(a, a));
}

// Lane i of the result: texel idx[i] (0 to 15) of the sixteen in w0 and w1.
__attribute__((target("avx2"))) inline __m256i Pick8(__m256i w0, __m256i w1, __m256i idx) {
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(w0, idx), _mm256_permutevar8x32_epi32(w1, idx),
                            _mm256_cmpgt_epi32(idx, _mm256_set1_epi32(7)));
}

// The texels of pixels x..x+7 from one row: two plain loads when the
// columns step one texel each, picked out of two loads when they span at
// most sixteen texels, else gathered.
__attribute__((target("avx2"))) inline void Texels8(const DrawJob& j, const uint8_t* row, int x, __m256i* p0,
                                                    __m256i* p1) {
  const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(j.colX0 + x));
  const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(j.colX1 + x));
  const __m256i want = _mm256_add_epi32(_mm256_set1_epi32(j.colX0[x]), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i ok = _mm256_and_si256(_mm256_cmpeq_epi32(i0, want),
                                      _mm256_cmpeq_epi32(i1, _mm256_add_epi32(want, _mm256_set1_epi32(1))));
  const int32_t c = j.colX0[x];
  if (_mm256_movemask_epi8(ok) == -1) {
    *p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(c) * 4));
    *p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(c) * 4 + 4));
  } else if (j.colX1[x + 7] - c < 16 && c >= 0 && c + 16 <= j.tw) {
    // A quad squeezed or stretched up to twice: the sixteen texels from c on
    // hold all eight pairs, picked out of two plain loads.
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(c) * 4));
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(c) * 4 + 32));
    const __m256i base = _mm256_set1_epi32(c);
    *p0 = Pick8(w0, w1, _mm256_sub_epi32(i0, base));
    *p1 = Pick8(w0, w1, _mm256_sub_epi32(i1, base));
  } else {
    *p0 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), i0, 4);
    *p1 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), i1, 4);
  }
}

__attribute__((target("avx2"))) inline void Store8(uint32_t* out, __m256i lo16, __m256i hi16, uint32_t a256) {
  if (a256 < 256) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(a256));
    const __m256i h = _mm256_set1_epi16(128);
    lo16 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lo16, k), h), 8);
    hi16 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hi16, k), h), 8);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(lo16, hi16));
}

// One texture row, weighted between neighbouring texels.
__attribute__((target("avx2"))) int SampleRow8(const DrawJob& j, const uint8_t* r, int x, int hi, uint32_t* o,
                                               uint32_t a256) {
  const __m256i zero = _mm256_setzero_si256();
  for (; x + 8 <= hi; x += 8) {
    __m256i p0, p1;
    Texels8(j, r, x, &p0, &p1);
    __m256i flo, fhi;
    Weights8(j.colF + x, &flo, &fhi);
    Store8(o + x, Lerp16x8(_mm256_unpacklo_epi8(p0, zero), _mm256_unpacklo_epi8(p1, zero), flo),
           Lerp16x8(_mm256_unpackhi_epi8(p0, zero), _mm256_unpackhi_epi8(p1, zero), fhi), a256);
  }
  return x;
}

// Two texture rows, weighted across and then between the rows.
__attribute__((target("avx2"))) int SampleRows8(const DrawJob& j, const uint8_t* r0, const uint8_t* r1, uint32_t fy,
                                                int x, int hi, uint32_t* o, uint32_t a256) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i fyv = _mm256_set1_epi16(static_cast<short>(fy));
  for (; x + 8 <= hi; x += 8) {
    __m256i p00, p10, p01, p11;
    Texels8(j, r0, x, &p00, &p10);
    Texels8(j, r1, x, &p01, &p11);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(p00, p10), _mm256_or_si256(p01, p11));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, zero)) == -1) continue;  // transparent: stays 0
    __m256i flo, fhi;
    Weights8(j.colF + x, &flo, &fhi);
    const __m256i topLo = Lerp16x8(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p10, zero), flo);
    const __m256i topHi = Lerp16x8(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p10, zero), fhi);
    const __m256i botLo = Lerp16x8(_mm256_unpacklo_epi8(p01, zero), _mm256_unpacklo_epi8(p11, zero), flo);
    const __m256i botHi = Lerp16x8(_mm256_unpackhi_epi8(p01, zero), _mm256_unpackhi_epi8(p11, zero), fhi);
    Store8(o + x, Lerp16x8(topLo, botLo, fyv), Lerp16x8(topHi, botHi, fyv), a256);
  }
  return x;
}
#endif

// The source colour FastSpan blends at each pixel of [lo, hi) of row `py`
// (the same integer steps), written to out[x - x0]; pixels that read only
// transparent texels get 0.
void SampleSpan(const DrawJob& j, const Tri& t, double py, int lo, int hi, uint32_t* out, int x0) {
  std::memset(out + (lo - x0), 0, static_cast<size_t>(hi - lo) * 4);
  const TexRows rows = RowsFor(j, t, py);
  const uint32_t fy = rows.fy;
  const uint8_t* r0 = rows.r0;
  const uint8_t* r1 = rows.r1;
  const uint32_t a256 = j.alpha256;
  if (j.rowFirst && !NarrowToTexels(j, rows, &lo, &hi)) return;
  uint32_t* o = out - x0;
  if (fy == 0 || fy == 256) {
    const uint8_t* r = fy == 0 ? r0 : r1;
    if (j.colWhole) {
      // Texels line up with pixels: no filtering.
      int x = lo;
#if defined(__SSE2__)
      if (a256 == 256) {
        for (; x + 4 <= hi && j.colX0[x + 3] == j.colX0[x] + 3; x += 4)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), Load4(r, j.colX0[x]));
      }
#endif
      for (; x < hi; ++x) {
        const uint32_t s = Load32(r + j.colX0[x] * 4);
        o[x] = a256 < 256 ? Scale256(s, a256) : s;
      }
      return;
    }
    auto one = [&](int i) {
      const uint32_t s1 = Lerp256(Load32(r + j.colX0[i] * 4), Load32(r + j.colX1[i] * 4), j.colF[i]);
      o[i] = a256 < 256 ? Scale256(s1, a256) : s1;
    };
    int x = lo;
#if defined(TAVRO_SAMPLE_AVX2)
    if (HaveAvx2()) x = SampleRow8(j, r, x, hi, o, a256);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= hi; x += 4) {
      __m128i p0, p1;
      if (Contiguous4(j, x)) {
        p0 = Load4(r, j.colX0[x]);
        p1 = Load4(r, j.colX0[x] + 1);
      } else {  // scaled, or a clamped edge
        p0 = Gather4(r, j.colX0 + x);
        p1 = Gather4(r, j.colX1 + x);
      }
      __m128i flo, fhi;
      Weights4(j.colF + x, &flo, &fhi);
      Store4(o + x, Lerp16(_mm_unpacklo_epi8(p0, zero), _mm_unpacklo_epi8(p1, zero), flo),
             Lerp16(_mm_unpackhi_epi8(p0, zero), _mm_unpackhi_epi8(p1, zero), fhi), a256);
    }
#endif
    for (; x < hi; ++x) one(x);
    return;
  }
  auto one = [&](int i) {
    const int32_t x0i = j.colX0[i], x1i = j.colX1[i];
    const uint32_t p00 = Load32(r0 + x0i * 4), p10 = Load32(r0 + x1i * 4);
    const uint32_t p01 = Load32(r1 + x0i * 4), p11 = Load32(r1 + x1i * 4);
    if ((p00 | p10 | p01 | p11) == 0) return;  // transparent: stays 0
    const uint32_t s1 = Lerp256(Lerp256(p00, p10, j.colF[i]), Lerp256(p01, p11, j.colF[i]), fy);
    o[i] = a256 < 256 ? Scale256(s1, a256) : s1;
  };
  int x = lo;
#if defined(TAVRO_SAMPLE_AVX2)
  if (HaveAvx2()) x = SampleRows8(j, r0, r1, fy, x, hi, o, a256);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i fyv = _mm_set1_epi16(static_cast<short>(fy));
  for (; x + 4 <= hi; x += 4) {
    __m128i p00, p10, p01, p11;
    if (Contiguous4(j, x)) {
      const int32_t c = j.colX0[x];
      p00 = Load4(r0, c);
      p10 = Load4(r0, c + 1);
      p01 = Load4(r1, c);
      p11 = Load4(r1, c + 1);
    } else {  // scaled, or a clamped edge
      p00 = Gather4(r0, j.colX0 + x);
      p10 = Gather4(r0, j.colX1 + x);
      p01 = Gather4(r1, j.colX0 + x);
      p11 = Gather4(r1, j.colX1 + x);
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(p00, p10), _mm_or_si128(p01, p11));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) continue;  // transparent: stays 0
    __m128i flo, fhi;
    Weights4(j.colF + x, &flo, &fhi);
    const __m128i topLo = Lerp16(_mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p10, zero), flo);
    const __m128i topHi = Lerp16(_mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p10, zero), fhi);
    const __m128i botLo = Lerp16(_mm_unpacklo_epi8(p01, zero), _mm_unpacklo_epi8(p11, zero), flo);
    const __m128i botHi = Lerp16(_mm_unpackhi_epi8(p01, zero), _mm_unpackhi_epi8(p11, zero), fhi);
    Store4(o + x, Lerp16(topLo, botLo, fyv), Lerp16(topHi, botHi, fyv), a256);
  }
#endif
  for (; x < hi; ++x) one(x);
}

// Short transparent gaps stay inside a run: blending a transparent pixel
// leaves the target as it was, and fewer runs cost less per frame.
constexpr int kRunGap = 8;

// The pixels of a band while it fills: room for every pixel it can cover,
// in a spare buffer of the device's cache when one is big enough (warm
// memory, no fresh pages).
struct PixelFill {
  PixelVec& buf;
  size_t used = 0;
  uint32_t* Room(size_t n) {
    if (buf.size() < used + n) buf.resize(std::max(used + n, buf.size() * 2));  // past the bound: cannot happen
    return buf.data() + used;
  }
};

// Appends the runs of non-transparent pixels of row[lo, hi) (indexed by
// target column) to the band, their pixels to the fill.
void CollectRuns(const uint32_t* row, int lo, int hi, ResolvedBand& band, PixelFill& fill) {
  const size_t rowFirstRun = band.rowBegin.back();
  uint32_t* out = fill.Room(static_cast<size_t>(hi - lo));
  int x = lo;
  while (x < hi) {
#if defined(__SSE2__)
    while (x + 4 <= hi &&
           _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                             _mm_setzero_si128())) == 0xFFFF)
      x += 4;
#endif
    while (x < hi && row[x] == 0) ++x;
    if (x >= hi) break;
    const int start = x;
    int end = x;  // one past the last non-zero pixel
    bool opaque = true;
#if defined(__SSE2__)
    // Four pixels at a time while none of them is zero.
    {
      const __m128i zero = _mm_setzero_si128();
      const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      __m128i allOpaque = alpha;
      while (x + 4 <= hi) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0) break;
        allOpaque = _mm_and_si128(allOpaque, v);
        x += 4;
      }
      end = x;
      opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(allOpaque, alpha), alpha)) == 0xFFFF;
    }
#endif
    while (x < hi) {
      const uint32_t s = row[x];
      if (s != 0) {
        opaque = opaque && (s >> 24) == 255;
        end = ++x;
      } else if (x - end + 1 >= kRunGap) {
        break;
      } else {
        opaque = false;
        ++x;
      }
    }
    ResolvedRun* last = band.runs.size() > rowFirstRun ? &band.runs.back() : nullptr;
    if (last && last->x + last->n == start && last->opaque == opaque) {
      last->n += end - start;  // the two triangles of a quad meet inside a row
    } else {
      band.runs.push_back(ResolvedRun{start, end - start, static_cast<uint32_t>(fill.used), opaque});
    }
    std::memcpy(out, row + start, static_cast<size_t>(end - start) * 4);
    out += end - start;
    fill.used += static_cast<size_t>(end - start);
    x = end;
  }
}

// Target columns whose texels may not all be transparent, for the texture
// rows ya and yb: each run of non-zero texels maps to the columns that read
// it (columns read texels in increasing order). Merged, in order.
void CandidateColumns(const DrawJob& j, const TexelRuns& tr, int ya, int yb, int lo, int hi,
                      std::vector<std::pair<int, int>>& out) {
  out.clear();
  auto add = [&](int t0, int t1) {
    // The first column reading texel t0 or later, and the first reading
    // only texels past t1, within [lo, hi).
    const int a = std::clamp(j.texFirstCol[t0], lo, hi);
    const int b = std::clamp(j.texEndCol[t1], lo, hi);
    if (a < b) out.emplace_back(a, b);
  };
  for (int y : {ya, yb}) {
    for (uint32_t k = tr.rowBegin[y]; k < tr.rowBegin[y + 1]; ++k) add(tr.runs[k].first, tr.runs[k].second);
    if (ya == yb) break;
  }
  std::sort(out.begin(), out.end());
  size_t m = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (m && out[i].first <= out[m - 1].second)
      out[m - 1].second = std::max(out[m - 1].second, out[i].second);
    else
      out[m++] = out[i];
  }
  out.resize(m);
}

// Blends runs [r, e), their pixels in px, onto the target row at the quad's
// alpha (a256 of 256: as resolved).
inline void BlendRuns(const ResolvedRun* r, const ResolvedRun* e, const uint32_t* px, uint8_t* drow, uint32_t a256) {
  for (; r != e; ++r) {
    const uint32_t* s = px + r->at;
    uint8_t* d = drow + static_cast<size_t>(r->x) * 4;
    if (a256 < 256)
      OverSpanScaled(d, s, r->n, a256);
    else if (r->opaque)
      std::memcpy(d, s, static_cast<size_t>(r->n) * 4);
    else
      OverSpan(d, s, r->n);
  }
}

// Blends the runs of band row i onto the target.
inline void BlendBandRow(const ResolvedBand& band, int i, uint8_t* dst, int dw, uint32_t a256) {
  const ResolvedRun* runs = band.runs.data();
  BlendRuns(runs + band.rowBegin[i], runs + band.rowBegin[i + 1], band.px.data(),
            dst + static_cast<size_t>(band.y0 + i) * dw * 4, a256);
}

// Rows [a, b) of the draw into the band: every covered pixel that may read a
// non-zero texel is sampled (the others are transparent), the runs kept and
// blended onto the target while the row is at hand.
void ResolveRows(const DrawJob& j, const TexelRuns* tr, int a, int b, int cols, ResolvedBand& band) {
  band.y0 = a;
  band.rows = b - a;
  band.rowBegin.reserve(static_cast<size_t>(b - a) + 1);
  band.rowBegin.assign(1, 0);
  const size_t bound = static_cast<size_t>(b - a) * static_cast<size_t>(cols);
  PixelVec buf = j.cache->TakePixels(bound);
  buf.resize(std::max(bound, buf.capacity()));
  PixelFill fill{buf};
  std::vector<uint32_t> scratch(static_cast<size_t>(j.dw));
  uint32_t* row = scratch.data();
  std::vector<std::pair<int, int>> cand, todo;
  for (int y = a; y < b; ++y) {
    const double py = y + 0.5;
    todo.clear();
    for (int ti = 0; ti < j.triCount; ++ti) {
      const Tri& t = j.tris[ti];
      if (py < t.minY - 0.5 || py > t.maxY + 0.5) continue;
      int lo, hi;
      RowSpan(t, py, j.dw, &lo, &hi);
      if (lo >= hi) continue;
      if (!tr) {
        SampleSpan(j, t, py, lo, hi, row, 0);
        todo.emplace_back(lo, hi);
        continue;
      }
      const TexRows rows = RowsFor(j, t, py);
      CandidateColumns(j, *tr, rows.ya, rows.yb, lo, hi, cand);
      for (const auto& c : cand) {
        SampleSpan(j, t, py, c.first, c.second, row, 0);
        todo.push_back(c);
      }
    }
    std::sort(todo.begin(), todo.end());
    const size_t firstRun = band.runs.size();
    for (const auto& [lo, hi] : todo) CollectRuns(row, lo, hi, band, fill);
    band.rowBegin.push_back(static_cast<uint32_t>(band.runs.size()));
    // Blended while the row is at hand.
    BlendRuns(band.runs.data() + firstRun, band.runs.data() + band.runs.size(), fill.buf.data(),
              j.dst + static_cast<size_t>(y) * j.dw * 4, j.blend256);
  }
  buf.resize(fill.used);
  if (buf.capacity() > 2 * fill.used + 16384) {
    // A sparse band in a big buffer: its pixels move to one of their size
    // and the buffer goes back for the next resolve.
    band.px.assign(buf.begin(), buf.end());
    j.cache->GivePixels(std::move(buf));
  } else {
    band.px = std::move(buf);
  }
}

// Work below this many pixels runs on the calling thread alone: waking the
// pool costs more than it saves.
constexpr double kPoolResolvePixels = 1200000.0;
constexpr double kPoolBlendPixels = 2500000.0;

int ChunkRows(int rows, const WorkerPool& pool) { return std::max(16, rows / ((pool.Threads() + 1) * 2)); }

void BlendResolved(const ResolvedDraw& r, uint8_t* dst, int dw, WorkerPool& pool, uint32_t a256) {
  if (static_cast<double>(r.pixels) < kPoolBlendPixels || pool.Threads() == 0 || r.bands.empty()) {
    for (const ResolvedBand& band : r.bands)
      for (int i = 0; i < band.rows; ++i) BlendBandRow(band, i, dst, dw, a256);
    return;
  }
  const int y0 = r.bands.front().y0;
  const int rows = r.bands.back().y0 + r.bands.back().rows - y0;
  pool.ParallelFor(rows, ChunkRows(rows, pool), [&](int a, int b) {
    for (const ResolvedBand& band : r.bands) {
      const int from = std::max(a + y0, band.y0), to = std::min(b + y0, band.y0 + band.rows);
      for (int y = from; y < to; ++y) BlendBandRow(band, y - band.y0, dst, dw, a256);
    }
  });
}

// Resolves the draw's rows [y0, y1) and blends them onto the target.
std::shared_ptr<ResolvedDraw> Resolve(const DrawJob& j, const TexelRuns* tr, int y0, int y1, double minX,
                                      double maxX, WorkerPool& pool) {
  const int rows = y1 - y0;
  if (rows <= 0) return nullptr;
  auto r = std::make_shared<ResolvedDraw>();
  const double cols = std::min<double>(j.dw, maxX) - std::max(0.0, minX);
  // Every row covers at most this many pixels (the two triangles of a quad
  // meet inside a row; a wider strip of triangles may overlap itself).
  const int width = std::clamp(static_cast<int>(std::ceil(cols)) + 2, 1, j.dw) * std::max(1, j.triCount / 2);
  // The pixels to sample: the covered ones, or for a layer with few texels
  // that are not zero (particles, flames) about as many as those texels
  // cover; such a layer is not worth waking the pool for.
  double work = static_cast<double>(rows) * cols;
  if (tr && j.tw > 0 && j.th > 0) {
    double texels = 0;
    for (const auto& run : tr->runs) texels += run.second - run.first + 1;
    work = std::min(work, texels * work / (static_cast<double>(j.tw) * j.th));
  }
  if (work < kPoolResolvePixels || pool.Threads() == 0) {
    r->bands.resize(1);
    ResolveRows(j, tr, y0, y1, width, r->bands[0]);
  } else {
    const int chunk = ChunkRows(rows, pool);
    r->bands.resize(static_cast<size_t>((rows + chunk - 1) / chunk));
    pool.ParallelFor(rows, chunk, [&](int a, int b) {
      ResolveRows(j, tr, y0 + a, y0 + b, width, r->bands[static_cast<size_t>(a / chunk)]);
    });
  }
  for (const ResolvedBand& b : r->bands) r->pixels += b.px.size();
  return r;
}

// The quad's alpha as fs_tex applies it, 0..256.
uint32_t QuadAlpha256(const Uniforms& un) {
  return static_cast<uint32_t>(std::lround(std::clamp(static_cast<double>(un.color[3]), 0.0, 1.0) * 256.0));
}

// The quad is the texture's size with its left and top edges on whole
// pixels, as far as its corners tell: it may line up with its texels.
bool MayLineUp(const Uniforms& un, int W, int H, const Texture& tex) {
  const double x0 = (un.rect[0] + 1.0) * 0.5 * W, x1 = (un.rect[2] + 1.0) * 0.5 * W;
  const double y0 = (1.0 - un.rect[1]) * 0.5 * H, y1 = (1.0 - un.rect[3]) * 0.5 * H;
  auto whole = [](double v) { return std::fabs(v - std::nearbyint(v)) < 1.0 / 256; };
  return std::fabs(x1 - x0 - tex.Width()) < 0.01 && std::fabs(y1 - y0 - tex.Height()) < 0.01 && whole(x0) && whole(y0);
}

// Every pixel reads exactly one texel, one texel further per pixel in
// either direction: the fast path's column table has no weights and the
// quad is the texture's size (up to the rounding of its float corners; each
// row below checks that its pixels read whole texels in step).
bool TexelAligned(const DrawJob& j, const Tri& t, double minX, double maxX, double minY, double maxY) {
  if (!j.colWhole || !(t.u.dx > 0) || !(t.v.dy > 0)) return false;
  auto nearWhole = [](double v) { return std::fabs(v - std::nearbyint(v)) < 0.01; };
  return std::fabs(t.u.dx * j.tw - 1.0) < 1e-4 && std::fabs(t.v.dy * j.th - 1.0) < 1e-4 && nearWhole(minX) &&
         nearWhole(maxX) && nearWhole(minY) && nearWhole(maxY);
}

// Rows [a, b) of a texel-aligned quad, whose covered columns [lo, hi) are
// the same in every row: in each row the texture row's non-zero runs,
// blended from the texture itself.
void BlendAlignedRows(const DrawJob& j, const TexelRuns& tr, int lo, int hi, int a, int b) {
  const int shift = lo - j.colX0[lo];  // target column of texel 0
  const bool inStep = j.colX0[hi - 1] - j.colX0[lo] == hi - 1 - lo;
  for (int y = a; y < b; ++y) {
    const double py = y + 0.5;
    const TexRows rows = RowsFor(j, j.tris[0], py);
    if ((rows.fy != 0 && rows.fy != 256) || !inStep) {
      FastSpan(j, j.tris[0], y, py, lo, hi);  // not whole texels in step after all: filtered
      continue;
    }
    const int ty = rows.fy == 0 ? rows.ya : rows.yb;
    const uint8_t* trow = rows.fy == 0 ? rows.r0 : rows.r1;
    uint8_t* drow = j.dst + static_cast<size_t>(y) * j.dw * 4;
    for (uint32_t k = tr.rowBegin[ty]; k < tr.rowBegin[ty + 1]; ++k) {
      const int c0 = std::max(tr.runs[k].first + shift, lo);
      const int c1 = std::min(tr.runs[k].second + shift + 1, hi);
      if (c0 >= c1) continue;
      OverSpanScaled(drow + static_cast<size_t>(c0) * 4,
                     reinterpret_cast<const uint32_t*>(trow) + (c0 - shift), c1 - c0, j.alpha256);
    }
  }
}

// The quad covers the pixels whose centres lie inside its bounds; its edges
// lie near whole pixels (TexelAligned), so no centre is on an edge.
void BlendAligned(const DrawJob& j, const TexelRuns& tr, double minX, double maxX, double minY, double maxY,
                  WorkerPool& pool) {
  const int lo = std::max(0, PixelBound(std::ceil(minX - 0.5))), hi = std::min(j.dw, PixelBound(std::ceil(maxX - 0.5)));
  const int y0 = std::max(0, PixelBound(std::ceil(minY - 0.5))), y1 = std::min(j.dh, PixelBound(std::ceil(maxY - 0.5)));
  if (lo >= hi || y0 >= y1) return;
  const double area = static_cast<double>(y1 - y0) * (hi - lo);
  if (area < kPoolBlendPixels || pool.Threads() == 0) {
    BlendAlignedRows(j, tr, lo, hi, y0, y1);
    return;
  }
  const int rows = y1 - y0;
  pool.ParallelFor(rows, ChunkRows(rows, pool), [&](int a, int b) { BlendAlignedRows(j, tr, lo, hi, y0 + a, y0 + b); });
}

}  // namespace

void RenderCommandEncoder::DrawPrimitives(PrimitiveType type, int vertexStart, int vertexCount) {
  if (ended_ || !pipe_ || !target_ || vertexCount < 3 || vertexStart < 0) return;
  const RenderPipelineDescriptor& pd = pipe_->Descriptor();
  const bool textured = pd.fragmentFunction->Kind() == FunctionKind::FsTex;
  if (textured && (!fragTex_ || !fragSampler_)) return;  // nothing bound: nothing drawn

  Uniforms un{};
  std::memcpy(&un, vertexBytes_, std::min(vertexLen_, sizeof(un)));
  const int W = target_->Width(), H = target_->Height();

  // A textured quad with premultiplied source-over and linear clamped
  // sampling may have been resolved already: then only its runs are blended.
  const ColorAttachmentDescriptor& cb = pd.color0;
  const bool premulOver = cb.blendingEnabled && cb.srcRgb == BlendFactor::One && cb.srcAlpha == BlendFactor::One &&
                          cb.dstRgb == BlendFactor::OneMinusSourceAlpha &&
                          cb.dstAlpha == BlendFactor::OneMinusSourceAlpha;
  bool cacheable = false;
  DrawKey key;
  if (textured && premulOver && device_->DrawCacheOn() && type == PrimitiveType::TriangleStrip &&
      vertexStart == 0 && vertexCount == 4 && fragTex_.get() != target_.get()) {
    const SamplerDescriptor& sd = fragSampler_->Descriptor();
    cacheable = sd.minFilter == SamplerFilter::Linear && sd.magFilter == SamplerFilter::Linear &&
                sd.sAddress == AddressMode::ClampToEdge && sd.tAddress == AddressMode::ClampToEdge;
  }
  // A quad that may line up with its texels is not looked up: if it does,
  // it blends the texels themselves (below), else it is looked up there.
  bool lookedUp = false;
  if (cacheable) {
    // The quad's alpha is left out: resolved runs hold the samples as they
    // are and are scaled as they blend, so a fading card is not filtered
    // again (fs_tex reads the colour's alpha only).
    key.tex = fragTex_->Id();
    key.version = fragTex_->Version();
    std::memcpy(key.uniforms, un.rect, sizeof un.rect);
    key.w = W;
    key.h = H;
    key.cull = static_cast<int32_t>(cull_);
    if (!MayLineUp(un, W, H, *fragTex_)) {
      lookedUp = true;
      if (auto hit = device_->Cache().Find(key, frame_)) {
        ++draws_;
        BlendResolved(*hit, target_->MutableBytes(), W, device_->Pool(), QuadAlpha256(un));
        return;
      }
    }
  }

  std::vector<VOut> verts;
  verts.reserve(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) verts.push_back(RunVsMain(vertexStart + i, un, W, H));

  std::vector<Tri> tris;
  auto add = [&](const VOut& a, const VOut& b, const VOut& c) {
    // Front faces wind clockwise on screen (y down: positive area).
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cull_ == CullMode::Back && area < 0) return;
    if (cull_ == CullMode::Front && area > 0) return;
    Tri t;
    if (SetupTri(a, b, c, &t)) tris.push_back(t);
  };
  if (type == PrimitiveType::TriangleStrip) {
    for (int i = 0; i + 2 < vertexCount; ++i) {
      if (i % 2 == 0)
        add(verts[i], verts[i + 1], verts[i + 2]);
      else
        add(verts[i + 1], verts[i], verts[i + 2]);
    }
  } else {
    for (int i = 0; i + 2 < vertexCount; i += 3) add(verts[i], verts[i + 1], verts[i + 2]);
  }
  ++draws_;
  if (tris.empty()) return;

  DrawJob j;
  j.tris = tris.data();
  j.triCount = static_cast<int>(tris.size());
  j.dst = target_->MutableBytes();
  j.dw = W;
  j.dh = H;
  j.textured = textured;
  if (textured) {
    j.tex = fragTex_->Bytes();
    j.tw = fragTex_->Width();
    j.th = fragTex_->Height();
    const SamplerDescriptor& sd = fragSampler_->Descriptor();
    // Minification when one pixel steps over more than one texel.
    const Tri& t0 = tris.front();
    const double texelsPerPixel =
        std::max(std::fabs(t0.u.dx) * j.tw + std::fabs(t0.u.dy) * j.tw, std::fabs(t0.v.dy) * j.th + std::fabs(t0.v.dx) * j.th);
    const SamplerFilter f = texelsPerPixel > 1.0 ? sd.minFilter : sd.magFilter;
    j.linear = f == SamplerFilter::Linear;
    j.clampS = sd.sAddress == AddressMode::ClampToEdge;
    j.clampT = sd.tAddress == AddressMode::ClampToEdge;
  }
  const ColorAttachmentDescriptor& b = pd.color0;
  j.blend = b;
  if (!b.blendingEnabled)
    j.blendMode = 0;
  else if (b.srcRgb == BlendFactor::One && b.srcAlpha == BlendFactor::One &&
           b.dstRgb == BlendFactor::OneMinusSourceAlpha && b.dstAlpha == BlendFactor::OneMinusSourceAlpha)
    j.blendMode = 1;
  else
    j.blendMode = 2;

  double minY = tris[0].minY, maxY = tris[0].maxY, minX = tris[0].minX, maxX = tris[0].maxX;
  for (const Tri& t : tris) {
    minY = std::min(minY, t.minY);
    maxY = std::max(maxY, t.maxY);
    minX = std::min(minX, t.minX);
    maxX = std::max(maxX, t.maxX);
  }
  const int y0 = std::max(0, PixelBound(std::floor(minY)));
  const int y1 = std::min(H, PixelBound(std::ceil(maxY)) + 1);
  if (y1 <= y0 || maxX < 0 || minX > W) return;
  // The columns the draw can touch: the column tables below cover these only.
  const int cx0 = std::max(0, PixelBound(std::floor(minX)) - 2);
  const int cx1 = std::min(W, PixelBound(std::ceil(maxX)) + 2);

  // Fast path when every triangle shares one constant colour and, for a
  // texture, u follows x and v follows y alone.
  std::vector<int32_t> colX0, colX1;
  std::vector<uint16_t> colF;
  {
    const Tri& t0 = tris.front();
    // Planes are compared with a tolerance far below one 8-bit step over
    // the whole target (the two triangles of a quad give the same plane up
    // to rounding).
    const double span = std::max(W, H) + 1.0;
    auto same = [&](const Plane& a, const Plane& b, double scale) {
      return std::fabs(a.dx - b.dx) * span * scale < 1e-4 && std::fabs(a.dy - b.dy) * span * scale < 1e-4 &&
             std::fabs(a.base - b.base) * scale < 1e-4;
    };
    bool constColour = true;
    for (const Tri& t : tris)
      for (int k = 0; k < 4; ++k)
        if (std::fabs(t.c[k].dx) * span > 1e-4 || std::fabs(t.c[k].dy) * span > 1e-4 ||
            std::fabs(t.c[k].base - t0.c[k].base) > 1e-4)
          constColour = false;
    bool ok = j.blendMode == 1 && constColour;
    if (ok && textured) {
      ok = j.linear && j.clampS && j.clampT && std::fabs(t0.u.dy) * span * j.tw < 1e-4 &&
           std::fabs(t0.v.dx) * span * j.th < 1e-4;
      for (const Tri& t : tris)
        if (!same(t.u, t0.u, j.tw) || !same(t.v, t0.v, j.th)) ok = false;
    }
    if (ok) {
      auto c01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
      const double a = c01(t0.c[3].base);
      if (textured) {
        (void)a;
        j.alpha256 = QuadAlpha256(un);
        colX0.resize(W);
        colX1.resize(W);
        colF.resize(W);
        for (int x = cx0; x < cx1; ++x) {
          const double u = t0.u.dx * (x + 0.5) + t0.u.base;
          const double tx = u * j.tw - 0.5;
          const double fx0 = std::floor(tx);
          int ix = static_cast<int>(fx0);
          long f = std::lround((tx - fx0) * 256.0);
          if (f >= 256) {  // a whisker below the next texel: take that texel
            ++ix;
            f = 0;
          }
          colX0[x] = Wrap(ix, j.tw, true);
          colX1[x] = Wrap(ix + 1, j.tw, true);
          colF[x] = static_cast<uint16_t>(f);
        }
        j.colX0 = colX0.data();
        j.colX1 = colX1.data();
        j.colF = colF.data();
        j.colWhole = std::all_of(colF.begin() + cx0, colF.begin() + cx1, [](uint16_t f) { return f == 0; });
        if (t0.u.dx > 0 && fragTex_->RowFirst()) {
          j.rowFirst = fragTex_->RowFirst();
          j.rowLast = fragTex_->RowLast();
        }
      } else {
        auto b = [&](double v) { return static_cast<uint32_t>(std::lround(c01(v) * 255.0)); };
        j.flat = (b(t0.c[3].base) << 24) | (b(t0.c[0].base) << 16) | (b(t0.c[1].base) << 8) | b(t0.c[2].base);
      }
      j.fast = true;
    }
  }

  WorkerPool& pool = device_->Pool();
  if (textured && j.fast && device_->DrawCacheOn() && TexelAligned(j, tris.front(), minX, maxX, minY, maxY)) {
    // Texels one to one with pixels: the texture's own runs are blended
    // straight from its rows, first draw or not; nothing to resolve.
    ++straight_;
    BlendAligned(j, *fragTex_->NonZeroRuns(), minX, maxX, minY, maxY, pool);
    return;
  }
  if (cacheable && j.fast) {
    // Columns read texels in increasing order when u grows with x: then
    // only the columns over non-zero texels are sampled.
    if (!lookedUp) {
      if (auto hit = device_->Cache().Find(key, frame_)) {
        BlendResolved(*hit, j.dst, W, pool, j.alpha256);
        return;
      }
    }
    std::shared_ptr<const TexelRuns> tr;
    std::vector<int32_t> firstCol, endCol;
    if (tris.front().u.dx > 0) {
      tr = fragTex_->NonZeroRuns();
      // One walk over the column table instead of a search per texel run.
      firstCol.resize(static_cast<size_t>(j.tw));
      endCol.resize(static_cast<size_t>(j.tw));
      int x = cx0;
      for (int t = 0; t < j.tw; ++t) {
        while (x < cx1 && colX1[x] < t) ++x;
        firstCol[t] = x;
      }
      x = cx0;
      for (int t = 0; t < j.tw; ++t) {
        while (x < cx1 && colX0[x] <= t) ++x;
        endCol[t] = x;
      }
      j.texFirstCol = firstCol.data();
      j.texEndCol = endCol.data();
    }
    // Sampled at full strength; the quad's alpha scales the runs as they blend.
    j.blend256 = j.alpha256;
    j.alpha256 = 256;
    j.cache = &device_->Cache();
    ++resolves_;
    auto resolved = Resolve(j, tr.get(), y0, y1, minX, maxX, pool);
    if (!resolved) return;
    device_->Cache().Insert(key, std::move(resolved), frame_);
    return;
  }
  const int rows = y1 - y0;
  const double cols = std::min<double>(W, maxX) - std::max(0.0, minX);
  const int workers = pool.Threads() + 1;
  if (rows * cols < kPoolResolvePixels || workers < 2) {
    RunRows(j, y0, y1);
    return;
  }
  const int chunk = std::max(4, rows / (workers * 2));
  pool.ParallelFor(rows, chunk, [&](int b0, int b1) { RunRows(j, y0 + b0, y0 + b1); });
}

}  // namespace mtl
