// StretchDIBits: straight copies and scaling from 1-32 bit DIBs in either row order.
#include <gtest/gtest.h>

#include "gdi_test_util.h"

namespace {

using gdi_test::Bgra;
using gdi_test::Info;
using gdi_test::Section;
using winapi::testing::ReadGdiPixels;

// A DIB in program memory: its header and rows laid out in memory order.
struct Dib {
    Info info;
    std::vector<uint8_t> bits;
};

// The picture "rows" (top row first, one byte string per row) stored in the DIB's order.
Dib MakeDib(Info info, const std::vector<std::vector<uint8_t>>& rows) {
    // Each row is padded to a multiple of 4 bytes: width 3 at 8 bits is (24 + 31) / 32 * 4 = 4
    // bytes, at 24 bits (72 + 31) / 32 * 4 = 12, and at 4 bits (12 + 31) / 32 * 4 = 4.
    int stride = (info.header.biWidth * info.header.biBitCount + 31) / 32 * 4;
    // The buffer holds one stride per given row and starts zeroed, so the padding after each row's
    // bytes stays 0.
    Dib d{info, std::vector<uint8_t>(rows.size() * stride, 0)};
    // A negative height marks a top-down DIB, the same sign rule used for every Info and Bgra in
    // this file.
    bool topDown = info.header.biHeight < 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        // A bottom-up DIB stores the picture's last row first: with 2 rows, picture row 0 goes to
        // memory row 1.
        size_t memoryRow = topDown ? y : rows.size() - 1 - y;
        std::memcpy(&d.bits[memoryRow * stride], rows[y].data(), rows[y].size());
    }
    return d;
}

// Puts v in each of the three low bytes, with the top byte 0: Grey(100) is 0x00646464.
uint32_t Grey(uint32_t v) {
    return v << 16 | v << 8 | v;
}

struct CopyCase {
    const char* name;
    Info info;
    std::vector<std::vector<uint8_t>> rows;  // 3 x 2 picture, top row first
};

// Straight copies of the same 3 x 2 picture, whatever the depth and row order.
TEST(StretchDIBits, StraightCopyTable) {
    // The expected pixels assume that, after Grey(), an 8-bit index v reads back as Grey(v).
    Info grey(3, 2, 8), greyTopDown(3, -2, 8);
    grey.Grey();
    greyTopDown.Grey();
    Info low(3, 2, 4), mono(3, -2, 1);
    // Entry i is grey i * 16, so the 4-bit indices 6 and 0xC show as Grey(96) and Grey(192).
    for (int i = 0; i < 16; ++i) low.colors[i] = {BYTE(i * 16), BYTE(i * 16), BYTE(i * 16), 0};
    // Index 1 is white, and index 0 is expected to read back as 0.
    mono.colors[1] = {255, 255, 255, 0};
    // Destination pixels in reading order: top row left to right, then the next row.
    const std::vector<uint32_t> wantGrey{Grey(0),  Grey(100), Grey(200),
                                         Grey(50), Grey(150), Grey(250)};
    // Every case holds the same picture: 24-bit rows give three equal bytes per pixel, and 32-bit
    // rows add a fourth byte of 0.
    const CopyCase cases[] = {
        {"8-bit grey, bottom-up", grey, {{0, 100, 200}, {50, 150, 250}}},
        {"8-bit grey, top-down", greyTopDown, {{0, 100, 200}, {50, 150, 250}}},
        {"24-bit, bottom-up",
         Info(3, 2, 24),
         {{0, 0, 0, 100, 100, 100, 200, 200, 200}, {50, 50, 50, 150, 150, 150, 250, 250, 250}}},
        {"24-bit, top-down",
         Info(3, -2, 24),
         {{0, 0, 0, 100, 100, 100, 200, 200, 200}, {50, 50, 50, 150, 150, 150, 250, 250, 250}}},
        {"32-bit, bottom-up",
         Info(3, 2, 32),
         {{0, 0, 0, 0, 100, 100, 100, 0, 200, 200, 200, 0},
          {50, 50, 50, 0, 150, 150, 150, 0, 250, 250, 250, 0}}},
        {"32-bit, top-down",
         Info(3, -2, 32),
         {{0, 0, 0, 0, 100, 100, 100, 0, 200, 200, 200, 0},
          {50, 50, 50, 0, 150, 150, 150, 0, 250, 250, 250, 0}}},
    };
    for (const auto& c : cases) {
        Dib dib = MakeDib(c.info, c.rows);
        Section dst(Bgra(3, -2));
        // StretchDIBits returns the number of scan lines copied, here both rows of the picture.
        EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits.data(), dib.info.get(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2)
            << c.name;
        EXPECT_EQ(ReadGdiPixels(dst.dc).pixels, wantGrey) << c.name;
    }
    // Sub-byte depths: 4-bit indices (0x0, 0x6, 0xC / 0x3, 0x9, 0xF) and a 1-bit pattern.
    Dib four = MakeDib(low, {{0x06, 0xC0}, {0x39, 0xF0}});
    // The destination here is bottom-up, yet the same top-row-first order is expected back.
    Section dst4(Bgra(3, 2));
    StretchDIBits(dst4.dc, 0, 0, 3, 2, 0, 0, 3, 2, four.bits.data(), four.info.get(),
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(
        ReadGdiPixels(dst4.dc).pixels,
        (std::vector<uint32_t>{Grey(0), Grey(96), Grey(192), Grey(48), Grey(144), Grey(240)}));
    // One bit per pixel, leftmost first: 0xA0 is 101 (white, 0, white) and 0x40 is 010.
    Dib one = MakeDib(mono, {{0xA0}, {0x40}});
    Section dst1(Bgra(3, 2));
    StretchDIBits(dst1.dc, 0, 0, 3, 2, 0, 0, 3, 2, one.bits.data(), one.info.get(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(ReadGdiPixels(dst1.dc).pixels,
              (std::vector<uint32_t>{Grey(255), 0, Grey(255), 0, Grey(255), 0}));
}

struct ScaleCase {
    const char* name;
    int xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc;
    // One line of letters per destination row, top first; '.' is a pixel still 0.
    const char* picture;
};

// Source picture "abcd/efgh/ijkl" (4 x 3, 8-bit); destination 4 x 3 of '.'.
TEST(StretchDIBits, ScalingAndClippingTable) {
    // The expected pictures agree with sampling each destination pixel's centre. For "halved", the
    // row is 0.5 * 3 = 1.5, giving row 1 (efgh), and the columns are 1 and 3, giving f and h. For
    // "three columns to two", 0.75 and 2.25 give columns 0 and 2 (a, c). For "source past the
    // DIB", only columns 2 and 3 exist, so just two are drawn.
    const ScaleCase cases[] = {
        {"straight", 0, 0, 4, 3, 0, 0, 4, 3, "abcd\nefgh\nijkl\n"},
        {"halved", 0, 0, 2, 1, 0, 0, 4, 3, "fh..\n....\n....\n"},
        {"three columns to two", 0, 0, 2, 1, 0, 0, 3, 1, "ac..\n....\n....\n"},
        {"doubled corner", 0, 0, 4, 3, 0, 0, 2, 2, "aabb\neeff\neeff\n"},
        {"off the left and top", -1, -1, 4, 3, 0, 0, 4, 3, "fgh.\njkl.\n....\n"},
        {"off the right and bottom", 2, 1, 4, 3, 0, 0, 4, 3, "....\n..ab\n..ef\n"},
        {"fully off", 4, 0, 4, 3, 0, 0, 4, 3, "....\n....\n....\n"},
        {"source past the DIB", 0, 0, 4, 3, 2, 0, 4, 3, "cd..\ngh..\nkl..\n"},
    };
    const char letters[] = "abcdefghijkl";
    // A destination pixel no case wrote to stays 0 and prints as '.'.
    std::map<uint32_t, char> legend{{0, '.'}};
    // Index 10 + i prints as letter i, so 'a' is index 10 and 'l' is index 21.
    for (int i = 0; i < 12; ++i) legend[Grey(10 + i)] = letters[i];
    for (bool bottomUp : {true, false}) {
        // The same picture runs through every case in both row orders.
        Info info(4, bottomUp ? 3 : -3, 8);
        info.Grey();
        Dib dib = MakeDib(info, {{10, 11, 12, 13}, {14, 15, 16, 17}, {18, 19, 20, 21}});
        for (const auto& c : cases) {
            Section dst(Bgra(4, -3));
            // A bottom-up DIB counts its source y from the bottom row, so the top-based ySrc
            // becomes 3 - ySrc - hSrc. For "doubled corner", 3 - 0 - 2 = 1 selects picture rows 0
            // and 1.
            StretchDIBits(dst.dc, c.xDest, c.yDest, c.wDest, c.hDest, c.xSrc,
                          bottomUp ? 3 - c.ySrc - c.hSrc : c.ySrc, c.wSrc, c.hSrc, dib.bits.data(),
                          dib.info.get(), DIB_RGB_COLORS, SRCCOPY);
            EXPECT_EQ(gdi_test::Picture(dst.dc, legend), c.picture)
                << c.name << (bottomUp ? " bottom-up" : " top-down");
        }
    }
}

// With source y 0 and height 2, a bottom-up DIB of picture rows 1, 2, 3 gives its bottom two rows,
// 2 and 3, in top-to-bottom order.
TEST(StretchDIBits, SourceOriginOfABottomUpDibIsItsBottomRow) {
    Info info(1, 3, 8);
    info.Grey();
    Dib dib = MakeDib(info, {{1}, {2}, {3}});  // picture top to bottom
    Section dst(Bgra(1, -2));
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 2, 0, 0, 1, 2, dib.bits.data(), dib.info.get(),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(ReadGdiPixels(dst.dc).pixels, (std::vector<uint32_t>{Grey(2), Grey(3)}));
}

TEST(StretchDIBits, Refusals) {
    Info info(2, 2, 8);
    info.Grey();
    // Eight bytes cover two padded 4-byte rows of the 2 x 2, 8-bit DIB.
    std::vector<uint8_t> bits(8, 9);
    Section dst(Bgra(2, 2));
    // 7 bits per pixel is not a DIB depth.
    Info bad(2, 2, 7);
    struct Case {
        const char* name;
        HDC dc;
        int wDest, wSrc;
        const void* bits;
        const BITMAPINFO* info;
        UINT usage;
        DWORD rop;
    };
    // Each row changes one argument from an otherwise good call. "rop" uses a raster operation
    // other than SRCCOPY, and "mirrored" uses a negative source width.
    const Case cases[] = {
        {"rop", dst.dc, 2, 2, bits.data(), info.get(), DIB_RGB_COLORS, 0x00F00021},
        {"palette usage", dst.dc, 2, 2, bits.data(), info.get(), DIB_PAL_COLORS, SRCCOPY},
        {"no bits", dst.dc, 2, 2, nullptr, info.get(), DIB_RGB_COLORS, SRCCOPY},
        {"no header", dst.dc, 2, 2, bits.data(), nullptr, DIB_RGB_COLORS, SRCCOPY},
        {"bad depth", dst.dc, 2, 2, bits.data(), bad.get(), DIB_RGB_COLORS, SRCCOPY},
        {"no DC", nullptr, 2, 2, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY},
        {"zero width", dst.dc, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY},
        {"mirrored", dst.dc, 2, -2, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            StretchDIBits(c.dc, 0, 0, c.wDest, 2, 0, 0, c.wSrc, 2, c.bits, c.info, c.usage, c.rop),
            0)
            << c.name;
    }
    // After every refusal, the destination is still all 0, so no refused call drew anything.
    EXPECT_EQ(ReadGdiPixels(dst.dc).pixels, std::vector<uint32_t>(4, 0));
}

}  // namespace
