// The premultiplying rows on every road against value * alpha / 255 by division: every value
// with every alpha, at every alignment, with every tail after the SIMD groups.
#include "png/premultiply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// 65536 pixels, colour bytes derived from the pixel's value and alpha so that each channel
// meets every value with every alpha, then count random pixels for the tails.
Bytes EveryPair() {
    Bytes pixels;
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        for (unsigned v = 0; v < 256; ++v) {
            pixels.insert(pixels.end(),
                          {uint8_t(v), uint8_t(255 - v), uint8_t(v * 7 + alpha), uint8_t(alpha)});
        }
    }
    return pixels;
}

Bytes RandomPixels(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes pixels(count * 4);
    for (uint8_t& b : pixels) b = uint8_t(rng());
    // Runs of eight opaque and of eight zero pixels, which the fast row may skip, among the
    // random ones.
    for (size_t i = 0; i + 64 <= pixels.size(); i += 96) {
        for (size_t j = i + 3; j < i + 32; j += 4) pixels[j] = 255;
        std::fill(pixels.begin() + i + 32, pixels.begin() + i + 64, 0);
    }
    return pixels;
}

// The pixels as the row functions must leave them: colour * alpha / 255 by division, with
// red and blue traded when swap is set.
Bytes Expected(const Bytes& in, bool swap) {
    Bytes out(in.size());
    for (size_t i = 0; i < in.size(); i += 4) {
        const unsigned alpha = in[i + 3];
        for (int c = 0; c < 3; ++c) out[i + c] = uint8_t(in[i + (swap ? 2 - c : c)] * alpha / 255);
        out[i + 3] = uint8_t(alpha);
    }
    return out;
}

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 19;

// Runs an in-place row over pixels placed offset bytes into a guarded buffer; returns the
// pixels and checks the guards.
Bytes RunInPlace(const PremultiplyRoad& r, const Bytes& pixels, size_t offset) {
    Bytes buffer(offset + pixels.size() + kGuardBytes, kGuard);
    std::copy(pixels.begin(), pixels.end(), buffer.begin() + offset);
    r.inPlace(buffer.data() + offset, pixels.size() / 4);
    for (size_t i = 0; i < offset; ++i) EXPECT_EQ(buffer[i], kGuard) << r.name << " before";
    for (size_t i = offset + pixels.size(); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], kGuard) << r.name << " after";
    return Bytes(buffer.begin() + offset, buffer.begin() + offset + pixels.size());
}

// The same for a converting row, its output offset bytes into the guarded buffer and its
// input one byte further on (PNG rows follow a filter byte).
Bytes RunConverting(const PremultiplyRoad& r, const Bytes& pixels, size_t offset) {
    Bytes input(offset + 1 + pixels.size());
    std::copy(pixels.begin(), pixels.end(), input.begin() + offset + 1);
    Bytes buffer(offset + pixels.size() + kGuardBytes, kGuard);
    r.converting(input.data() + offset + 1, buffer.data() + offset, pixels.size() / 4);
    for (size_t i = 0; i < offset; ++i) EXPECT_EQ(buffer[i], kGuard) << r.name << " before";
    for (size_t i = offset + pixels.size(); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], kGuard) << r.name << " after";
    return Bytes(buffer.begin() + offset, buffer.begin() + offset + pixels.size());
}

TEST(PremultiplyRows, EveryRoadTakesEveryValueWithEveryAlphaAtEveryAlignment) {
    const Bytes pixels = EveryPair();
    const Bytes inPlace = Expected(pixels, false), converted = Expected(pixels, true);
    for (const PremultiplyRoad& r : PremultiplyRoads()) {
        for (size_t offset = 0; offset < 32; ++offset) {
            EXPECT_EQ(RunInPlace(r, pixels, offset), inPlace) << r.name << " offset " << offset;
            EXPECT_EQ(RunConverting(r, pixels, offset), converted)
                << r.name << " offset " << offset;
        }
    }
}

TEST(PremultiplyRows, EveryRoadTouchesOnlyItsPixelsWhateverTheTail) {
    for (size_t count = 0; count <= 40; ++count) {
        const Bytes pixels = RandomPixels(count, unsigned(count));
        const Bytes inPlace = Expected(pixels, false), converted = Expected(pixels, true);
        for (const PremultiplyRoad& r : PremultiplyRoads()) {
            for (size_t offset = 0; offset < 4; ++offset) {
                EXPECT_EQ(RunInPlace(r, pixels, offset), inPlace) << r.name << " count " << count;
                EXPECT_EQ(RunConverting(r, pixels, offset), converted)
                    << r.name << " count " << count;
            }
        }
    }
}

// The rows themselves, and the road they should take on x86-64: AVX2 where the processor
// has it, SSE2 otherwise.
TEST(PremultiplyRows, TheRowsGiveTheSameBytesOnTheFastestRoad) {
    const Bytes pixels = RandomPixels(37, 5);
    Bytes inPlace = pixels, converted(pixels.size());
    PremultiplyBgraRow(inPlace.data(), 37);
    RgbaToPremultipliedBgraRow(pixels.data(), converted.data(), 37);
    EXPECT_EQ(inPlace, Expected(pixels, false));
    EXPECT_EQ(converted, Expected(pixels, true));
    const std::vector<PremultiplyRoad> roads = PremultiplyRoads();
    EXPECT_STREQ(roads.front().name, "portable");
#if defined(__x86_64__) && defined(__GNUC__)
    EXPECT_STREQ(roads.back().name, __builtin_cpu_supports("avx2") ? "avx2" : "sse2");
#endif
}

}  // namespace
