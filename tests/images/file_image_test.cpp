#include <gtest/gtest.h>

#include <cstring>

#include "images/image_test_util.h"
#include "images/registry.h"
#include "lib_test_util.h"

namespace {

using Rows = std::vector<std::vector<unsigned char>>;

// The image's rows, top row first, without padding.
Rows ImageRows(ImageHandle image) {
    const BITMAP& bm = LookupImage(image, "test")->dib.dsBm;
    Rows rows;
    for (int y = 0; y < bm.bmHeight; ++y) {
        unsigned char* row = GetImagePixelPtr(image, 0, y);
        rows.emplace_back(row, row + bm.bmWidth * (bm.bmBitsPixel / 8));
    }
    return rows;
}

using winapi::testing::GdiObjectCounts;

const std::vector<unsigned char> kRgbPixels = {10, 20, 30, 40, 50, 60};  // 2 x 1

TEST(CreateImageFromFile, ChoosesTheRoadByTextAnywhereInThePath) {
    ScratchFolder folder;
    std::vector<unsigned char> png = PngOf(2, 1, 3, kRgbPixels);
    std::vector<unsigned char> bmp = BmpOf(2, 1, 24, {}, 0, {1, 2, 3, 4, 5, 6, 0, 0});
    struct Case {
        const char* name;
        const std::vector<unsigned char>& bytes;
        int bitsPerPixel;  // 32: the PNG road; 24: the BMP road
    };
    const Case cases[] = {
        {"pic.PNG", png, 32},         {"pic.png", png, 32},  {"a.png.bmp", png, 32},
        {"old.bmp/new.png", png, 32}, {"pic.bmpx", bmp, 24}, {"pic.BMP", bmp, 24},
    };
    for (const Case& c : cases) {
        ImageHandle image = CreateImageFromFile(folder.Write(c.name, c.bytes).c_str());
        EXPECT_EQ(LookupImage(image, "test")->dib.dsBm.bmBitsPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(GetImageSizeX(image), 2) << c.name;
    }
}

TEST(CreateImageFromFileDeathTest, RefusesOtherNames) {
    for (const char* name : {"pic.Png", "pic.jpg"}) {
        EXPECT_EXIT(CreateImageFromFile(name), testing::ExitedWithCode(1),
                    "CreateImageFromFile can only load \\.bmp or \\.png images")
            << name;
    }
}

TEST(CreateImageFromFileDeathTest, MissingFilesNameThePath) {
    for (const char* name : {"/nonexistent/missing.png", "/nonexistent/missing.bmp"}) {
        EXPECT_EXIT(CreateImageFromFile(name), testing::ExitedWithCode(1),
                    std::string("Failed to load image file ") + name)
            << name;
    }
}

TEST(CreateImageFromFileDeathTest, AnUndecodablePngNamesThePath) {
    ScratchFolder folder;
    std::string path = folder.Write("broken.png", {0x89, 'P', 'N', 'G', 0, 1, 2});
    EXPECT_EXIT(CreateImageFromFile(path.c_str()), testing::ExitedWithCode(1),
                "Failed to load image file .*broken\\.png");
}

TEST(CreateImageFromFileDeathTest, ALongPathIsCutToFitTheMessage) {
    std::string path = "/" + std::string(700, 'x') + ".png";
    EXPECT_EXIT(CreateImageFromFile(path.c_str()), testing::ExitedWithCode(1),
                "Failed to load image file /x{400,484}\n");
}

TEST(CreateImageFromFile, PngIsBottomUpAndPremultiplied) {
    ScratchFolder folder;
    // 1 x 2: top (255, 128, 0, 128), bottom (10, 20, 30, 255).
    std::string path = folder.Write("a.png", PngOf(1, 2, 4, {255, 128, 0, 128, 10, 20, 30, 255}));
    ImageHandle image = CreateImageFromFile(path.c_str());
    EXPECT_EQ(ImageRows(image), (Rows{{30, 20, 10, 255}, {0, 64, 128, 128}}));
}

TEST(CreateImageFromFile, BmpVariantsLandInTheLibraryFormats) {
    ScratchFolder folder;
    const uint32_t kWhite = 0xFFFFFF;
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        int bitsPerPixel;
        Rows rows;  // top row first
    };
    const Case cases[] = {
        {"rgb24 bottom-up 2x3",
         BmpOf(2, 3, 24, {}, 0,
               {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0, 5, 5, 5, 6, 6, 6, 0, 0}),
         24,
         {{5, 5, 5, 6, 6, 6}, {3, 3, 3, 4, 4, 4}, {1, 1, 1, 2, 2, 2}}},
        {"rgb24 top-down 1x2",
         BmpOf(1, -2, 24, {}, 0, {1, 2, 3, 0, 4, 5, 6, 0}),
         24,
         {{1, 2, 3}, {4, 5, 6}}},
        {"1-bit black and white",
         BmpOf(10, 1, 1, {0, kWhite}, 2, {0xA0, 0x40, 0, 0}),
         8,
         {{255, 0, 255, 0, 0, 0, 0, 0, 0, 255}}},
        {"4-bit with one coloured entry nobody uses",
         BmpOf(2, 1, 4,
               {0x000000, 0x111111, 0x123456, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777,
                0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF},
               16, {0x13, 0, 0, 0}),
         24,
         {{0x11, 0x11, 0x11, 0x33, 0x33, 0x33}}},
        {"8-bit grey",
         BmpOf(2, 1, 8, {0x000000, 0x7F7F7F, kWhite}, 3, {2, 1, 0, 0}),
         8,
         {{255, 0x7F}}},
        {"32-bit keeps its alpha bytes",
         BmpOf(1, 1, 32, {}, 0, {1, 2, 3, 77}),
         32,
         {{1, 2, 3, 77}}},
        {"16-bit 5-5-5 becomes colours",
         BmpOf(2, 1, 16, {}, 0, {0x00, 0x7C, 0x1F, 0x00}),
         32,
         {{0, 0, 255, 255, 255, 0, 0, 255}}},
    };
    GetCanvas();  // its own bitmaps and DCs are not the loader's
    for (const Case& c : cases) {
        std::string path = folder.Write("variant.bmp", c.file);
        GdiObjectCounts before = winapi::testing::CountGdiObjects();
        ImageHandle image = CreateImageFromFile(path.c_str());
        ASSERT_NE(image, 0) << c.name;
        EXPECT_EQ(LookupImage(image, "test")->dib.dsBm.bmBitsPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(ImageRows(image), c.rows) << c.name;
        // Only the registered bitmap is new: no temporary DC or bitmap is left.
        GdiObjectCounts after = winapi::testing::CountGdiObjects();
        ++before.bitmaps;
        EXPECT_EQ(after, before) << c.name;
    }
}

TEST(CreateImageFromFile, TheSameFileTwiceGivesTwoImages) {
    ScratchFolder folder;
    std::string path = folder.Write("twice.png", PngOf(2, 1, 3, kRgbPixels));
    ImageHandle first = CreateImageFromFile(path.c_str());
    ImageHandle second = CreateImageFromFile(path.c_str());
    EXPECT_NE(first, second);
    EXPECT_NE(LookupImage(first, "test")->bitmap, LookupImage(second, "test")->bitmap);
}

}  // namespace
