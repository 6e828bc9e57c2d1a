// FillRect and window DCs: brushes, clipping at every edge, surfaces that resize.
#include <gdi_testing.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "gdi_test_util.h"
#include "winapi/portable.h"

namespace {

using winapi::testing::ReadGdiPixels;

// The pixels of a DC as a picture: one character per pixel, '.' for black, 'W' white,
// 'r' for RGB(255, 0, 0), '?' otherwise.
std::string Picture(HDC dc) {
    auto px = ReadGdiPixels(dc);
    std::string s;
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            // The top byte is masked off so only the colour decides the character.
            uint32_t p = px.At(x, y) & 0xFFFFFF;
            s += p == 0 ? '.' : p == 0xFFFFFF ? 'W' : p == 0xFF0000 ? 'r' : '?';
        }
        s += '\n';
    }
    return s;
}

// A rectangle and the expected 4 × 3 picture after filling it with red.
struct ClipCase {
    const char* name;
    RECT rect;
    const char* picture;
};

TEST(FillRect, ClipsAtEveryEdgeTable) {
    // "covers all" shows INT_MIN and INT_MAX edges clip to the surface without overflow; inverted
    // or empty rectangles paint nothing.
    const ClipCase cases[] = {
        {"inside", {1, 1, 3, 2}, "....\n.rr.\n....\n"},
        {"off the left", {-5, 0, 1, 3}, "r...\nr...\nr...\n"},
        {"off the right", {3, 1, 99, 2}, "....\n...r\n....\n"},
        {"off the top", {1, -9, 2, 1}, ".r..\n....\n....\n"},
        {"off the bottom", {2, 2, 3, 40}, "....\n....\n..r.\n"},
        {"covers all", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, "rrrr\nrrrr\nrrrr\n"},
        {"fully off", {4, 0, 9, 3}, "....\n....\n....\n"},
        {"fully above", {0, -3, 4, 0}, "....\n....\n....\n"},
        {"inverted", {3, 2, 1, 1}, "....\n....\n....\n"},
        {"empty", {1, 1, 1, 3}, "....\n....\n....\n"},
    };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    for (const auto& c : cases) {
        // Each case gets a fresh black 4 × 3 surface.
        HDC dc = gdi_test::NewSurfaceDC(4, 3);
        // FillRect must report success even when the rectangle misses the surface or is empty.
        EXPECT_NE(FillRect(dc, &c.rect, red), 0) << c.name;
        EXPECT_EQ(Picture(dc), c.picture) << c.name;
        gdi_test::DeleteSurfaceDC(dc);
    }
    DeleteObject(red);
}

TEST(FillRect, NullBrushUsesTheSelectedOne) {
    HDC dc = gdi_test::NewSurfaceDC(3, 1);
    RECT first{0, 0, 1, 1}, second{1, 0, 2, 1}, third{2, 0, 3, 1};
    EXPECT_NE(FillRect(dc, &first, nullptr), 0);  // default brush: white
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    // The null brush falls back to the red brush now selected.
    EXPECT_NE(FillRect(dc, &second, nullptr), 0);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_NE(FillRect(dc, &third, nullptr), 0);  // hollow: paints nothing
    // One pixel per fill: white, red, then untouched black.
    EXPECT_EQ(Picture(dc), "Wr.\n");
    // Restoring the old brush releases red before it is deleted.
    SelectObject(dc, old);
    DeleteObject(red);
    gdi_test::DeleteSurfaceDC(dc);
}

#ifndef _WIN32
// The window DC's own surface is the subset's.
TEST(FillRect, WritesZeroInTheFourthByte) {
    HDC dc = winapi::CreateWindowDC(1, 1);
    auto s = winapi::GetWindowDCSurface(dc);
    // All four bytes start at 0x77 so each must be written by the fill.
    std::memset(s.bits, 0x77, 4);
    RECT r{0, 0, 1, 1};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &r, brush);
    // RGB(1, 2, 3) lands as blue, green, red bytes 3, 2, 1, with the fourth byte cleared.
    EXPECT_EQ(s.bits[0], 3);
    EXPECT_EQ(s.bits[1], 2);
    EXPECT_EQ(s.bits[2], 1);
    EXPECT_EQ(s.bits[3], 0);
    DeleteObject(brush);
    winapi::DeleteWindowDC(dc);
}
#endif

TEST(FillRect, Failures) {
    HDC dc = gdi_test::NewSurfaceDC(1, 1);
    RECT r{0, 0, 1, 1};
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    // A null DC fails.
    EXPECT_EQ(FillRect(nullptr, &r, nullptr), 0);
    // Wine reads through the null rectangle and ends the process.
    if (!UnderWine()) {
        EXPECT_EQ(FillRect(dc, nullptr, nullptr), 0);
    }
    // A pen handle passed as the brush fails.
    EXPECT_EQ(FillRect(dc, &r, HBRUSH(pen)), 0);
    DeleteObject(pen);
    gdi_test::DeleteSurfaceDC(dc);
}

TEST(FillRect, IntoEachDibDepth) {
    // Every depth stores the brush colour so that it reads back as white.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        // A header followed by a two-entry table, black then white, so the palettized depths can
        // store white.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[2];
        } info{{sizeof(BITMAPINFOHEADER), 9, 2, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 2, 0},
               {{0, 0, 0, 0}, {255, 255, 255, 0}}};
        // 9 pixels wide, so a 1-bit row needs 9 bits and crosses a byte boundary, and a 4-bit row
        // spans 5 bytes.
        HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     nullptr, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ initial = SelectObject(dc, b);
        // Only row 1, columns 1 to 7, so the picture keeps black in row 0 and at both ends of row
        // 1.
        RECT r{1, 1, 8, 2};
        FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(Picture(dc), ".........\n.WWWWWWW.\n") << bits << " bits";
        // The bitmap is selected out before it is deleted.
        SelectObject(dc, initial);
        DeleteDC(dc);
        DeleteObject(b);
    }
}

#ifndef _WIN32
// Resizing a window DC is the subset's way of following its window.
TEST(WindowDC, ResizeKeepsTopLeftPixels) {
    HDC dc = winapi::CreateWindowDC(3, 2);
    RECT all{0, 0, 3, 2}, corner{2, 1, 3, 2};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &corner, red);
    // Growing to 4 × 3 keeps the 3 × 2 pixels in place and adds black ones on the right and
    // bottom.
    ASSERT_TRUE(winapi::ResizeWindowDC(dc, 4, 3));
    EXPECT_EQ(Picture(dc), "WWW.\nWWr.\n....\n");
    // Shrinking to 2 × 1 keeps only the top-left pixels.
    ASSERT_TRUE(winapi::ResizeWindowDC(dc, 2, 1));
    EXPECT_EQ(Picture(dc), "WW\n");
    auto s = winapi::GetWindowDCSurface(dc);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 1);
    // Stride 8 is 2 pixels × 4 bytes.
    EXPECT_EQ(s.stride, 8);
    EXPECT_NE(s.bits, nullptr);

    HDC memory = CreateCompatibleDC(nullptr);
    // A memory DC cannot be resized and has no window surface.
    EXPECT_FALSE(winapi::ResizeWindowDC(memory, 2, 2));
    EXPECT_EQ(winapi::GetWindowDCSurface(memory).bits, nullptr);
    winapi::DeleteWindowDC(memory);  // not a window DC: ignored
    EXPECT_TRUE(DeleteDC(memory));
    DeleteObject(red);
    winapi::DeleteWindowDC(dc);
    // After deletion the handle yields no surface.
    EXPECT_EQ(winapi::GetWindowDCSurface(dc).bits, nullptr);
}
#endif

}  // namespace
