/*
 * Tests CreateImageFromFile: how the path's text picks the PNG or BMP loader, the exit code and
 * standard-error lines of each refusal, and the layout and format every BMP variant ends up in.
 * Files are written into a ScratchFolder from bytes built by PngOf, BmpOf, BmpWithMasksOf or the
 * pngtest chunk helpers, then read back through LookupImage's DIBSECTION and GetImagePixelPtr.
 * Refusals end the process, so they run as death tests whose patterns use Literal to match paths
 * exactly. GDI object counts taken around each BMP load show that only the registered bitmap
 * remains.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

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
        // Width times bytes per pixel, so a 2-pixel 24-bit row yields 6 bytes and its padding to 8
        // is left out.
        rows.emplace_back(row, row + bm.bmWidth * (bm.bmBitsPixel / 8));
    }
    return rows;
}

using winapi::testing::GdiObjectCounts;

// Used wherever a small valid RGB PNG is needed.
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
    // The text is found anywhere in the path: "a.png.bmp" and "old.bmp/new.png" take the PNG road
    // and "pic.bmpx" the BMP one; all-lower and all-upper spellings are both accepted, while the
    // mixed "pic.Png" below is refused.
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
    // Neither file exists, yet the expected message is the one about the name, not a failed load.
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
    // The PNG signature's first bytes followed by garbage: the path ends in .png, and decoding
    // fails.
    std::string path = folder.Write("broken.png", {0x89, 'P', 'N', 'G', 0, 1, 2});
    EXPECT_EXIT(CreateImageFromFile(path.c_str()), testing::ExitedWithCode(1),
                "Failed to load image file .*broken\\.png");
}

TEST(CreateImageFromFileDeathTest, ALongPathIsCutToFitTheMessage) {
    // A 705-character path; the message must hold between 400 and 484 x's after the slash and then
    // end the line, so the tail of the path, ".png" included, is dropped.
    std::string path = "/" + std::string(700, 'x') + ".png";
    EXPECT_EXIT(CreateImageFromFile(path.c_str()), testing::ExitedWithCode(1),
                "Failed to load image file /x{400,484}\n");
}

// text with every character that regular expressions give a meaning escaped.
std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

TEST(CreateImageFromFileDeathTest, EveryRefusalSaysWhyOnStandardError) {
    using namespace pngtest;
    ScratchFolder folder;
    // Two rows, each a filter byte 0 followed by 3 × 3 RGB bytes.
    const Bytes rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 2 RGB
    // Builds a file whose header differs only in colour type, bit depth and interlace, so each
    // case names one combination the loader refuses.
    auto kind = [&](uint8_t colourType, uint8_t depth, uint8_t interlace) {
        Header h;
        h.colourType = colourType;
        h.bitDepth = depth;
        h.interlace = interlace;
        return PngFile(h, {IdatChunk(rows), IendChunk()});
    };
    const Bytes stream = ZlibStream(rows, {.level = 0});
    // A level-0 stream cut after 9 bytes, spread over two IDAT chunks for the split-stream
    // refusal.
    const Bytes half(stream.begin(), stream.begin() + 9);
    const Bytes rest(stream.begin() + 9, stream.end());
    // A signature and IHDR, then a chunk announcing 0x1400001 bytes with type IDAT and no data
    // after it.
    Bytes tooLarge = Join({Signature(), IhdrChunk({})});
    PutBe32(tooLarge, 0x1400001);
    tooLarge.insert(tooLarge.end(), {'I', 'D', 'A', 'T'});
    Bytes badFilter = rows;
    // Byte 10 is the second row's filter byte; 5 is beyond the highest PNG filter type, 4.
    badFilter[10] = 5;
    Header badHeader;
    // A header whose length field is 12 feeds the bad-header case.
    badHeader.length = 12;

    // Each PNG reason is the library's own text for that error, escaped so it matches literally.
    auto png = [](PngError error) { return Literal(PngErrorText(error)); };
    struct Case {
        const char* name;
        std::optional<Bytes> bytes;  // none: the file does not exist
        std::string reason;          // a regular expression
        bool convertible;            // the line tells how to convert the picture
    };
    const Case cases[] = {
        {"missing.png", std::nullopt, "the file does not exist", false},
        {"missing.bmp", std::nullopt, "the file does not exist", false},
        {"noise.bmp", Bytes{'B', 'M', 1, 2, 3}, "not a BMP file the platform can read", false},
        {"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}, png(kPngNotPng), false},
        {"palette.png", kind(3, 8, 0), png(kPngPalette), true},
        {"grey.png", kind(0, 8, 0), png(kPngGrey), true},
        {"grey-alpha.png", kind(4, 8, 0), png(kPngGreyAlpha), true},
        {"deep.png", kind(2, 16, 0), png(kPng16Bit), true},
        {"shallow.png", kind(0, 4, 0), png(kPngLowBitDepth), true},
        {"interlaced.png", kind(6, 8, 1), png(kPngInterlaced), true},
        {"split.png", PngFile({}, {Chunk("IDAT", half), Chunk("IDAT", rest), IendChunk()}),
         png(kPngSplitStream), true},
        {"huge-chunk.png", tooLarge, png(kPngChunkTooLarge), true},
        {"bad-header.png", PngFile(badHeader, {IdatChunk(rows), IendChunk()}), png(kPngBadHeader),
         false},
        {"no-end.png", PngFile({}, {IdatChunk(rows)}), png(kPngBadChunk), false},
        {"bad-zlib.png", PngFile({}, {IdatChunk(rows, {.cmf = 0x88}), IendChunk()}),
         png(kPngBadData), false},
        {"bad-filter.png", PngFile({}, {IdatChunk(badFilter), IendChunk()}), png(kPngBadFilter),
         false},
    };
    for (const Case& c : cases) {
        // Missing cases name a path in the folder without writing anything there.
        const std::string path =
            c.bytes ? folder.Write(c.name, *c.bytes) : (folder.Path() / c.name).string();
        // Convertible refusals must end their line with a png-convert command naming the quoted
        // path and OUT.png.
        const std::string ending =
            c.convertible ? "[^\n]*png-convert \"" + Literal(path) + "\" OUT\\.png\n" : "\n";
        // The orvik line with its reason must come first, then, after anything, the Failed to load
        // line with the same path.
        EXPECT_EXIT(CreateImageFromFile(path.c_str()), testing::ExitedWithCode(1),
                    "orvik: cannot load image file \"" + Literal(path) + "\": " + c.reason +
                        ending + ".*Failed to load image file " + Literal(path))
            << c.name;
    }
}

#ifndef _WIN32
// FIFOs and alarms are POSIX's; Windows has no such file to open.
// A FIFO is no picture: its open fails at once instead of waiting for a writer, and the
// program stops with the reason. An alarm ends a child that blocks.
TEST(CreateImageFromFileDeathTest, AFifoStopsTheProgramAtOnce) {
    ScratchFolder folder;
    for (const char* name : {"x.png", "x.bmp"}) {
        const std::string path = (folder.Path() / name).string();
        // Both a .png and a .bmp name over a named pipe must stop with "permission denied" instead
        // of blocking.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        EXPECT_EXIT(
            {
                alarm(30);
                CreateImageFromFile(path.c_str());
            },
            testing::ExitedWithCode(1),
            "orvik: cannot load image file \"" + Literal(path) +
                "\": permission denied\n.*Failed to load image file " + Literal(path))
            << name;
    }
}
#endif

TEST(CreateImageFromFileDeathTest, TheReasonNamesTheFullPathOfARelativeOne) {
    ScratchFolder folder;
    // The reason line must give the absolute path while the final line keeps the relative name as
    // passed.
    const std::string full = (folder.Path() / "missing.png").string();
    // The directory change happens inside the death-test statement, so it affects only the child
    // process.
    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder.Path());
            CreateImageFromFile("missing.png");
        },
        testing::ExitedWithCode(1),
        "orvik: cannot load image file \"" + Literal(full) +
            "\": the file does not exist\n.*Failed to load image file missing\\.png\n");
}

TEST(CreateImageFromFile, PngIsBottomUpAndPremultiplied) {
    ScratchFolder folder;
    // 1 x 2: top (255, 128, 0, 128), bottom (10, 20, 30, 255).
    std::string path = folder.Write("a.png", PngOf(1, 2, 4, {255, 128, 0, 128, 10, 20, 30, 255}));
    ImageHandle image = CreateImageFromFile(path.c_str());
    // Rows come back bottom row first: (10, 20, 30) stored as 30, 20, 10; the top (255, 128, 0) at
    // alpha 128 premultiplies to 128, 64, 0, stored as 0, 64, 128.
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
    // The cases expect all-grey palettes to land as 8-bit and a palette with a coloured entry as
    // 24-bit: the 1-bit bytes 0xA0, 0x40 read 1,0,1,0,0,0,0,0 then 0,1, with 1 as white. Masked
    // fields are scaled to 0..255: in the 10-bit case the word 0xFFF00200 gives red 1023 → 255,
    // blue 512 → 128 and alpha 3 → 255.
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
         BmpOf(2, 1, 32, {}, 0, {1, 2, 3, 0, 4, 5, 6, 77}),
         32,
         {{1, 2, 3, 0, 4, 5, 6, 77}}},
        {"32-bit whose fourth bytes are all 0 is opaque",
         BmpOf(2, 1, 32, {}, 0, {1, 2, 3, 0, 4, 5, 6, 0}),
         32,
         {{1, 2, 3, 255, 4, 5, 6, 255}}},
        {"32-bit fields in byte order without an alpha mask are opaque",
         BmpWithMasksOf(1, 1, 32, 40, {0xFF0000, 0xFF00, 0xFF, 0}, {1, 2, 3, 9}),
         32,
         {{1, 2, 3, 255}}},
        {"32-bit fields in byte order with an alpha mask keep the bytes",
         BmpWithMasksOf(1, 1, 32, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {1, 2, 3, 77}),
         32,
         {{1, 2, 3, 77}}},
        {"32-bit fields red first, no alpha mask",
         BmpWithMasksOf(1, 1, 32, 40, {0xFF, 0xFF00, 0xFF0000, 0}, {10, 20, 30, 0}),
         32,
         {{30, 20, 10, 255}}},
        {"32-bit fields red, green, blue, alpha",
         BmpWithMasksOf(1, 1, 32, 124, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {10, 20, 30, 40}),
         32,
         {{30, 20, 10, 40}}},
        {"32-bit fields alpha first",
         BmpWithMasksOf(1, 1, 32, 108, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {40, 30, 20, 10}),
         32,
         {{30, 20, 10, 40}}},
        {"32-bit fields of 10 bits and a 2-bit alpha",
         // red 1023, green 0, blue 512, alpha 3
         BmpWithMasksOf(1, 1, 32, 124, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
                        {0x00, 0x02, 0xF0, 0xFF}),
         32,
         {{128, 0, 255, 255}}},
        {"16-bit fields with a 1-bit alpha",
         BmpWithMasksOf(2, 1, 16, 124, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x00, 0x7C, 0xE0, 0x83}),
         32,
         {{0, 0, 255, 0, 0, 255, 0, 255}}},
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
        // The only object the load may add is the image's own bitmap.
        before.Add(&GdiObjectCounts::bitmaps, 1);
        EXPECT_EQ(after, before) << c.name;
    }
}

TEST(CreateImageFromFile, TheSameFileTwiceGivesTwoImages) {
    ScratchFolder folder;
    std::string path = folder.Write("twice.png", PngOf(2, 1, 3, kRgbPixels));
    ImageHandle first = CreateImageFromFile(path.c_str());
    ImageHandle second = CreateImageFromFile(path.c_str());
    // Loading one path twice must yield distinct handles backed by distinct bitmaps, not a shared
    // image.
    EXPECT_NE(first, second);
    EXPECT_NE(LookupImage(first, "test")->bitmap, LookupImage(second, "test")->bitmap);
}

}  // namespace
