/*
 * Blends runs of premultiplied 32-bit pixels over a target row, with or without an extra opacity
 * in 256ths. The public blending functions go through a pair of function pointers, picked once per
 * process by processor features. Each vector kernel works in whole blocks and hands the rest to
 * the next narrower one, down to single pixels. One span can therefore mix widths, so the rounding
 * must stay the same in all of them, or the end of a span would differ from its start.
 */
#include "standin/metal/BlendSpan.h"

#include "standin/metal/PixelOps.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace mtl {
namespace {

#if defined(__SSE2__)
// (c k + 128) / 256 per channel of four pixels: Scale256's steps.
inline __m128i Scale4(__m128i c, __m128i k) {
  const __m128i mask = _mm_set1_epi32(0x00FF00FF);
  const __m128i h = _mm_set1_epi16(128);
  // Two channels of each pixel sit in 16-bit lanes. With c 200 and k 128 the steps are 25600 + 128
  // = 25728, and 25728 >> 8 is 100. Even 255 * 256 + 128 = 65408 still fits a lane.
  const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(c, mask), k), h), 8);
  const __m128i ag = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(c, 8), mask), k), h), 8);
  return _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
}

// Takes whole blocks of four, then up to three single pixels. d counts bytes and s counts pixels,
// hence the factor 4 on d alone.
void OverSpanSse2(uint8_t* d, const uint32_t* s, int n) {
  int i = 0;
  // The skip tests the whole pixel and not just its alpha, because source colour is added even
  // where alpha is 0.
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Four transparent pixels change nothing: no load, no store.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(d + static_cast<size_t>(i) * 4);
    // Four opaque ones replace the target.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alpha), alpha)) == 0xFFFF) {
      _mm_storeu_si128(dp, sv);
      continue;
    }
    _mm_storeu_si128(dp, Over4(sv, _mm_loadu_si128(dp)));
  }
  for (; i < n; ++i) Over(d + static_cast<size_t>(i) * 4, s[i]);
}

// There is no shortcut for opaque blocks: with a256 below 256, alpha 255 scales to 254 at most
// (255 * 255 + 128 = 65153, >> 8), so the target still counts.
void OverSpanScaledSse2(uint8_t* d, const uint32_t* s, int n, uint32_t a256) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16(static_cast<short>(a256));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(d + static_cast<size_t>(i) * 4);
    _mm_storeu_si128(dp, Over4(Scale4(sv, k), _mm_loadu_si128(dp)));
  }
  for (; i < n; ++i) Over(d + static_cast<size_t>(i) * 4, Scale256(s[i], a256));
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TAVRO_HAVE_AVX2_KERNEL 1
// Eight pixels of premultiplied source-over at once: the steps of Over.
__attribute__((target("avx2"))) inline __m256i Over8(__m256i sv, __m256i dv) {
  const __m256i mask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i r128 = _mm256_set1_epi16(128);
  __m256i a = _mm256_srli_epi32(sv, 24);
  // Copies alpha into both 16-bit halves of the pixel, so that one subtraction gives 255 - a for
  // both channels of a pair.
  a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dv, mask), inv), r128);
  // Adding the high byte back before the shift divides by 255 instead of 256. Target 200 under
  // alpha 128: 200 * 127 + 128 = 25528, plus 99 is 25627, and >> 8 gives 100.
  rb = _mm256_srli_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), 8);
  __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(dv, 8), mask), inv), r128);
  ag = _mm256_srli_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), 8);
  // The saturating add holds a channel at 255 where the sum would wrap: 200 + 100 gives 255 and
  // not 44.
  return _mm256_adds_epu8(sv, _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8)));
}

// The target attribute lets this compile without AVX2 build flags, so it may run only after Choose
// has found the feature.
__attribute__((target("avx2"))) void OverSpanAvx2(uint8_t* d, const uint32_t* s, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    // All 32 mask bits set read as -1 in the signed result.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sv, zero)) == -1) continue;
    __m256i* dp = reinterpret_cast<__m256i*>(d + static_cast<size_t>(i) * 4);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, alpha), alpha)) == -1) {
      _mm256_storeu_si256(dp, sv);  // eight opaque pixels replace the target
      continue;
    }
    const __m256i dv = _mm256_loadu_si256(dp);
    _mm256_storeu_si256(dp, Over8(sv, dv));
  }
  // Up to seven pixels remain; SSE2 takes four of them together and the others singly.
  OverSpanSse2(d + static_cast<size_t>(i) * 4, s + i, n - i);
}

__attribute__((target("avx2"))) void OverSpanScaledAvx2(uint8_t* d, const uint32_t* s, int n, uint32_t a256) {
  const __m256i mask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i r128 = _mm256_set1_epi16(128);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k = _mm256_set1_epi16(static_cast<short>(a256));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sv, zero)) == -1) continue;
    // The source times a256 / 256 first (Scale256's steps).
    const __m256i srb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(sv, mask), k), r128), 8);
    const __m256i sag = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(sv, 8), mask), k), r128), 8);
    sv = _mm256_or_si256(srb, _mm256_slli_epi16(sag, 8));
    __m256i* dp = reinterpret_cast<__m256i*>(d + static_cast<size_t>(i) * 4);
    const __m256i dv = _mm256_loadu_si256(dp);
    _mm256_storeu_si256(dp, Over8(sv, dv));
  }
  OverSpanScaledSse2(d + static_cast<size_t>(i) * 4, s + i, n - i, a256);
}
// Sixteen pixels at a time where the processor has AVX-512 (byte and word
// steps): the same integer steps as Over and Scale256, lane by lane.
#define TAVRO_HAVE_AVX512_KERNEL 1
// GCC 12's AVX-512 headers trip its own maybe-uninitialized check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw"))) inline __m512i Over16(__m512i sv, __m512i dv) {
  const __m512i mask = _mm512_set1_epi32(0x00FF00FF);
  const __m512i r128 = _mm512_set1_epi16(128);
  __m512i a = _mm512_srli_epi32(sv, 24);
  a = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
  const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
  __m512i rb = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(dv, mask), inv), r128);
  rb = _mm512_srli_epi16(_mm512_add_epi16(rb, _mm512_srli_epi16(rb, 8)), 8);
  __m512i ag = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(dv, 8), mask), inv), r128);
  ag = _mm512_srli_epi16(_mm512_add_epi16(ag, _mm512_srli_epi16(ag, 8)), 8);
  return _mm512_adds_epu8(sv, _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8)));
}

__attribute__((target("avx512f,avx512bw"))) void OverSpanAvx512(uint8_t* d, const uint32_t* s, int n) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i sv = _mm512_loadu_si512(s + i);
    // The mask has a bit for each pixel that differs, so 0 means that all sixteen match.
    if (_mm512_cmpneq_epi32_mask(sv, zero) == 0) continue;  // sixteen transparent pixels
    uint8_t* dp = d + static_cast<size_t>(i) * 4;
    if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(sv, alpha), alpha) == 0) {
      _mm512_storeu_si512(dp, sv);  // sixteen opaque pixels replace the target
      continue;
    }
    _mm512_storeu_si512(dp, Over16(sv, _mm512_loadu_si512(dp)));
  }
  // A span of 31 runs as 16 here, 8 in AVX2, 4 in SSE2 and 3 singly.
  OverSpanAvx2(d + static_cast<size_t>(i) * 4, s + i, n - i);
}

__attribute__((target("avx512f,avx512bw"))) void OverSpanScaledAvx512(uint8_t* d, const uint32_t* s, int n,
                                                                      uint32_t a256) {
  const __m512i mask = _mm512_set1_epi32(0x00FF00FF);
  const __m512i r128 = _mm512_set1_epi16(128);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i k = _mm512_set1_epi16(static_cast<short>(a256));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m512i sv = _mm512_loadu_si512(s + i);
    if (_mm512_cmpneq_epi32_mask(sv, zero) == 0) continue;
    // Scaling has to come before Over16, which takes its coverage from the scaled alpha.
    const __m512i srb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(sv, mask), k), r128), 8);
    const __m512i sag = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(sv, 8), mask), k), r128), 8);
    sv = _mm512_or_si512(srb, _mm512_slli_epi16(sag, 8));
    uint8_t* dp = d + static_cast<size_t>(i) * 4;
    _mm512_storeu_si512(dp, Over16(sv, _mm512_loadu_si512(dp)));
  }
  OverSpanScaledAvx2(d + static_cast<size_t>(i) * 4, s + i, n - i, a256);
}
#pragma GCC diagnostic pop
#endif
#endif

using Kernel = void (*)(uint8_t*, const uint32_t*, int);
using ScaledKernel = void (*)(uint8_t*, const uint32_t*, int, uint32_t);

// The two kernels of one instruction set, with the name that OverSpanKernel reports.
struct Chosen {
  Kernel fn;
  ScaledKernel scaled;
  const char* name;
};

Chosen Choose() {
#if defined(TAVRO_HAVE_AVX2_KERNEL)
  __builtin_cpu_init();
  // The widest set is tried first. TAVRO_NO_AVX512 counts when it is set at all, even to "0", and
  // AVX2 is then tried next.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && !std::getenv("TAVRO_NO_AVX512"))
    return {&OverSpanAvx512, &OverSpanScaledAvx512, "avx512"};
  if (__builtin_cpu_supports("avx2")) return {&OverSpanAvx2, &OverSpanScaledAvx2, "avx2"};
#endif
#if defined(__SSE2__)
  return {&OverSpanSse2, &OverSpanScaledSse2, "sse2"};
#else
  return {&OverSpanScalar, &OverSpanScaledScalar, "scalar"};
#endif
}

const Chosen& Kernel0() {
  // Chosen on the first call and kept, so a later change of the environment has no effect. C++
  // runs this initialisation once even when several threads arrive together.
  static const Chosen chosen = Choose();
  return chosen;
}

}  // namespace

void OverSpanScalar(uint8_t* d, const uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) Over(d + static_cast<size_t>(i) * 4, s[i]);
}

void OverSpan(uint8_t* d, const uint32_t* s, int n) {
  if (n > 0) Kernel0().fn(d, s, n);
}

void OverSpanScaledScalar(uint8_t* d, const uint32_t* s, int n, uint32_t a256) {
  for (int i = 0; i < n; ++i) Over(d + static_cast<size_t>(i) * 4, Scale256(s[i], a256));
}

void OverSpanScaled(uint8_t* d, const uint32_t* s, int n, uint32_t a256) {
  if (n <= 0) return;
  // Full opacity goes to the plain kernel, since (c * 256 + 128) >> 8 is c again and the vector
  // versions can then store opaque blocks directly. Values above 256 count as 256, so the scaled
  // kernels get 0 to 255.
  if (a256 >= 256)
    Kernel0().fn(d, s, n);
  else
    Kernel0().scaled(d, s, n, a256);
}

const char* OverSpanKernel() { return Kernel0().name; }

}  // namespace mtl
