// Row kernels of AlphaBlend. The SIMD roads work on groups of pixels and, like the portable
// one, skip all-zero sources (nothing to add, nothing taken from the destination) and
// store fully opaque ones (the destination's weight is 0). Any other group is blended
// whole, which gives the same bytes for its zero and opaque pixels too.
#include "gdi/blend_kernel.h"

#include <algorithm>

#if defined(__SSE2__)
#define WINAPI_BLEND_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define WINAPI_BLEND_AVX2 1
#include <immintrin.h>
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

// One pixel at a time, with the same skips as the SIMD roads.
void BlendPortable(uint32_t* dst, const uint32_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t s = src[i];
        if (s == 0) continue;
        dst[i] = s >= 0xFF000000u ? s : BlendPixel(s, dst[i]);
    }
}

// Both SIMD roads blend in 16-bit lanes: t = d x (255 - sa) + 128 stays below 65536, and
// the high half of t x 257 equals (t + (t >> 8)) >> 8 for such t, so the portable road's
// rounding holds exactly; the saturating byte add gives its clamp.

#if defined(WINAPI_BLEND_SSE2)

// Groups of four pixels, then the portable road.
void BlendSse2(uint32_t* dst, const uint32_t* src, int count) {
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
    BlendPortable(dst + i, src + i, count - i);
}

#endif

#if defined(WINAPI_BLEND_AVX2)

// Groups of eight pixels, then the SSE2 road. Byte unpacking works within each 128-bit
// half, so the low 16-bit lanes hold pixels 0, 1, 4, 5 and the high ones 2, 3, 6, 7; one
// byte shuffle each spreads those pixels' 255 - sa over their lanes.
__attribute__((target("avx2"))) void BlendAvx2(uint32_t* dst, const uint32_t* src, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i c128 = _mm256_set1_epi16(128);
    const __m256i c257 = _mm256_set1_epi16(257);
    const __m256i spreadLow =
        _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                         -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spreadHigh =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, s)) continue;
        auto* out = reinterpret_cast<__m256i*>(dst + i);
        const auto full = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(s, ones)));
        if ((full & 0x88888888u) == 0x88888888u) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        const __m256i w = _mm256_xor_si256(s, ones);  // 255 - each byte
        const __m256i d = _mm256_loadu_si256(out);
        __m256i tLow = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(w, spreadLow)),
            c128);
        __m256i tHigh = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(w, spreadHigh)),
            c128);
        tLow = _mm256_mulhi_epu16(tLow, c257);
        tHigh = _mm256_mulhi_epu16(tHigh, c257);
        _mm256_storeu_si256(out, _mm256_adds_epu8(_mm256_packus_epi16(tLow, tHigh), s));
    }
    // Upper halves left dirty slow every SSE instruction after the call.
    _mm256_zeroupper();
    BlendSse2(dst + i, src + i, count - i);
}

#endif

}  // namespace

// Portable first, then SSE2 where the build targets it, then AVX2 where the processor has it.
std::vector<BlendRoad> BlendRoads() {
    std::vector<BlendRoad> roads = {{"portable", BlendPortable}};
#if defined(WINAPI_BLEND_SSE2)
    roads.push_back({"sse2", BlendSse2});
#endif
#if defined(WINAPI_BLEND_AVX2)
    if (__builtin_cpu_supports("avx2")) roads.push_back({"avx2", BlendAvx2});
#endif
    return roads;
}

// The last road, chosen on first use.
void BlendRowFast(uint32_t* dst, const uint32_t* src, int count) {
    static const auto row = BlendRoads().back().row;
    row(dst, src, count);
}

}  // namespace winapi::gdi
