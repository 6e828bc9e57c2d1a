// Row kernels of AlphaBlend: premultiplied source-over on BGRA words.
#pragma once

#include <cstdint>
#include <vector>

namespace winapi::gdi {

// One road of the row kernel: "portable" (plain C++, every target), "sse2", "avx2". Every
// road turns each byte of dst[i], alpha included, into min(255, s + round(d x (255 - sa) /
// 255)) where s is the same byte of src[i] and sa its alpha. Rounding is to nearest (255 is
// odd, so there are no ties); the minimum only bites for sources that are not validly
// premultiplied (a colour above its alpha), which saturate instead of wrapping.
struct BlendRoad {
    const char* name;
    void (*row)(uint32_t* dst, const uint32_t* src, int count);
};

// The roads of this build that this processor can take, slowest first. For tests, which
// hold each road to the same bytes.
std::vector<BlendRoad> BlendRoads();

// The row on the fastest road (the last of BlendRoads).
void BlendRowFast(uint32_t* dst, const uint32_t* src, int count);

// round(v / 255) for v in [0, 255 x 255]: with t = v + 128, (t + (t >> 8)) >> 8.
inline uint32_t Div255Round(uint32_t v) {
    uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

}  // namespace winapi::gdi
