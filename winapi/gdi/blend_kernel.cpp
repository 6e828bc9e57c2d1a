// Row kernels of AlphaBlend. The fast path works on four pixels at a time and, like the
// scalar one, skips all-zero sources (nothing to add, nothing taken from the destination)
// and stores fully opaque ones (the destination's weight is 0).
#include "gdi/blend_kernel.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace winapi::gdi {
namespace {

// One pixel of the blend, byte by byte, clamped at 255.
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    uint32_t weight = 255 - (s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = ((s >> shift) & 0xFF) + Div255Round(((d >> shift) & 0xFF) * weight);
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

// The scalar row loop, with the same skips as the fast path.
inline void BlendScalar(uint32_t* dst, const uint32_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t s = src[i];
        if (s == 0) continue;
        dst[i] = s >= 0xFF000000u ? s : BlendPixel(s, dst[i]);
    }
}

}  // namespace

// Premultiplied source-over of one row, one pixel at a time.
void BlendRowScalar(uint32_t* dst, const uint32_t* src, int count) {
    BlendScalar(dst, src, count);
}

#if defined(__SSE2__)

// Premultiplied source-over of one row, four pixels at a time in 16-bit lanes:
// t = d x (255 - sa) + 128 stays below 65536, and the high half of t x 257 equals
// (t + (t >> 8)) >> 8 for such t, so the scalar path's rounding holds exactly; the saturating
// byte add gives its clamp.
void BlendRowFast(uint32_t* dst, const uint32_t* src, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i c257 = _mm_set1_epi16(257);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
            _mm_storeu_si128(out, s);
            continue;
        }
        // 255 - sa of each pixel, spread over its four 16-bit lanes.
        __m128i w = _mm_srli_epi32(_mm_xor_si128(s, ones), 24);
        w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
        __m128i d = _mm_loadu_si128(out);
        __m128i tLo = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(w, w)), c128);
        __m128i tHi = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(w, w)), c128);
        tLo = _mm_mulhi_epu16(tLo, c257);
        tHi = _mm_mulhi_epu16(tHi, c257);
        _mm_storeu_si128(out, _mm_adds_epu8(_mm_packus_epi16(tLo, tHi), s));
    }
    BlendScalar(dst + i, src + i, count - i);
}

#else

// Premultiplied source-over of one row on targets without SSE2.
void BlendRowFast(uint32_t* dst, const uint32_t* src, int count) {
    BlendScalar(dst, src, count);
}

#endif

}  // namespace winapi::gdi
