/*
 * Tests the canvas window and its offscreen surface. It covers the window's size, place and style,
 * how painting copies the surface and fills white beyond it, and how FillRectangle maps through
 * the origin and y axis and invalidates. It also checks that resizing, colour changes and deletion
 * leave GDI object counts as expected. GetCanvas gives the shared canvas; tests that need a fresh
 * one build a SimpleCanvas directly.
 */
#include "canvas/simple_canvas.h"

#include <gtest/gtest.h>

#include "lib_test_util.h"

namespace {

using namespace winapi::testing;

// Colours as 0xRRGGBB, the form BitmapPixel and Rgb return here; blue, for example, is 0x0000FF.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

TEST(GetCanvas, MakesOneHiddenWindowWithAWhiteSurface) {
    SimpleCanvasApp* canvas = GetCanvas();
    EXPECT_EQ(GetCanvas(), canvas);
    HWND hwnd = CanvasWindow();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    RECT client = {};
    RECT outer = {};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // The window is placed at 200,100, and with its frame it is larger than the 640 x 480 client
    // area.
    EXPECT_EQ(outer.left, 200);
    EXPECT_EQ(outer.top, 100);
    EXPECT_GT(outer.right - outer.left, 640);
    EXPECT_GT(outer.bottom - outer.top, 480);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE),
              static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));

    SIZE size = {};
    GetBitmapDimensionEx(canvas->offscreenBitmap, &size);
    EXPECT_EQ(size.cx, 2048);
    EXPECT_EQ(size.cy, 2048);
    // White up to 1280 x 1024; the rest as the bitmap was made.
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 0, 0), kWhite);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 1279, 1023), kWhite);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 1280, 0), kBlack);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 0, 1024), kBlack);
    EXPECT_EQ(GetTextColor(canvas->GetOffscreenDC()), RGB(0, 0, 0));
}

TEST(SimpleCanvasApp, SizesAreClientSizes) {
    SimpleCanvasApp* canvas = GetCanvas();
    HWND hwnd = CanvasWindow();
    // SetSize sets the client area and leaves the window where it was; SetPositionAndSize also
    // moves the outer corner.
    canvas->SetSize(300, 200);
    RECT client = {};
    RECT outer = {};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(outer.left, 200);  // not moved
    canvas->SetPositionAndSize(10, 20, 100, 50);
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
}

TEST(SimpleCanvas, PaintShowsTheSurfaceAndWhiteBeyondIt) {
    SimpleCanvasApp* canvas = GetCanvas();
    HWND hwnd = CanvasWindow();
    canvas->SetDrawColor(RGB(255, 0, 0));
    // A red strip on the last columns of the 2048-wide surface, then a client area wider and
    // taller than the surface.
    canvas->FillRectangle(2040, 0, 2048, 10);
    canvas->SetSize(2100, 2060);
    ShowCanvas(true);
    EXPECT_EQ(Rgb(PresentedPixel(hwnd, 0, 0)), kWhite);
    EXPECT_EQ(Rgb(PresentedPixel(hwnd, 2047, 5)), 0xFF0000u);
    EXPECT_EQ(Rgb(PresentedPixel(hwnd, 2047, 1500)), kBlack);  // surface beyond the white part
    EXPECT_EQ(Rgb(PresentedPixel(hwnd, 2048, 5)), kWhite);     // right strip
    EXPECT_EQ(Rgb(PresentedPixel(hwnd, 2099, 2059)), kWhite);
    EXPECT_EQ(Rgb(PresentedPixel(hwnd, 5, 2048)), kWhite);  // bottom strip
}

TEST(SimpleCanvas, FillRectangleFillsAndInvalidatesTheMappedRectangle) {
    SimpleCanvasApp* canvas = GetCanvas();
    HWND hwnd = CanvasWindow();
    ShowCanvas(true);  // paints and validates everything
    canvas->originX = 50;
    canvas->originY = 100;
    canvas->yAxisSign = -1;
    canvas->SetDrawColor(RGB(0, 0, 255));
    // With originX 50, originY 100 and yAxisSign -1, x 0 to 10 maps to 50 to 60, and rows 0 to 4
    // map to screen rows 100 down to 96, so the update rectangle is 96 to 101, exclusive.
    canvas->FillRectangle(0, 0, 10, 5);
    RECT update = {};
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 50);
    EXPECT_EQ(update.right, 60);
    EXPECT_EQ(update.top, 96);  // rows originY - 4 to originY
    EXPECT_EQ(update.bottom, 101);
    HBITMAP surface = canvas->offscreenBitmap;
    EXPECT_EQ(BitmapPixel(surface, 50, 96), 0x0000FFu);
    EXPECT_EQ(BitmapPixel(surface, 59, 100), 0x0000FFu);
    EXPECT_EQ(BitmapPixel(surface, 60, 100), kWhite);
    EXPECT_EQ(BitmapPixel(surface, 50, 95), kWhite);
    EXPECT_EQ(BitmapPixel(surface, 50, 101), kWhite);
}

TEST(SimpleCanvas, SetOffscreenSizeKeepsThePictureAndOneBitmap) {
    SimpleCanvasApp* canvas = GetCanvas();
    canvas->SetDrawColor(RGB(0, 255, 0));
    canvas->FillRectangle(5, 5, 10, 10);
    GdiObjectCounts before = CountGdiObjects();
    // Equal counts at the end show that each resize frees the old bitmap; the pixels drawn at 5,5
    // survive both the shrink and the regrow.
    canvas->SetOffscreenSize(100, 100);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 6, 6), 0x00FF00u);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 99, 99), kWhite);
    canvas->SetOffscreenSize(300, 300);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 6, 6), 0x00FF00u);
    EXPECT_EQ(BitmapPixel(canvas->offscreenBitmap, 200, 200), kBlack);  // as made
    EXPECT_EQ(CountGdiObjects(), before);
}

// A SimpleCanvas made on its own gets its surface from the first GetOffscreenDC: one bitmap and
// one memory DC, sized to the client area.
TEST(SimpleCanvas, FirstMemoryDCGetsAClientSizedSurface) {
    SimpleCanvas canvas;
    canvas.SetSize(150, 140);
    RECT client = {};
    GetClientRect(canvas.GetHandle(), &client);
    GdiObjectCounts before = CountGdiObjects();
    canvas.GetOffscreenDC();
    SIZE size = {};
    GetBitmapDimensionEx(canvas.offscreenBitmap, &size);
    EXPECT_EQ(size.cx, client.right);
    EXPECT_EQ(size.cy, client.bottom);
    GdiObjectCounts after = CountGdiObjects();
    EXPECT_EQ(after.bitmaps, before.bitmaps + 1);
    EXPECT_EQ(after.memoryDCs, before.memoryDCs + 1);
}

TEST(SimpleCanvas, SetOffscreenSizeFirstLeavesExactlyOneBitmap) {
    SimpleCanvas canvas;
    canvas.SetSize(150, 140);
    GdiObjectCounts before = CountGdiObjects();
    // Setting the size before any surface exists makes exactly one bitmap, of the size asked for
    // rather than the client size.
    canvas.SetOffscreenSize(80, 60);
    EXPECT_EQ(CountGdiObjects().bitmaps, before.bitmaps + 1);
    SIZE size = {};
    GetBitmapDimensionEx(canvas.offscreenBitmap, &size);
    EXPECT_EQ(size.cx, 80);
}

TEST(SimpleCanvas, DrawColourKeepsOneBrushAndOnePen) {
    SimpleCanvasApp* canvas = GetCanvas();
    GdiObjectCounts before = CountGdiObjects();
    // Ten colour changes leave the counts unchanged, so each replaces its brush and pen; the text
    // colour follows the last one.
    for (int i = 0; i < 10; ++i) canvas->SetDrawColor(RGB(i, i, i));
    EXPECT_EQ(CountGdiObjects(), before);
    EXPECT_EQ(GetTextColor(canvas->GetOffscreenDC()), RGB(9, 9, 9));
}

TEST(SimpleCanvas, DeletingReleasesEverythingButTheWindowDC) {
    GdiObjectCounts before = CountGdiObjects();
    {
        // Leaving this scope must free its bitmap, memory DC, brush and pen; the window DC is not
        // counted.
        SimpleCanvas canvas;
        canvas.SetSize(100, 100);
        canvas.SetDrawColor(RGB(1, 2, 3));
        canvas.FillRectangle(0, 0, 5, 5);
    }
    GdiObjectCounts after = CountGdiObjects();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.memoryDCs, before.memoryDCs);
    EXPECT_EQ(after.brushes, before.brushes);
    EXPECT_EQ(after.pens, before.pens);
}

TEST(SimpleCanvas, AClickGivesItTheFocus) {
    HWND hwnd = CanvasWindow();
    ShowCanvas(true);
    SetFocus(nullptr);
    for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        // Focus is cleared before each press, so each button must give the focus on its own.
        SetFocus(nullptr);
        SendMessageW(hwnd, press, 0, MAKELPARAM(1, 1));
        EXPECT_EQ(GetFocus(), hwnd) << press;
    }
}

}  // namespace
