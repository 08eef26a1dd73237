// The integer steps of one BGRA8 pixel that every path of the software
// device shares, so that the vector kernels and the one-pixel path agree bit
// for bit.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mtl {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// (a * (256 - f) + b * f) / 256, rounded, per 8-bit channel, f in 0..256.
inline uint32_t Lerp256(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}
// Every channel times k / 256, rounded, k in 0..256.
inline uint32_t Scale256(uint32_t c, uint32_t k) {
  const uint32_t rb = (((c & 0x00FF00FFu) * k + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((c >> 8) & 0x00FF00FFu) * k + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}
// Every channel times k / 255 (rounded), k in 0..255.
inline uint32_t Scale255(uint32_t c, uint32_t k) {
  uint32_t rb = (c & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((c >> 8) & 0x00FF00FFu) * k + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}
// Per-channel add, saturating at 255.
inline uint32_t AddSat(uint32_t a, uint32_t b) {
  uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}
// Premultiplied source-over of s onto the pixel at d.
inline void Over(uint8_t* d, uint32_t s) {
  const uint32_t sa = s >> 24;
  if (sa == 255) {
    Store32(d, s);
  } else if (s != 0) {
    Store32(d, AddSat(s, Scale255(Load32(d), 255 - sa)));
  }
}


#if defined(__SSE2__)
// Four pixels of premultiplied source-over at once: the steps of Over.
inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i mask = _mm_set1_epi32(0x00FF00FF);
  __m128i a = _mm_srli_epi32(s, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i r128 = _mm_set1_epi16(128);
  __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, mask), inv), r128);
  rb = _mm_srli_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), 8);
  __m128i ag = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 8), mask), inv), r128);
  ag = _mm_srli_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), 8);
  return _mm_adds_epu8(s, _mm_or_si128(rb, _mm_slli_epi16(ag, 8)));
}
#endif

}  // namespace mtl
