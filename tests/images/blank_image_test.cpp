/*
 * Checks CreateImage's format matching, the row layout and grey colour table of blank images, and
 * the bounds GetImagePixelPtr enforces. Each image's DIBSECTION is read back through LookupImage.
 * Pixels outside the image end the process, so those cases run as parameterized death tests.
 */
#include <gtest/gtest.h>

#include "images/registry.h"
#include "lib_test_util.h"

namespace {

TEST(CreateImage, FindsTheFormatAnywhereInTheText) {
    struct Case {
        const char* format;
        int bitsPerPixel;  // 0: no image
    };
    // The format text is searched case-sensitively: "abgra32" and "xbgray" contain "bgra" and get
    // 32 bits, "bgrgrey" holds both "bgr" and "grey" and gets 24, while "BGRA", "rgb" and the
    // empty string give handle 0.
    const Case cases[] = {
        {"bgra", 32}, {"abgra32", 32},  {"xbgray", 32}, {"bgr", 24}, {"bgr24", 24}, {"bgrgrey", 24},
        {"grey", 8},  {"greyscale", 8}, {"gray8", 8},   {"BGRA", 0}, {"rgb", 0},    {"", 0},
    };
    for (const Case& c : cases) {
        ImageHandle image = CreateImage(5, 2, c.format);
        if (c.bitsPerPixel == 0) {
            EXPECT_EQ(image, 0) << c.format;
            continue;
        }
        ASSERT_NE(image, 0) << c.format;
        EXPECT_EQ(LookupImage(image, "test")->dib.dsBm.bmBitsPixel, c.bitsPerPixel) << c.format;
    }
}

TEST(CreateImage, RowsArePaddedAndTopDown) {
    const struct {
        const char* format;
        int rowBytes;
        int bytesPerPixel;
    } cases[] = {{"bgr", 16, 3}, {"gray", 8, 1}, {"bgra", 20, 4}};
    for (const auto& c : cases) {
        ImageHandle image = CreateImage(5, 3, c.format);
        const DIBSECTION& dib = LookupImage(image, "test")->dib;
        EXPECT_EQ(dib.dsBm.bmWidthBytes, c.rowBytes) << c.format;
        EXPECT_EQ(dib.dsBm.bmHeight, 3);
        unsigned char* row0 = GetImagePixelPtr(image, 0, 0);
        // Pixel (0, 0) is the first byte of the bits and y grows by one stride, so blank images
        // are stored top-down.
        EXPECT_EQ(row0, dib.dsBm.bmBits);
        EXPECT_EQ(GetImagePixelPtr(image, 0, 1), row0 + c.rowBytes) << c.format;
        EXPECT_EQ(GetImagePixelPtr(image, 2, 1), row0 + c.rowBytes + 2 * c.bytesPerPixel)
            << c.format;
    }
}

TEST(CreateImage, GreyImagesCarryTheGreyTable) {
    ImageHandle image = CreateImage(4, 4, "grey");
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the table only from a bitmap selected into a DC, so the grey bitmap
    // is selected into a memory DC and the previous object is put back afterwards.
    HGDIOBJ previous = SelectObject(dc, LookupImage(image, "test")->bitmap);
    RGBQUAD table[256] = {};
    ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), 256u);
    SelectObject(dc, previous);
    DeleteDC(dc);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[i].rgbBlue, i);
        EXPECT_EQ(table[i].rgbGreen, i);
        EXPECT_EQ(table[i].rgbRed, i);
    }
}

TEST(GetImagePixelPtr, AcceptsEveryPixelInside) {
    ImageHandle image = CreateImage(3, 10, "bgr");
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_NE(GetImagePixelPtr(image, x, y), nullptr);
    }
}

class PixelOutsideDeathTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PixelOutsideDeathTest, Stops) {
    auto [x, y] = GetParam();
    EXPECT_EXIT(GetImagePixelPtr(CreateImage(3, 10, "bgr"), x, y), testing::ExitedWithCode(1),
                "Requested pixel is outside image boundary");
}

// Each pair lies one step past an edge of the 3 × 10 image: y of -1 and 10, x of 3 and -1.
INSTANTIATE_TEST_SUITE_P(Bounds, PixelOutsideDeathTest,
                         testing::Values(std::pair{0, -1}, std::pair{0, 10}, std::pair{3, 0},
                                         std::pair{-1, 0}));

}  // namespace
