// AlphaBlend: the rounding of every byte, the row kernels, clipping, scaling and refusals.
#include <gtest/gtest.h>

#include <random>

#include "gdi_test_util.h"

namespace {

using gdi_test::Bgra;
using gdi_test::Picture;
using gdi_test::Section;
using winapi::testing::CountGdiObjects;
using winapi::testing::ReadGdiPixels;

// Fields in order: blend operation, flags, constant alpha 255 (no scaling), and per-pixel alpha.
constexpr BLENDFUNCTION kOver{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

// Pixels written as bytes blue, green, red, alpha.
constexpr uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    // Read as a little-endian word, so the bytes in memory run blue, green, red, alpha.
    return b | g << 8 | r << 16 | a << 24;
}

// One 1 x 1 blend: source and destination pixels, the constant alpha, the alpha format and the
// resulting pixel.
struct RoundingCase {
    uint32_t src, dst;
    BYTE constantAlpha;
    BYTE alphaFormat;
    uint32_t expected;
};

// Each expected byte is s + round(d x (255 - sa) / 255), clamped at 255.
TEST(AlphaBlend, RoundingTable) {
    // Worked example for the 155 case: w = 100, 200 x 100 / 255 = 78.4 rounds to 78, giving 10 +
    // 78 = 88 for blue and 155 + 78 = 233 for alpha. In the constant-128 case, 200 scales to 100
    // and 100 to 50. For the constant-51 case: blue 255 x 0.2 = 51, green 255 x 0.8 = 204, red 20
    // + 8 = 28, and alpha 51 + 204 = 255, since the source counts as opaque.
    const RoundingCase cases[] = {
        {Px(0, 0, 0, 0), Px(10, 20, 30, 40), 255, AC_SRC_ALPHA, Px(10, 20, 30, 40)},
        {Px(0, 0, 0, 255), Px(10, 20, 30, 40), 255, AC_SRC_ALPHA, Px(0, 0, 0, 255)},
        {Px(9, 8, 7, 255), Px(10, 20, 30, 40), 255, AC_SRC_ALPHA, Px(9, 8, 7, 255)},
        // d x 127 / 255: 128 -> 63.75 rounds up, 1 -> 0.498 down, 2 -> 0.996 up.
        {Px(0, 0, 0, 128), Px(128, 1, 2, 255), 255, AC_SRC_ALPHA, Px(64, 0, 1, 255)},
        {Px(128, 64, 0, 128), Px(255, 255, 255, 255), 255, AC_SRC_ALPHA, Px(255, 191, 127, 255)},
        // d x 254 / 255: 100 -> 99.6, 3 -> 2.99.
        {Px(1, 1, 1, 1), Px(100, 3, 255, 0), 255, AC_SRC_ALPHA, Px(101, 4, 255, 1)},
        // d x 100 / 255: 200 -> 78.4.
        {Px(10, 20, 30, 155), Px(200, 200, 200, 200), 255, AC_SRC_ALPHA, Px(88, 98, 108, 233)},
        // Alpha 0 is not skipped: the colour is still added.
        {Px(5, 5, 5, 0), Px(7, 7, 7, 7), 255, AC_SRC_ALPHA, Px(12, 12, 12, 7)},
        // Not validly premultiplied: saturates instead of wrapping.
        {Px(10, 0, 0, 0), Px(250, 250, 250, 250), 255, AC_SRC_ALPHA, Px(255, 250, 250, 250)},
        {Px(200, 0, 0, 100), Px(200, 0, 0, 0), 255, AC_SRC_ALPHA, Px(255, 0, 0, 100)},
        // Constant alpha scales every source byte first: round(x x 128 / 255).
        {Px(200, 100, 0, 200), Px(0, 0, 0, 0), 128, AC_SRC_ALPHA, Px(100, 50, 0, 100)},
        {Px(200, 100, 0, 200), Px(255, 255, 255, 255), 128, AC_SRC_ALPHA, Px(255, 205, 155, 255)},
        // Without per-pixel alpha the source alpha is ignored and the constant weighs.
        {Px(255, 0, 100, 7), Px(0, 255, 10, 255), 51, 0, Px(51, 204, 28, 255)},
    };
    for (const auto& c : cases) {
        // Each case gets fresh 1 x 1 sections, so no result carries into the next case.
        Section src(Bgra(1, 1)), dst(Bgra(1, 1));
        src.SetPixel32(0, 0, c.src);
        dst.SetPixel32(0, 0, c.dst);
        BLENDFUNCTION f{AC_SRC_OVER, 0, c.constantAlpha, c.alphaFormat};
        EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, f));
        EXPECT_EQ(ReadGdiPixels(dst.dc).At(0, 0), c.expected)
            << std::hex << "src " << c.src << " dst " << c.dst;
    }
}

#ifndef _WIN32
// The row kernel's roads are the subset's own.
// Every (s, sa, d): every road gives min(255, s + round(d x (255 - sa) / 255)), the
// rounding computed here without the shift trick.
TEST(AlphaBlend, EveryKernelRoadMatchesTheExactFormulaExhaustively) {
    // Each vector holds 65536 entries indexed by s * 256 + d. They are rebuilt for every sa, which
    // keeps memory at one alpha's worth.
    std::vector<uint32_t> src(256 * 256), under(256 * 256), want(256 * 256);
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) {
                const size_t i = s * 256 + d;
                src[i] = Px(s, s, s, sa);
                under[i] = Px(d, d, d, d);
                uint32_t w = 255 - sa;
                // (2dw + 255) / 510 rounds dw / 255 half up in integers. For d = 128 and w = 127:
                // 32767 / 510 = 64, matching 63.75 rounded.
                uint32_t colour = std::min<uint32_t>(255, s + (2 * d * w + 255) / 510);
                uint32_t alpha = std::min<uint32_t>(255, sa + (2 * d * w + 255) / 510);
                // With s and sa both 0, w is 255 and the formula also yields d for every byte, so
                // both branches expect the untouched pixel.
                want[i] = s == 0 && sa == 0 ? under[i] : Px(colour, colour, colour, alpha);
            }
        }
        // Each road is run once over all 65536 pixels of this alpha.
        for (const auto& road : winapi::testing::BlendRowRoads()) {
            // The destination is reset from under for each road, so no road sees another's output.
            std::vector<uint32_t> dst = under;
            road.row(dst.data(), src.data(), static_cast<int>(src.size()));
            for (size_t i = 0; i < dst.size(); ++i) {
                // ASSERT stops at the first wrong pixel and reports its s, sa and d.
                ASSERT_EQ(dst[i], want[i])
                    << road.name << " s " << i / 256 << " sa " << sa << " d " << i % 256;
            }
        }
    }
}

// Rows of every length up to 40 at every start, mixing runs of zero, opaque and other
// pixels, which the SIMD roads skip, store or blend by the group: every road gives the
// portable road's bytes and writes nothing outside the row.
TEST(AlphaBlend, EveryKernelRoadAgreesWithThePortableOneOnRandomRows) {
    const auto roads = winapi::testing::BlendRowRoads();
    // The first road is the reference, so it must be the portable one.
    ASSERT_STREQ(roads.front().name, "portable");
    // The fixed seed makes every round reproducible by its number.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const int n = static_cast<int>(rng() % 41);
        const int offset = static_cast<int>(rng() % 8);
        // The 16 spare pixels cover an offset of up to 7 plus n, and leave pixels past the row's
        // end.
        std::vector<uint32_t> src(n + 16), under(n + 16);
        for (int i = 0; i < n + 16;) {
            const uint32_t kind = rng() % 3;  // a run of zero, opaque or any pixels
            for (int run = 1 + static_cast<int>(rng() % 12); run > 0 && i < n + 16; --run, ++i)
                src[i] = kind == 0 ? 0 : kind == 1 ? (rng() | 0xFF000000u) : rng();
        }
        for (uint32_t& d : under) d = rng();
        std::vector<uint32_t> want = under;
        // The portable road's result, guard pixels included, is the expectation.
        roads.front().row(want.data() + offset, src.data() + offset, n);
        for (const auto& road : roads) {
            std::vector<uint32_t> dst = under;
            road.row(dst.data() + offset, src.data() + offset, n);
            // Whole vectors are compared, so a write before the offset or past offset + n also
            // fails.
            ASSERT_EQ(dst, want) << road.name << " round " << round;
        }
    }
}
#endif

struct PlaceCase {
    const char* name;
    int x, y, w, h;  // destination rectangle; the source is the whole 2 x 2 image
    const char* picture;
};

// An opaque 2 x 2 source "ab/cd" over a 4 x 3 destination of '.'.
TEST(AlphaBlend, ClipsAndScalesTable) {
    // The blue byte alone tells a to d apart; the background has every byte 9.
    const uint32_t a = Px(1, 0, 0, 255), b = Px(2, 0, 0, 255), c = Px(3, 0, 0, 255),
                   d = Px(4, 0, 0, 255), dot = Px(9, 9, 9, 9);
    const std::map<uint32_t, char> legend{{a, 'a'}, {b, 'b'}, {c, 'c'}, {d, 'd'}, {dot, '.'}};
    // Source pixels scale from 2 to the destination size. "doubled, off the left" spans columns -1
    // to 2 with each source pixel two wide, so column -1 loses half of a. Halving 2 x 2 into 1 x 1
    // keeps d. A zero width draws nothing and still returns TRUE.
    const PlaceCase cases[] = {
        {"inside", 1, 1, 2, 2, "....\n.ab.\n.cd.\n"},
        {"off the left", -1, 0, 2, 2, "b...\nd...\n....\n"},
        {"off the right", 3, 0, 2, 2, "...a\n...c\n....\n"},
        {"off the top", 0, -1, 2, 2, "cd..\n....\n....\n"},
        {"off the bottom", 2, 2, 2, 2, "....\n....\n..ab\n"},
        {"fully off", 4, 3, 2, 2, "....\n....\n....\n"},
        {"fully off the left", -2, 0, 2, 2, "....\n....\n....\n"},
        {"doubled", 0, 0, 4, 3, "aabb\nccdd\nccdd\n"},
        {"doubled, off the left", -1, 0, 4, 2, "abb.\ncdd.\n....\n"},
        {"halved", 1, 0, 1, 1, ".d..\n....\n....\n"},
        {"zero width", 0, 0, 0, 2, "....\n....\n....\n"},
    };
    // The same expected pictures hold for a bottom-up and a top-down source, so row order in
    // memory must not change the result.
    for (bool bottomUp : {false, true}) {
        Section src(Bgra(2, bottomUp ? 2 : -2));
        src.SetPixel32(0, 0, a);
        src.SetPixel32(1, 0, b);
        src.SetPixel32(0, 1, c);
        src.SetPixel32(1, 1, d);
        for (const auto& t : cases) {
            Section dst(Bgra(4, -3));
            dst.Fill32(dot);
            // The source is opaque, so with kOver each covered pixel becomes exactly the source
            // pixel.
            EXPECT_TRUE(AlphaBlend(dst.dc, t.x, t.y, t.w, t.h, src.dc, 0, 0, 2, 2, kOver))
                << t.name;
            EXPECT_EQ(Picture(dst.dc, legend), t.picture) << t.name << " bottom-up " << bottomUp;
        }
    }
}

struct RefusalCase {
    const char* name;
    int xs, ys, ws, hs, wd, hd;
    BLENDFUNCTION f;
    BOOL expected;
};

TEST(AlphaBlend, SourceRectangleAndParametersTable) {
    // Only operation 0 (AC_SRC_OVER), flags 0 and alpha format 0 or AC_SRC_ALPHA are accepted
    // here.
    const BLENDFUNCTION badOp{1, 0, 255, AC_SRC_ALPHA}, badFlags{AC_SRC_OVER, 1, 255, AC_SRC_ALPHA},
        badFormat{AC_SRC_OVER, 0, 255, 2};
    // The source rectangle must lie within the 3 x 2 source; for example, x 1 plus width 3 reaches
    // 4. An empty source rectangle is accepted even at the corner (3, 2), but refused when it
    // starts at x 4, past the edge.
    const RefusalCase cases[] = {
        {"whole source", 0, 0, 3, 2, 3, 2, kOver, TRUE},
        {"past the right", 1, 0, 3, 2, 3, 2, kOver, FALSE},
        {"past the bottom", 0, 1, 3, 2, 3, 2, kOver, FALSE},
        {"negative x", -1, 0, 2, 2, 2, 2, kOver, FALSE},
        {"negative y", 0, -1, 2, 2, 2, 2, kOver, FALSE},
        {"negative source width", 2, 0, -1, 2, 1, 2, kOver, FALSE},
        {"negative destination height", 0, 0, 1, 1, 1, -1, kOver, FALSE},
        {"zero-size source", 0, 0, 0, 0, 3, 2, kOver, TRUE},
        {"zero-size source at the far corner", 3, 2, 0, 0, 3, 2, kOver, TRUE},
        {"zero-size source past the edge", 4, 0, 0, 1, 3, 2, kOver, FALSE},
        {"unknown BlendOp", 0, 0, 1, 1, 1, 1, badOp, FALSE},
        {"non-zero BlendFlags", 0, 0, 1, 1, 1, 1, badFlags, FALSE},
        {"unknown AlphaFormat", 0, 0, 1, 1, 1, 1, badFormat, FALSE},
    };
    // An opaque source, so any blit that runs changes the destination.
    Section src(Bgra(3, 2));
    src.Fill32(Px(1, 2, 3, 255));
    for (const auto& c : cases) {
        Section dst(Bgra(3, 2));
        EXPECT_EQ(AlphaBlend(dst.dc, 0, 0, c.wd, c.hd, src.dc, c.xs, c.ys, c.ws, c.hs, c.f),
                  c.expected)
            << c.name;
        // After a refusal, or with an empty source, all six destination pixels must still be zero.
        if (!c.expected || c.ws == 0) {
            EXPECT_EQ(ReadGdiPixels(dst.dc).pixels, std::vector<uint32_t>(6, 0)) << c.name;
        }
    }
}

TEST(AlphaBlend, OtherRefusals) {
    // A 24-bit section has no alpha byte to use.
    Section src(Bgra(4, 4)), rgb(gdi_test::Info(4, 4, 24));
    EXPECT_FALSE(AlphaBlend(nullptr, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, kOver));
    EXPECT_FALSE(AlphaBlend(src.dc, 0, 0, 1, 1, nullptr, 0, 0, 1, 1, kOver));
    EXPECT_FALSE(AlphaBlend(src.dc, 0, 0, 1, 1, rgb.dc, 0, 0, 1, 1, kOver))
        << "per-pixel alpha needs a 32-bit source";
    // Within one section, the rectangles (0,0)-(2,2) and (1,1)-(3,3) share a pixel and are
    // refused. The disjoint (2,2)-(4,4) below is accepted.
    EXPECT_FALSE(AlphaBlend(src.dc, 1, 1, 2, 2, src.dc, 0, 0, 2, 2, kOver)) << "overlap";
    EXPECT_TRUE(AlphaBlend(src.dc, 2, 2, 2, 2, src.dc, 0, 0, 2, 2, kOver));
}

TEST(AlphaBlend, IntoOtherDepthsAndFromOtherDepthsWithoutPerPixelAlpha) {
    Section dst(gdi_test::Info(2, 1, 24)), src(Bgra(2, 1));
    src.SetPixel32(0, 0, Px(0, 0, 0, 0));
    src.SetPixel32(1, 0, Px(10, 20, 30, 255));
    // Six bytes cover two 24-bit pixels in one row.
    std::memset(dst.bits, 100, 6);
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, kOver));
    // The zero, alpha-0 source pixel leaves 100s. The opaque one writes its blue, green and red
    // bytes in that order.
    const uint8_t want[6] = {100, 100, 100, 10, 20, 30};
    EXPECT_EQ(std::memcmp(dst.bits, want, 6), 0);

    // An 8-bit grey source has no alpha, so the format is 0. Its 200 scales by 128 / 255 to 100,
    // and the source counts as opaque, giving alpha 128.
    Section grey(gdi_test::Info(1, 1, 8).Grey()), out(Bgra(1, 1));
    grey.bits[0] = 200;
    out.SetPixel32(0, 0, Px(0, 0, 0, 0));
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(out.dc, 0, 0, 1, 1, grey.dc, 0, 0, 1, 1, half));
    EXPECT_EQ(ReadGdiPixels(out.dc).At(0, 0), Px(100, 100, 100, 128));
}

TEST(AlphaBlend, LeavesNoObjectsBehind) {
    // Counts GDI objects before the sections exist and again after their scope ends. A clipped,
    // scaled blit must not leave extra objects.
    const auto start = CountGdiObjects();
    {
        Section src(Bgra(8, 8)), dst(Bgra(5, -5));
        // The result is not checked here; only the object count matters.
        AlphaBlend(dst.dc, -3, 1, 16, 3, src.dc, 0, 0, 8, 8, kOver);
    }
    EXPECT_EQ(CountGdiObjects(), start);
}

}  // namespace
