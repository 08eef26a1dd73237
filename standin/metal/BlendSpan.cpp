#include "standin/metal/BlendSpan.h"

#include "standin/metal/PixelOps.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace mtl {
namespace {

#if defined(__SSE2__)
void OverSpanSse2(uint8_t* d, const uint32_t* s, int n) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Four transparent pixels change nothing: no load, no store.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(d + static_cast<size_t>(i) * 4);
    _mm_storeu_si128(dp, Over4(sv, _mm_loadu_si128(dp)));
  }
  for (; i < n; ++i) Over(d + static_cast<size_t>(i) * 4, s[i]);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TAVRO_HAVE_AVX2_KERNEL 1
__attribute__((target("avx2"))) void OverSpanAvx2(uint8_t* d, const uint32_t* s, int n) {
  const __m256i mask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i r128 = _mm256_set1_epi16(128);
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sv, zero)) == -1) continue;
    __m256i* dp = reinterpret_cast<__m256i*>(d + static_cast<size_t>(i) * 4);
    const __m256i dv = _mm256_loadu_si256(dp);
    __m256i a = _mm256_srli_epi32(sv, 24);
    a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i inv = _mm256_sub_epi16(c255, a);
    __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dv, mask), inv), r128);
    rb = _mm256_srli_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), 8);
    __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(dv, 8), mask), inv), r128);
    ag = _mm256_srli_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), 8);
    _mm256_storeu_si256(dp, _mm256_adds_epu8(sv, _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8))));
  }
  OverSpanSse2(d + static_cast<size_t>(i) * 4, s + i, n - i);
}
#endif
#endif

using Kernel = void (*)(uint8_t*, const uint32_t*, int);

struct Chosen {
  Kernel fn;
  const char* name;
};

Chosen Choose() {
#if defined(TAVRO_HAVE_AVX2_KERNEL)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return {&OverSpanAvx2, "avx2"};
#endif
#if defined(__SSE2__)
  return {&OverSpanSse2, "sse2"};
#else
  return {&OverSpanScalar, "scalar"};
#endif
}

const Chosen& Kernel0() {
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

const char* OverSpanKernel() { return Kernel0().name; }

}  // namespace mtl
