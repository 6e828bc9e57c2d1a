// Premultiplying rows of pixels. The SIMD roads multiply in 16-bit lanes, four pixels at a
// time with SSE2 and eight with AVX2 (chosen at run time, as the baseline target lacks it);
// the few pixels past the last whole group take the portable road.
#include "png/premultiply.h"

// Every x86-64 compiler has SSE2; MSVC just does not say so with __SSE2__.
#if defined(__SSE2__) || defined(_M_X64)
#define ORVIK_PREMULTIPLY_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define ORVIK_PREMULTIPLY_AVX2 1
#include <immintrin.h>
#endif

namespace {

// Each colour byte times its pixel's alpha; opaque pixels are skipped, being unchanged.
void InPlacePortable(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned alpha = pixels[3];
        if (alpha == 255) continue;
        pixels[0] = Premultiply(pixels[0], alpha);
        pixels[1] = Premultiply(pixels[1], alpha);
        pixels[2] = Premultiply(pixels[2], alpha);
    }
}

// Red and blue trade places as each colour byte is multiplied.
void ConvertingPortable(const uint8_t* rgba, uint8_t* bgra, size_t count) {
    for (size_t i = 0; i < count; ++i, rgba += 4, bgra += 4) {
        const unsigned alpha = rgba[3];
        bgra[0] = Premultiply(rgba[2], alpha);
        bgra[1] = Premultiply(rgba[1], alpha);
        bgra[2] = Premultiply(rgba[0], alpha);
        bgra[3] = static_cast<uint8_t>(alpha);
    }
}

// Both SIMD roads multiply the same way. The even bytes of each pixel (blue and red, or red
// and blue before they trade places) and the odd bytes (green and alpha) are multiplied in
// 16-bit lanes by the pixel's alpha, the alpha lane by 255, which keeps it. The high half
// of p x 0x8081, shifted right by 7, is floor(p / 255) for every p below 65536. A step of
// opaque pixels only, or of zero pixels only, is left as it is. (Skipping each half of a
// step, or steps where each pixel is either, measured slower: the branch is taken less
// predictably.)

#if defined(ORVIK_PREMULTIPLY_SSE2)

// Four pixels, v, whose even bytes are the 16-bit lanes of even.
inline __m128i PremultiplyFour(__m128i v, __m128i even) {
    const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i alphaBy255 = _mm_set1_epi32(0x00FF0000);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i alpha = _mm_srli_epi32(v, 24);
    __m128i evenProduct = _mm_mullo_epi16(even, _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)));
    __m128i oddProduct = _mm_mullo_epi16(_mm_srli_epi16(v, 8), _mm_or_si128(alpha, alphaBy255));
    evenProduct = _mm_srli_epi16(_mm_mulhi_epu16(evenProduct, reciprocal), 7);
    oddProduct = _mm_slli_epi16(_mm_mulhi_epu16(oddProduct, reciprocal), 1);
    return _mm_or_si128(evenProduct, _mm_and_si128(oddProduct, highBytes));
}

// The 16-bit lanes of the even bytes.
inline __m128i EvenBytes(__m128i v) {
    return _mm_and_si128(v, _mm_set1_epi16(0x00FF));
}

// The even bytes with the two of each pixel traded.
inline __m128i EvenBytesSwapped(__m128i v) {
    const __m128i even = EvenBytes(v);
    return _mm_or_si128(_mm_srli_epi32(even, 16), _mm_slli_epi32(even, 16));
}

// Steps of eight pixels, then one group of four.
void InPlaceSse2(uint8_t* pixels, size_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(-1);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(pixels + 4 * i);
        const __m128i v = _mm_loadu_si128(at);
        const __m128i w = _mm_loadu_si128(at + 1);
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, w), ones)) & 0x8888) == 0x8888 ||
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, w), zero)) == 0xFFFF)
            continue;
        _mm_storeu_si128(at, PremultiplyFour(v, EvenBytes(v)));
        _mm_storeu_si128(at + 1, PremultiplyFour(w, EvenBytes(w)));
    }
    if (i + 4 <= count) {
        auto* at = reinterpret_cast<__m128i*>(pixels + 4 * i);
        const __m128i v = _mm_loadu_si128(at);
        _mm_storeu_si128(at, PremultiplyFour(v, EvenBytes(v)));
        i += 4;
    }
    InPlacePortable(pixels + 4 * i, count - i);
}

// Groups of four pixels.
void ConvertingSse2(const uint8_t* rgba, uint8_t* bgra, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra + 4 * i),
                         PremultiplyFour(v, EvenBytesSwapped(v)));
    }
    ConvertingPortable(rgba + 4 * i, bgra + 4 * i, count - i);
}

#endif

#if defined(ORVIK_PREMULTIPLY_AVX2)

// Eight pixels, v, whose even bytes are the 16-bit lanes of even. A byte shuffle puts each
// pixel's alpha into both of its 16-bit lanes at once.
__attribute__((target("avx2"))) inline __m256i PremultiplyEight(__m256i v, __m256i even) {
    const __m256i highBytes = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i alphaBy255 = _mm256_set1_epi32(0x00FF0000);
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<short>(0x8081));
    const __m256i spreadAlpha =
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                         7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i alpha = _mm256_shuffle_epi8(v, spreadAlpha);
    __m256i evenProduct = _mm256_mullo_epi16(even, alpha);
    __m256i oddProduct =
        _mm256_mullo_epi16(_mm256_srli_epi16(v, 8), _mm256_or_si256(alpha, alphaBy255));
    evenProduct = _mm256_srli_epi16(_mm256_mulhi_epu16(evenProduct, reciprocal), 7);
    oddProduct = _mm256_slli_epi16(_mm256_mulhi_epu16(oddProduct, reciprocal), 1);
    return _mm256_or_si256(evenProduct, _mm256_and_si256(oddProduct, highBytes));
}

// The 16-bit lanes of the even bytes.
__attribute__((target("avx2"))) inline __m256i EvenBytes(__m256i v) {
    return _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
}

// The even bytes with the two of each pixel traded.
__attribute__((target("avx2"))) inline __m256i EvenBytesSwapped(__m256i v) {
    const __m256i even = EvenBytes(v);
    return _mm256_or_si256(_mm256_srli_epi32(even, 16), _mm256_slli_epi32(even, 16));
}

// Steps of eight pixels.
__attribute__((target("avx2"))) void InPlaceAvx2(uint8_t* pixels, size_t count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(-1);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + 4 * i);
        const __m256i v = _mm256_loadu_si256(at);
        const unsigned opaque =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, ones)));
        if ((opaque & 0x88888888u) == 0x88888888u ||
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)) == -1)
            continue;
        _mm256_storeu_si256(at, PremultiplyEight(v, EvenBytes(v)));
    }
    // The compiler leaves the upper halves dirty before a tail call, which slows every
    // SSE instruction after it.
    _mm256_zeroupper();
    InPlacePortable(pixels + 4 * i, count - i);
}

// Steps of eight pixels.
__attribute__((target("avx2"))) void ConvertingAvx2(const uint8_t* rgba, uint8_t* bgra,
                                                    size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgba + 4 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgra + 4 * i),
                            PremultiplyEight(v, EvenBytesSwapped(v)));
    }
    _mm256_zeroupper();
    ConvertingPortable(rgba + 4 * i, bgra + 4 * i, count - i);
}

#endif

// The fastest road, chosen on first use.
const PremultiplyRoad& FastestRoad() {
    static const PremultiplyRoad road = PremultiplyRoads().back();
    return road;
}

}  // namespace

// Portable first, then SSE2 where the build targets it, then AVX2 where the processor has it.
std::vector<PremultiplyRoad> PremultiplyRoads() {
    std::vector<PremultiplyRoad> roads = {{"portable", InPlacePortable, ConvertingPortable}};
#if defined(ORVIK_PREMULTIPLY_SSE2)
    roads.push_back({"sse2", InPlaceSse2, ConvertingSse2});
#endif
#if defined(ORVIK_PREMULTIPLY_AVX2)
    if (__builtin_cpu_supports("avx2")) roads.push_back({"avx2", InPlaceAvx2, ConvertingAvx2});
#endif
    return roads;
}

// The in-place row of the fastest road.
void PremultiplyBgraRow(uint8_t* pixels, size_t count) {
    FastestRoad().inPlace(pixels, count);
}

// The converting row of the fastest road.
void RgbaToPremultipliedBgraRow(const uint8_t* rgba, uint8_t* bgra, size_t count) {
    FastestRoad().converting(rgba, bgra, count);
}
