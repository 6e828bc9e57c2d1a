// Painting: update regions, window DCs and their surfaces, and what reaches the screen.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "winapi/user/user_fixture.h"

namespace {

using winapi::testing::PresentedPixel;
using winapi::testing::SurfacePixel;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Compares all four edges one by one, so two empty rectangles with different corners count as
// different; the update tables rely on the empty case being exactly {0, 0, 0, 0}.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Paint tests use windows whose client area is width x height at the screen's corner.
class Paint : public UserTest {
  protected:
    // The base TearDown runs first and resets USER state; only then are the brushes deleted,
    // including one that EraseWithTheClassBrush registers as a class background.
    void TearDown() override {
        UserTest::TearDown();
        for (HBRUSH brush : brushes) DeleteObject(brush);
    }

    // Adds the frame so the client area is exactly width x height; for example, a 100 x 100 client
    // makes a 116 x 139 window at the origin.
    HWND Window(DWORD style, int width, int height, const WCHAR* className = kClass) {
        return Create(style, 0, 0, width + kFrameWidth, height + kFrameHeight, nullptr, className);
    }

    // Every brush made here is kept for TearDown to delete. Each call makes a new brush, even for
    // a colour already used, so a PaintWith hook adds one brush per WM_PAINT.
    HBRUSH Brush(COLORREF color) {
        brushes.push_back(CreateSolidBrush(color));
        return brushes.back();
    }

    void Fill(HDC dc, RECT rect, COLORREF color) { FillRect(dc, &rect, Brush(color)); }

    // Makes WM_PAINT fill the update region with a colour, recording rcPaint and fErase.
    void PaintWith(COLORREF* color) {
        // The hook reads *color at each paint, so a test can change the colour between pumps; the
        // pointed-to variable must outlive the hook. Returning 0 keeps WM_PAINT from
        // DefWindowProcW, while every other message returns nullopt and falls through to it in
        // Record.
        hook = [this, color](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            // painted and erase grow by one entry per WM_PAINT, in arrival order, so a test can
            // count paints and inspect each one.
            painted.push_back(ps.rcPaint);
            erase.push_back(ps.fErase);
            FillRect(ps.hdc, &ps.rcPaint, Brush(*color));
            EndPaint(hwnd, &ps);
            return 0;
        };
    }

    std::vector<HBRUSH> brushes;
    std::vector<RECT> painted;
    std::vector<BOOL> erase;
};

TEST_F(Paint, PaintedPixelsReachTheScreen) {
    COLORREF color = kGreen;
    PaintWith(&color);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100);
    // No WM_PAINT has been dispatched yet, so the screen still holds the untouched black.
    EXPECT_EQ(PresentedPixel(hwnd, 5, 5), kBlack) << "nothing painted yet";
    Pump();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(Same(painted[0], RECT{0, 0, 100, 100})) << "the first show invalidates it all";
    EXPECT_EQ(PresentedPixel(hwnd, 0, 0), kGreen);
    EXPECT_EQ(PresentedPixel(hwnd, 99, 99), kGreen);
    // Column 100 lies just past a 100-wide client, so it reads as CLR_INVALID rather than a
    // colour.
    EXPECT_EQ(PresentedPixel(hwnd, 100, 0), CLR_INVALID);

    color = kRed;
    RECT part = {10, 10, 20, 20};
    // FALSE adds the rectangle without asking for erasing; the second entry of erase checks that.
    InvalidateRect(hwnd, &part, FALSE);
    EXPECT_EQ(PresentedPixel(hwnd, 15, 15), kGreen) << "invalidating draws nothing";
    Pump();
    EXPECT_EQ(PresentedPixel(hwnd, 15, 15), kRed);
    EXPECT_EQ(PresentedPixel(hwnd, 9, 9), kGreen);
    EXPECT_EQ(PresentedPixel(hwnd, 20, 20), kGreen);
    EXPECT_EQ(erase, (std::vector<BOOL>{TRUE, FALSE}))
        << "showing asks for erasing, a class without a brush leaves it undone";
}

TEST_F(Paint, APaintEndedByEndPaintIsPresentedOnce) {
    COLORREF color = kGreen;
    PaintWith(&color);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20);
    Pump();
    winapi::testing::ScreenWindow screen;
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    // The present count is taken after the first paint settles, so only presents caused by the
    // second paint are counted.
    const int before = screen.presents;
    color = kRed;
    RECT part = {5, 5, 10, 10};
    InvalidateRect(hwnd, &part, FALSE);
    Pump();
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    EXPECT_EQ(screen.presents, before + 1) << "EndPaint's, not DispatchMessageW's too";
    EXPECT_EQ(PresentedPixel(hwnd, 7, 7), kRed);
}

TEST_F(Paint, ADispatchedPaintReachesTheScreenEvenWithoutEndPaint) {
    // This hook never calls EndPaint, yet the test expects the blue fill on screen after the pump.
    hook = [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        Fill(BeginPaint(hwnd, &ps), ps.rcPaint, kBlue);
        return 0;
    };
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20);
    Pump();
    EXPECT_EQ(PresentedPixel(hwnd, 19, 19), kBlue);
}

TEST_F(Paint, AnOwnDcIsTheSameEveryTimeAndReachesTheScreenAtTheNextPump) {
    // With CS_OWNDC, GetDC gives the same DC on every call, and the DC stays usable after
    // ReleaseDC returns 1.
    ASSERT_NE(RegisterRecorder(WSTR("own dc"), CS_OWNDC, nullptr), 0);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW, 50, 40, WSTR("own dc"));
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(hwnd), dc);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    EXPECT_EQ(GetDC(hwnd), dc);
    Fill(dc, RECT{0, 0, 50, 40}, kBlue);
    // SurfacePixel reads the window's surface, where drawing lands at once; PresentedPixel reads
    // what has reached the screen.
    EXPECT_EQ(SurfacePixel(hwnd, 49, 39), kBlue);
    Pump();
    winapi::testing::ScreenWindow screen;
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    // The window was created without WS_VISIBLE, so the pump presents nothing even though the
    // surface was drawn on.
    EXPECT_EQ(screen.presents, 0) << "a hidden window shows nothing";

    ShowWindow(hwnd, SW_SHOW);
    Pump();
    EXPECT_EQ(PresentedPixel(hwnd, 49, 39), kBlue);
    Fill(dc, RECT{0, 0, 10, 10}, kRed);
    EXPECT_EQ(PresentedPixel(hwnd, 5, 5), kBlue);
    MSG msg;
    // A single PeekMessageW on an empty queue returns FALSE but still counts as a pump, and the
    // red drawn outside WM_PAINT is presented there.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(PresentedPixel(hwnd, 5, 5), kRed) << "drawing outside WM_PAINT, shown at the pump";
}

TEST_F(Paint, AHeldDcIsPresentedAtAPumpOnlyWhenDrawingChangedIt) {
    ASSERT_NE(RegisterRecorder(WSTR("own dc"), CS_OWNDC, nullptr), 0);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, WSTR("own dc"));
    HDC dc = GetDC(hwnd);
    Pump();
    winapi::testing::ScreenWindow screen;
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    const int settled = screen.presents;
    MSG msg;
    // Three empty peeks with no drawing between them must leave the present count unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    EXPECT_EQ(screen.presents, settled) << "an idle pump presents nothing";

    // The fill reaches past the 40 x 30 client, so only 30..40 x 20..30 is drawn. Pixel (39, 29)
    // turns green, while (29, 19), just outside the fill, stays black.
    Fill(dc, RECT{30, 20, 50, 40}, kGreen);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    EXPECT_EQ(screen.presents, settled + 1);
    EXPECT_EQ(PresentedPixel(hwnd, 39, 29), kGreen) << "the clipped fill reached the screen";
    EXPECT_EQ(PresentedPixel(hwnd, 29, 19), kBlack);
    // The first peek took the damage, so this one has nothing new to present.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    EXPECT_EQ(screen.presents, settled + 1) << "the damage was taken";
}

TEST_F(Paint, ReleaseDcPresents) {
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30);
    Pump();
    HDC dc = GetDC(hwnd);
    Fill(dc, RECT{0, 0, 30, 30}, kBlue);
    // Releasing a null DC fails with 0 and presents nothing; only releasing the real DC shows the
    // blue.
    EXPECT_EQ(ReleaseDC(hwnd, nullptr), 0);
    EXPECT_EQ(PresentedPixel(hwnd, 1, 1), kBlack);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    EXPECT_EQ(PresentedPixel(hwnd, 1, 1), kBlue);
    // GetDC(nullptr) gives no DC here.
    EXPECT_EQ(GetDC(nullptr), nullptr) << "there is no screen DC";
}

TEST_F(Paint, TheSurfaceKeepsItsPixelsAtTheTopLeftWhenTheWindowResizes) {
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100);
    Pump();
    HDC dc = GetDC(hwnd);
    Fill(dc, RECT{0, 0, 100, 100}, kRed);
    Fill(dc, RECT{0, 0, 10, 10}, kBlue);
    // SWP_NOMOVE, SWP_NOZORDER and SWP_NOACTIVATE make size the only thing that changes.
    const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

    // Growing to 150 x 120 keeps the old pixels at the top left, leaves the new area black, and
    // makes column 150 invalid.
    SetWindowPos(hwnd, nullptr, 0, 0, 150 + kFrameWidth, 120 + kFrameHeight, keep);
    EXPECT_EQ(GetDC(hwnd), dc) << "the same DC, resized";
    EXPECT_EQ(SurfacePixel(hwnd, 5, 5), kBlue);
    EXPECT_EQ(SurfacePixel(hwnd, 99, 99), kRed);
    EXPECT_EQ(SurfacePixel(hwnd, 100, 50), kBlack);
    EXPECT_EQ(SurfacePixel(hwnd, 149, 119), kBlack);
    EXPECT_EQ(SurfacePixel(hwnd, 150, 0), CLR_INVALID);

    // Shrinking to 20 x 20 crops from the right and bottom, so (5, 5) keeps its blue and (15, 15)
    // its red.
    SetWindowPos(hwnd, nullptr, 0, 0, 20 + kFrameWidth, 20 + kFrameHeight, keep);
    EXPECT_EQ(SurfacePixel(hwnd, 5, 5), kBlue);
    EXPECT_EQ(SurfacePixel(hwnd, 15, 15), kRed);
    EXPECT_EQ(SurfacePixel(hwnd, 30, 30), CLR_INVALID);
    Pump();
    EXPECT_EQ(PresentedPixel(hwnd, 5, 5), kBlue);
    EXPECT_EQ(PresentedPixel(hwnd, 19, 19), kRed);
}

TEST_F(Paint, ASizeChangeInvalidatesPerTheClassStyles) {
    struct Case {
        const char* name;
        UINT classStyle;
        SIZE size;
        RECT update;  // empty: nothing to paint
    };
    // Each case starts from a 100 x 100 client. With no style, growing to 150 x 100 invalidates
    // only the new strip 100..150. CS_HREDRAW invalidates everything on any width change but only
    // the strip on a height change. Shrinking with no style invalidates nothing.
    const Case cases[] = {
        {"no style, wider: the new strip", 0, {150, 100}, {100, 0, 150, 100}},
        {"no style, taller: the new strip", 0, {100, 130}, {0, 100, 100, 130}},
        {"no style, smaller: nothing", 0, {50, 50}, {0, 0, 0, 0}},
        {"CS_HREDRAW, wider: everything", CS_HREDRAW, {150, 100}, {0, 0, 150, 100}},
        {"CS_HREDRAW, taller: the new strip", CS_HREDRAW, {100, 130}, {0, 100, 100, 130}},
        {"CS_HREDRAW, narrower: everything", CS_HREDRAW, {50, 100}, {0, 0, 50, 100}},
        {"CS_VREDRAW, wider: the new strip", CS_VREDRAW, {150, 100}, {100, 0, 150, 100}},
        {"CS_VREDRAW, taller: everything", CS_VREDRAW, {100, 130}, {0, 0, 100, 130}},
        {"both, smaller: everything", CS_HREDRAW | CS_VREDRAW, {60, 70}, {0, 0, 60, 70}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case registers its own class, named "class a", "class b" and so on, because it
        // needs a different style and RegisterClassW fails for a name already in use.
        std::u16string name = u"class " + std::u16string(1, static_cast<char16_t>(u'a' + n++));
        ASSERT_NE(RegisterRecorder(W(name.c_str()), c.classStyle, nullptr), 0);
        HWND hwnd = Window(WS_OVERLAPPEDWINDOW, 100, 100, W(name.c_str()));
        // Clears the update region left by creation, so only the resize counts. The window is
        // hidden, yet it still gathers an update region.
        ValidateRect(hwnd, nullptr);
        SetWindowPos(hwnd, nullptr, 0, 0, c.size.cx + kFrameWidth, c.size.cy + kFrameHeight,
                     SWP_NOMOVE | SWP_NOZORDER);
        RECT update;
        // GetUpdateRect returns nonzero exactly when the region is not empty.
        EXPECT_EQ(GetUpdateRect(hwnd, &update, FALSE), IsRectEmpty(&c.update) ? FALSE : TRUE);
        EXPECT_TRUE(Same(update, c.update));
        DestroyWindow(hwnd);
    }
}

TEST_F(Paint, EraseWithTheClassBrush) {
    ASSERT_NE(RegisterRecorder(WSTR("brushed"), 0, Brush(RGB(10, 20, 30))), 0);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, WSTR("brushed"));
    log.clear();
    Pump();
    // WM_ERASEBKGND comes after WM_PAINT because DefWindowProcW handles the paint and the erase
    // arrives during that handling.
    ExpectLog({{WM_PAINT}, {WM_ERASEBKGND}});
    EXPECT_EQ(PresentedPixel(hwnd, 39, 39), RGB(10, 20, 30));

    HDC dc = GetDC(hwnd);
    Fill(dc, RECT{0, 0, 40, 40}, kBlue);
    RECT part = {0, 0, 5, 5};
    // TRUE erases only the 5 x 5 part with the class brush, leaving the blue fill elsewhere.
    InvalidateRect(hwnd, &part, TRUE);
    Pump();
    EXPECT_EQ(PresentedPixel(hwnd, 4, 4), RGB(10, 20, 30));
    EXPECT_EQ(PresentedPixel(hwnd, 5, 5), kBlue) << "only the update region is erased";

    log.clear();
    // Without the erase request, no WM_ERASEBKGND arrives, even though the class has a brush.
    InvalidateRect(hwnd, &part, FALSE);
    Pump();
    ExpectLog({{WM_PAINT}});
}

TEST_F(Paint, InvalidateRectOfNoWindowMeansEveryTopLevelWindowOfTheThread) {
    HWND a = Window(WS_OVERLAPPEDWINDOW, 10, 10);
    HWND b = Window(WS_OVERLAPPEDWINDOW, 20, 20);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, a);
    // All three windows start with empty update regions, so any later update comes only from the
    // null-window call.
    for (HWND hwnd : {a, b, child}) ValidateRect(hwnd, nullptr);
    EXPECT_TRUE(InvalidateRect(nullptr, nullptr, FALSE));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(a, &update, FALSE));
    EXPECT_TRUE(Same(update, RECT{0, 0, 10, 10}));
    EXPECT_TRUE(GetUpdateRect(b, &update, FALSE));
    EXPECT_TRUE(Same(update, RECT{0, 0, 20, 20}));
    // The child is not top-level, so it stays valid.
    EXPECT_FALSE(GetUpdateRect(child, &update, FALSE));
}

TEST_F(Paint, ValidateRectTakesWhatLeavesARectangle) {
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW, 100, 100);
    struct Step {
        RECT validate;
        RECT update;
    };
    // The update region starts as the whole 0..100 client, and each row gives its bounding box
    // after validating. Removing the top strip clips to the client and leaves 0,30..100,100. A
    // hole inside the region leaves that box unchanged. Removing the right edge shrinks it to 80.
    const Step steps[] = {
        {{-5, -5, 200, 30}, {0, 30, 100, 100}},  // a strip across the top
        {{40, 40, 60, 60}, {0, 30, 100, 100}},   // a hole: the box stays
        {{80, 0, 100, 100}, {0, 30, 80, 100}},   // the right edge
        {{0, 0, 100, 100}, {0, 0, 0, 0}},
    };
    InvalidateRect(hwnd, nullptr, TRUE);
    for (const Step& step : steps) {
        ValidateRect(hwnd, &step.validate);
        RECT update;
        GetUpdateRect(hwnd, &update, FALSE);
        EXPECT_TRUE(Same(update, step.update));
    }
}

TEST_F(Paint, UpdateWindowPaintsAtOnce) {
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30);
    log.clear();
    // UpdateWindow delivers the paint and its erase at once, without any pump.
    EXPECT_TRUE(UpdateWindow(hwnd));
    ExpectLog({{WM_PAINT}, {WM_ERASEBKGND}});
    log.clear();
    // After the first paint nothing is invalid, so neither this call nor the pump sends a paint.
    UpdateWindow(hwnd);
    Pump();
    EXPECT_TRUE(log.empty()) << "nothing left to paint";
}

TEST_F(Paint, WhatTheUserDoesToTheFrame) {
    COLORREF color = kGreen;
    PaintWith(&color);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100);
    Pump();
    log.clear();
    painted.clear();
    // The outer rectangle puts the client at 30 + 8, 40 + 31, which gives the WM_MOVE value of 38,
    // 71, and its size is 200 x 150.
    RECT outer = {30, 40, 30 + 200 + kFrameWidth, 40 + 150 + kFrameHeight};
    winapi::testing::PlaceWindowByUser(hwnd, outer);
    Pump();
    ExpectLog({{WM_WINDOWPOSCHANGING},
               {WM_WINDOWPOSCHANGED},
               {WM_MOVE, 0, Pair(38, 71)},
               {WM_SIZE, SIZE_RESTORED, Pair(200, 150)},
               {WM_PAINT},
               {WM_ERASEBKGND}});
    ASSERT_EQ(painted.size(), 1u);
    // Growing from 100 x 100 adds a right strip 100..200 x 0..150 and a bottom strip 0..200 x
    // 100..150; the single paint covers their bounding box.
    EXPECT_TRUE(Same(painted[0], RECT{0, 0, 200, 150})) << "the bounding box of two new strips";
    RECT window;
    GetWindowRect(hwnd, &window);
    EXPECT_TRUE(Same(window, outer));
    winapi::testing::ScreenWindow screen;
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    EXPECT_TRUE(Same(screen.outer, outer));
    EXPECT_EQ(PresentedPixel(hwnd, 199, 149), kGreen);

    painted.clear();
    // An exposed rectangle becomes exactly the next paint's rcPaint.
    winapi::testing::ExposeWindow(hwnd, RECT{5, 6, 7, 8});
    Pump();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(Same(painted[0], RECT{5, 6, 7, 8}));
}

TEST_F(Paint, DumpFrameWritesThePresentedPixels) {
    COLORREF color = RGB(1, 2, 3);
    PaintWith(&color);
    HWND hwnd = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 3, 2);
    Pump();
    std::string path = ::testing::TempDir() + "user_frame.ppm";
    ASSERT_TRUE(winapi::testing::DumpFrame(hwnd, path.c_str()));
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A binary PPM header gives width 3, height 2 and a maximum of 255, followed by 3 bytes of
    // red, green and blue per pixel, so 18 bytes follow.
    std::string header = "P6\n3 2\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 3 * 2 * 3);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // The first pixel is the painted colour, RGB(1, 2, 3).
    EXPECT_EQ(bytes.substr(header.size(), 3), std::string("\x01\x02\x03"));
    std::remove(path.c_str());
    // DumpFrame returns false for a handle the test never created.
    EXPECT_FALSE(winapi::testing::DumpFrame(reinterpret_cast<HWND>(0x4321), path.c_str()));
}

}  // namespace
