// Window DC damage: every raster operation reports the clipped rectangle it wrote.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gdi_test_util.h"

namespace {

using gdi_test::Bgra;
using gdi_test::Section;

// Size of each window DC's surface; every expected damage rectangle is clipped to 8 × 6.
constexpr int kWidth = 8;
constexpr int kHeight = 6;

// A drawing operation given the DC to draw on and a 4 x 4 32-bit memory DC to read from.
using Draw = std::function<void(HDC dc, HDC source)>;

// Takes the rectangle by value so cases can pass it in braces; with no brush given it paints with
// the stock white one.
void Fill(HDC dc, RECT r, HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))) {
    FillRect(dc, &r, brush);
}

// Draws a 2 x 2 bottom-up DIB: (xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth,
// SrcHeight).
void Stretch(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs) {
    static const uint32_t bits[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    // Bgra(2, 2) is a temporary that lives to the end of the full expression, so its BITMAPINFO
    // stays valid through the call.
    StretchDIBits(dc, x, y, w, h, xs, ys, ws, hs, bits, Bgra(2, 2).get(), DIB_RGB_COLORS, SRCCOPY);
}

void Blend(HDC dc, int x, int y, int w, int h, HDC source, int xs, int ys) {
    // Always reads the whole 4 × 4 source with per-pixel alpha and full constant alpha, so only
    // the destination rectangle differs between cases.
    AlphaBlend(dc, x, y, w, h, source, xs, ys, 4, 4,
               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
}

// One case: the drawing, whether TakeWindowDCDamage must report damage, and the rectangle it must
// give (empty when none).
struct DamageCase {
    const char* name;
    Draw draw;
    bool damaged;
    RECT expected;
};

// Formats a rectangle as "left,top,right,bottom" so a mismatch prints all four edges.
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

TEST(WindowDCDamage, EachRasterOperationReportsWhatItWroteTable) {
    // Trace of "blit clipped by its source": it reads source x -2 to 2 and y 1 to 5 of the 4 × 4
    // source, so only columns 0–1 and rows 1–3 exist, landing at destination x 2–4 and y 1–4.
    const DamageCase cases[] = {
        {"nothing drawn", [](HDC, HDC) {}, false, {}},
        {"fill inside",
         [](HDC dc, HDC) {
             Fill(dc, {2, 1, 5, 3});
         },
         true,
         {2, 1, 5, 3}},
        {"fill over the top-left",
         [](HDC dc, HDC) {
             Fill(dc, {-3, -3, 2, 2});
         },
         true,
         {0, 0, 2, 2}},
        {"fill off the surface",
         [](HDC dc, HDC) {
             Fill(dc, {9, 1, 12, 3});
         },
         false,
         {}},
        {"fill with a null brush",
         [](HDC dc, HDC) {
             Fill(dc, {0, 0, 8, 6}, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
         },
         false,
         {}},
        {"two fills: their bounds",
         [](HDC dc, HDC) {
             Fill(dc, {0, 0, 1, 1});
             Fill(dc, {6, 4, 7, 5});
         },
         true,
         {0, 0, 7, 5}},
        {"blit over the bottom-right",
         [](HDC dc, HDC source) { BitBlt(dc, 6, 4, 4, 4, source, 0, 0, SRCCOPY); },
         true,
         {6, 4, 8, 6}},
        {"blit clipped by its source",
         [](HDC dc, HDC source) { BitBlt(dc, 0, 1, 4, 4, source, -2, 1, SRCCOPY); },
         true,
         {2, 1, 4, 4}},
        {"blit with another rop, refused",
         [](HDC dc, HDC source) { BitBlt(dc, 0, 0, 4, 4, source, 0, 0, 0); },
         false,
         {}},
        {"stretch doubled",
         [](HDC dc, HDC) { Stretch(dc, 1, 1, 4, 4, 0, 0, 2, 2); },
         true,
         {1, 1, 5, 5}},
        {"stretch reaching outside the DIB",
         [](HDC dc, HDC) { Stretch(dc, 3, 0, 2, 2, -1, -1, 2, 2); },
         true,
         {4, 0, 5, 1}},
        {"stretch off the surface",
         [](HDC dc, HDC) { Stretch(dc, -4, 0, 4, 4, 0, 0, 2, 2); },
         false,
         {}},
        {"blend over the bottom-left",
         [](HDC dc, HDC source) { Blend(dc, -2, 5, 4, 4, source, 0, 0); },
         true,
         {0, 5, 2, 6}},
        {"blend stretched",
         [](HDC dc, HDC source) { Blend(dc, 1, 0, 6, 2, source, 0, 0); },
         true,
         {1, 0, 7, 2}},
        {"blend of zero width",
         [](HDC dc, HDC source) { Blend(dc, 1, 0, 0, 2, source, 0, 0); },
         false,
         {}},
    };
    // One top-down 4 × 4 source shared by every case; nothing here writes to it.
    Section source(Bgra(4, -4));
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window DC per case, so damage from one case cannot carry into the next.
        HDC window = winapi::CreateWindowDC(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        c.draw(window, source.dc);
        // Seeded with a non-empty rectangle to show the call always overwrites it, with an empty
        // one when nothing was drawn.
        RECT damage{1, 1, 1, 1};
        EXPECT_EQ(winapi::TakeWindowDCDamage(window, &damage), c.damaged);
        EXPECT_EQ(Text(damage), Text(c.expected));
        EXPECT_FALSE(winapi::TakeWindowDCDamage(window, &damage)) << "taking it clears it";
        EXPECT_EQ(Text(damage), Text(RECT{}));
        winapi::DeleteWindowDC(window);
    }
}

TEST(WindowDCDamage, MemoryDCsKeepNoneAndResizingDamagesAll) {
    HDC window = winapi::CreateWindowDC(kWidth, kHeight);
    Section memory(Bgra(4, 4)), source(Bgra(4, 4));
    // The same kinds of raster operation that damaged window DCs above, run on a memory DC.
    Fill(memory.dc, {0, 0, 4, 4});
    BitBlt(memory.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCCOPY);
    Stretch(memory.dc, 0, 0, 4, 4, 0, 0, 2, 2);
    AlphaBlend(memory.dc, 0, 0, 4, 4, source.dc, 0, 0, 4, 4,
               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    RECT damage{1, 1, 1, 1};
    // Memory DCs record nothing: the call returns false and still clears the rectangle.
    EXPECT_FALSE(winapi::TakeWindowDCDamage(memory.dc, &damage));
    EXPECT_EQ(Text(damage), Text(RECT{}));
    // The window DC is only the source here.
    BitBlt(memory.dc, 0, 0, 4, 4, window, 0, 0, SRCCOPY);
    EXPECT_FALSE(winapi::TakeWindowDCDamage(window, &damage)) << "reading a window DC writes none";

    // Resizing to 3 × 9 damages the whole new surface, {0, 0, 3, 9}, with no drawing at all.
    ASSERT_TRUE(winapi::ResizeWindowDC(window, 3, 9));
    EXPECT_TRUE(winapi::TakeWindowDCDamage(window, &damage));
    EXPECT_EQ(Text(damage), Text(RECT{0, 0, 3, 9}));
    winapi::DeleteWindowDC(window);
}

}  // namespace
