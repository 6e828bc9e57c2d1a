// BitBlt: conversion from every depth, clipping on both bitmaps, overlap, refusals.
#include <gtest/gtest.h>

#include "gdi_test_util.h"

namespace {

using gdi_test::Bgra;
using gdi_test::Info;
using gdi_test::Picture;
using gdi_test::Section;
using winapi::testing::ReadGdiPixels;

// One four-pixel source row in a given depth, with masks used only for bitfield formats.
struct FormatCase {
    const char* name;
    int bits;
    DWORD compression;
    DWORD masks[3];
    std::vector<uint8_t> row;        // the source's first row, 4 pixels
    std::vector<uint32_t> expected;  // BGRX words read from the 32-bit destination
};

TEST(BitBlt, ConvertsEveryDepthTo32BitTable) {
    // Palette entries read blue, green, red, so {10, 20, 30} becomes 0x1E140A. 0x60 is bits 0110,
    // giving indices 0, 1, 1, 0. Index 3 and 200 are past biClrUsed and read as black. In 5-5-5,
    // 0x4210 has 16 in each channel, and 16 x 255 / 31 = 131.6 rounds to 0x84. In 5-6-5, green 1
    // gives 255 / 63 rounded to 4.
    const FormatCase cases[] = {
        {"1 bit", 1, BI_RGB, {}, {0x60}, {0x1E140A, 0x3C3228, 0x3C3228, 0x1E140A}},
        {"4 bits", 4, BI_RGB, {}, {0x01, 0x23}, {0x1E140A, 0x3C3228, 0x5A5046, 0}},
        {"8 bits", 8, BI_RGB, {}, {2, 1, 0, 200}, {0x5A5046, 0x3C3228, 0x1E140A, 0}},
        // 5-5-5: a channel v becomes round(v x 255 / 31).
        {"16 bits 5-5-5",
         16,
         BI_RGB,
         {},
         {0x00, 0x7C, 0x01, 0x00, 0xE0, 0x03, 0x10, 0x42},
         {0xFF0000, 0x000008, 0x00FF00, 0x848484}},
        {"16 bits 5-6-5",
         16,
         BI_BITFIELDS,
         {0xF800, 0x07E0, 0x001F},
         {0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0x1F, 0x00},
         {0xFF0000, 0x00FF00, 0x000400, 0x0000FF}},
        {"24 bits",
         24,
         BI_RGB,
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
        {"32 bits keep the fourth byte",
         32,
         BI_RGB,
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}},
        {"32 bits with swapped masks",
         32,
         BI_BITFIELDS,
         {0xFF, 0xFF00, 0xFF0000},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {0x010203, 0x050607, 0x090A0B, 0x0D0E0F}},
    };
    for (const auto& c : cases) {
        // A one-row image is the same bottom-up or top-down, so both heights share one
        // expectation.
        for (int height : {1, -1}) {
            Info info(4, height, c.bits, c.compression);
            if (c.bits <= 8) {
                // Only the first three palette entries count as used.
                info.header.biClrUsed = 3;  // entry 3 onwards: black
                info.colors[0] = {10, 20, 30, 0};
                info.colors[1] = {40, 50, 60, 0};
                info.colors[2] = {70, 80, 90, 0};
            } else {
                // Copies the masks for deeper formats; under BI_RGB the array is all zero.
                std::memcpy(info.masks, c.masks, sizeof c.masks);
            }
            Section src(info), dst(Bgra(4, 1));
            // The row goes at the start of the bits, which for one row is the only row.
            std::memcpy(src.bits, c.row.data(), c.row.size());
            EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
            EXPECT_EQ(ReadGdiPixels(dst.dc).pixels, c.expected) << c.name;
        }
    }
}

TEST(BitBlt, Writes24And8BitDestinations) {
    Section src(Bgra(3, 1)), rgb(Info(3, 1, 24));
    // The top byte of 0xFF010203 is dropped, and the 24-bit pixel gets bytes 3, 2, 1.
    src.SetPixel32(0, 0, 0xFF010203);
    src.SetPixel32(1, 0, 0x00FFFFFF);
    src.SetPixel32(2, 0, 0x00000000);
    EXPECT_TRUE(BitBlt(rgb.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
    const uint8_t want[9] = {3, 2, 1, 255, 255, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rgb.bits, want, 9), 0);

    Info palette(3, 1, 8);
    palette.header.biClrUsed = 2;
    palette.colors[0] = {0, 0, 0, 0};
    palette.colors[1] = {250, 250, 250, 0};  // nearest for white; black for the dark ones
    Section indexed(palette);
    EXPECT_TRUE(BitBlt(indexed.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
    // White matches entry 1 most closely; 0x010203 and black match entry 0.
    const uint8_t wantIndices[3] = {0, 1, 0};
    EXPECT_EQ(std::memcmp(indexed.bits, wantIndices, 3), 0);

    // Same layout: indices copied as they are, even ones past the used table.
    Section copy(palette);
    // Index 7 is beyond the two used entries. It survives the copy, so the indices are not mapped
    // through the palette.
    indexed.bits[2] = 7;
    EXPECT_TRUE(BitBlt(copy.dc, 0, 0, 3, 1, indexed.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(std::memcmp(copy.bits, indexed.bits, 3), 0);
}

struct ClipCase {
    const char* name;
    int x, y, cx, cy, x1, y1;
    const char* picture;
};

// A 3 x 3 source "abc/def/ghi" copied into a 4 x 3 destination of '.'.
TEST(BitBlt, ClipsToBothBitmapsTable) {
    // With x1 = -1, source column -1 does not exist, so destination column 0 stays '.' and a lands
    // in column 1. The huge case clips the INT_MAX sizes to the area both bitmaps share and yields
    // the plain copy.
    const ClipCase cases[] = {
        {"whole", 0, 0, 3, 3, 0, 0, "abc.\ndef.\nghi.\n"},
        {"off the destination's left", -1, 0, 3, 3, 0, 0, "bc..\nef..\nhi..\n"},
        {"off the destination's right", 2, 0, 3, 3, 0, 0, "..ab\n..de\n..gh\n"},
        {"off the destination's top", 0, -2, 3, 3, 0, 0, "ghi.\n....\n....\n"},
        {"off the destination's bottom", 1, 2, 3, 3, 0, 0, "....\n....\n.abc\n"},
        {"off the source's left", 0, 0, 3, 3, -1, 0, ".ab.\n.de.\n.gh.\n"},
        {"off the source's right", 0, 0, 3, 3, 2, 0, "c...\nf...\ni...\n"},
        {"off the source's top", 0, 0, 3, 3, 0, -1, "....\nabc.\ndef.\n"},
        {"off the source's bottom", 0, 0, 3, 3, 0, 2, "ghi.\n....\n....\n"},
        {"fully off the destination", 4, 0, 3, 3, 0, 0, "....\n....\n....\n"},
        {"fully off the source", 0, 0, 3, 3, 0, 3, "....\n....\n....\n"},
        {"negative width", 0, 0, -3, 3, 0, 0, "....\n....\n....\n"},
        {"huge", -1000, -1000, INT_MAX, INT_MAX, -1000, -1000, "abc.\ndef.\nghi.\n"},
    };
    // '.' stands for 0, the value of any destination pixel the copy leaves alone.
    std::map<uint32_t, char> legend{{0, '.'}};
    for (bool srcBottomUp : {false, true}) {
        Section src(Bgra(3, srcBottomUp ? 3 : -3));
        for (int i = 0; i < 9; ++i) {
            src.SetPixel32(i % 3, i / 3, 0x100 + i);
            legend[0x100 + i] = static_cast<char>('a' + i);
        }
        for (const auto& c : cases) {
            // The destination runs the opposite way to the source, so rows must be matched by
            // position, not by memory order.
            Section dst(Bgra(4, srcBottomUp ? -3 : 3));
            EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.cx, c.cy, src.dc, c.x1, c.y1, SRCCOPY));
            EXPECT_EQ(Picture(dst.dc, legend), c.picture) << c.name;
        }
    }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    std::map<uint32_t, char> legend;
    for (bool bottomUp : {false, true}) {
        for (int i = 0; i < 9; ++i) legend[0x100 + i] = static_cast<char>('a' + i);
        struct Case {
            int x, y, x1, y1;
            const char* picture;
        };
        for (const Case& c :
             {Case{1, 1, 0, 0, "abc\ndab\ngde\n"}, Case{0, 0, 1, 1, "efc\nhif\nghi\n"}}) {
            Section s(Bgra(3, bottomUp ? 3 : -3));
            for (int i = 0; i < 9; ++i) s.SetPixel32(i % 3, i / 3, 0x100 + i);
            EXPECT_TRUE(BitBlt(s.dc, c.x, c.y, 2, 2, s.dc, c.x1, c.y1, SRCCOPY));
            EXPECT_EQ(Picture(s.dc, legend), c.picture);
        }
    }
}

TEST(BitBlt, BetweenCompatibleBitmapsAndWindowDCs) {
    // A 3 x 2 DC from the shared helpers, paired with a memory DC holding a compatible 2 x 2
    // bitmap.
    HDC window = gdi_test::NewSurfaceDC(3, 2);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP surface = CreateCompatibleBitmap(window, 2, 2);
    // The DC's first bitmap is kept so it can be selected back before the surface is deleted.
    HGDIOBJ initial = SelectObject(memory, surface);
    RECT r{0, 0, 2, 2};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(memory, &r, brush);
    // Copies the filled 2 x 2 into window columns 1 and 2. Copying back from the window's origin
    // then gives '.' then 'x'.
    EXPECT_TRUE(BitBlt(window, 1, 0, 2, 2, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(Picture(window, {{0, '.'}, {0x010203, 'x'}}), ".xx\n.xx\n");
    EXPECT_TRUE(BitBlt(memory, 0, 0, 2, 2, window, 0, 0, SRCCOPY));
    EXPECT_EQ(Picture(memory, {{0, '.'}, {0x010203, 'x'}}), ".x\n.x\n");
    // The surface is selected out before DeleteObject, since GDI does not delete a bitmap still
    // selected into a DC.
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(surface);
    DeleteObject(brush);
    gdi_test::DeleteSurfaceDC(window);
}

TEST(BitBlt, Refusals) {
    Section a(Bgra(2, 2)), b(Bgra(2, 2));
    b.Fill32(7);
    // A raster operation built from the pattern rather than the source is refused.
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, 0x00F00021));  // PATCOPY
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, b.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    // A bitmap handle passed where a DC is expected is refused.
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, HDC(a.bitmap), 0, 0, SRCCOPY));
    // No refused call may touch a, so all four of its pixels stay zero.
    EXPECT_EQ(ReadGdiPixels(a.dc).pixels, std::vector<uint32_t>(4, 0));
}

}  // namespace
