// Row kernels of AlphaBlend: premultiplied source-over on BGRA words.
#pragma once

#include <cstdint>

namespace winapi::gdi {

// Every byte of dst[i], alpha included, becomes min(255, s + round(d x (255 - sa) / 255))
// where s is the same byte of src[i] and sa its alpha. Rounding is to nearest (255 is odd,
// so there are no ties); the minimum only bites for sources that are not validly
// premultiplied (a colour above its alpha), which saturate instead of wrapping.
void BlendRowScalar(uint32_t* dst, const uint32_t* src, int count);

// The same bytes as BlendRowScalar; SIMD where the target has it.
void BlendRowFast(uint32_t* dst, const uint32_t* src, int count);

// round(v / 255) for v in [0, 255 x 255]: with t = v + 128, (t + (t >> 8)) >> 8.
inline uint32_t Div255Round(uint32_t v) {
    uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

}  // namespace winapi::gdi
