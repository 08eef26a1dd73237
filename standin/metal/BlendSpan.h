// Premultiplied source-over of a run of BGRA8 pixels onto the target, the
// integer steps of the rasteriser's one-pixel path (Scale255 of the target by
// 255 - source alpha, then a saturating add), four or eight pixels at a time.
// The widest kernel this processor runs is chosen once, at first use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mtl {

// d[i] = s[i] over d[i] for i in [0, n). Source pixels of alpha 255 replace
// the target; fully transparent ones leave it as it is.
void OverSpan(uint8_t* d, const uint32_t* s, int n);

// The same through the portable one-pixel steps only (tests compare the
// vector kernels with it).
void OverSpanScalar(uint8_t* d, const uint32_t* s, int n);

// d[i] = (s[i] times a256 / 256) over d[i], a256 in 0..256: the steps of
// Scale256 and then Over, so that a run resolved once blends at any quad
// alpha exactly as a draw that scaled every sample would.
void OverSpanScaled(uint8_t* d, const uint32_t* s, int n, uint32_t a256);
void OverSpanScaledScalar(uint8_t* d, const uint32_t* s, int n, uint32_t a256);

// The name of the kernel OverSpan uses: "avx512", "avx2", "sse2" or
// "scalar" (TAVRO_NO_AVX512 in the environment keeps to AVX2).
const char* OverSpanKernel();

}  // namespace mtl
