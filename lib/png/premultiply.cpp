// Premultiplying rows of pixels. The SSE2 rows work on four pixels at a time in 16-bit
// lanes; the few pixels past the last group of four take the portable road.
#include "png/premultiply.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each colour byte times its pixel's alpha; opaque pixels are skipped, being unchanged.
void PremultiplyBgraRowPortable(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned alpha = pixels[3];
        if (alpha == 255) continue;
        pixels[0] = Premultiply(pixels[0], alpha);
        pixels[1] = Premultiply(pixels[1], alpha);
        pixels[2] = Premultiply(pixels[2], alpha);
    }
}

// Red and blue trade places as each colour byte is multiplied.
void RgbaToPremultipliedBgraRowPortable(const uint8_t* rgba, uint8_t* bgra, size_t count) {
    for (size_t i = 0; i < count; ++i, rgba += 4, bgra += 4) {
        const unsigned alpha = rgba[3];
        bgra[0] = Premultiply(rgba[2], alpha);
        bgra[1] = Premultiply(rgba[1], alpha);
        bgra[2] = Premultiply(rgba[0], alpha);
        bgra[3] = static_cast<uint8_t>(alpha);
    }
}

#if defined(__SSE2__)

namespace {

// Four pixels, v, multiplied at once. The even bytes (blue and red, given in even as 16-bit
// lanes) and the odd bytes (green and alpha) are multiplied in 16-bit lanes by their
// pixel's alpha, alpha itself by 255, which keeps it. The high half of p x 0x8081, shifted
// right by 7, is floor(p / 255) for every p below 65536.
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

// The blue and red lanes of four BGRA pixels.
inline __m128i BlueRed(__m128i v) {
    return _mm_and_si128(v, _mm_set1_epi16(0x00FF));
}

}  // namespace

// Eight pixels a step; a step of opaque pixels only, or of zero pixels only, is left as it
// is. (Skipping groups of four, or steps where each pixel is either, measured slower: the
// branch is taken less predictably.)
void PremultiplyBgraRow(uint8_t* pixels, size_t count) {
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
        _mm_storeu_si128(at, PremultiplyFour(v, BlueRed(v)));
        _mm_storeu_si128(at + 1, PremultiplyFour(w, BlueRed(w)));
    }
    if (i + 4 <= count) {
        auto* at = reinterpret_cast<__m128i*>(pixels + 4 * i);
        const __m128i v = _mm_loadu_si128(at);
        _mm_storeu_si128(at, PremultiplyFour(v, BlueRed(v)));
        i += 4;
    }
    PremultiplyBgraRowPortable(pixels + 4 * i, count - i);
}

// Red and blue trade places within each pixel's word before the multiplication.
void RgbaToPremultipliedBgraRow(const uint8_t* rgba, uint8_t* bgra, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i));
        const __m128i redBlue = _mm_and_si128(v, _mm_set1_epi16(0x00FF));
        const __m128i blueRed =
            _mm_or_si128(_mm_srli_epi32(redBlue, 16), _mm_slli_epi32(redBlue, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra + 4 * i), PremultiplyFour(v, blueRed));
    }
    RgbaToPremultipliedBgraRowPortable(rgba + 4 * i, bgra + 4 * i, count - i);
}

#else

// Targets without SSE2 take the portable rows.
void PremultiplyBgraRow(uint8_t* pixels, size_t count) {
    PremultiplyBgraRowPortable(pixels, count);
}

void RgbaToPremultipliedBgraRow(const uint8_t* rgba, uint8_t* bgra, size_t count) {
    RgbaToPremultipliedBgraRowPortable(rgba, bgra, count);
}

#endif
