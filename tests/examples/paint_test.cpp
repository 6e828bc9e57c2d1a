// The paint example: a soft dot of radius 8 at the press and at every move until the release.
#include <gtest/gtest.h>

#include "examples/example_test_util.h"

int PaintMain();

namespace {

using namespace examples;
using winapi::testing::MouseButton;

constexpr int kRadius = 8;

// Blue-ish (30, 60, 200), alpha 255 * (64 - d²) / 64 within distance d < 8 of the middle.
Picture Brush() {
    Picture brush(2 * kRadius + 1, 2 * kRadius + 1);
    for (int y = 0; y < brush.height; ++y) {
        for (int x = 0; x < brush.width; ++x) {
            const int d2 = (x - kRadius) * (x - kRadius) + (y - kRadius) * (y - kRadius);
            uint8_t* p = brush.At(x, y);
            p[0] = 30, p[1] = 60, p[2] = 200;
            p[3] = static_cast<uint8_t>(d2 < 64 ? 255 * (64 - d2) / 64 : 0);
        }
    }
    return brush;
}

// A button held from the first point to the last, moving through the ones between.
struct Stroke {
    MouseButton button;
    std::vector<POINT> points;
};

// Before each stroke the mouse moves, no button held, to a point that must stay white.
struct Hover {
    POINT point;
    Stroke stroke;
};

const Hover kHovers[] = {
    {{60, 60}, {MouseButton::Left, {{100, 100}, {106, 100}, {112, 104}, {112, 130}}}},
    {{200, 200}, {MouseButton::Right, {{300, 200}, {300, 203}}}},
    {{400, 300}, {MouseButton::Middle, {{5, 470}}}},  // the dot cut by the window's corner
};

void DrawDot(ExpectedCanvas& canvas, const Picture& brush, POINT at) {
    canvas.Draw(brush, at.x - kRadius, at.y - kRadius);
}

// Plays the strokes, checking every dot as it comes, then closes the window.
void Paint(Session& session, const Picture& brush) {
    using namespace winapi::testing;
    ExpectedCanvas canvas;
    for (const Hover& hover : kHovers) {
        MoveMouse(session.hwnd, hover.point.x, hover.point.y);
        // The program takes a move only while nothing follows it: time to take this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::vector<POINT>& points = hover.stroke.points;
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT p = points[i];
            if (i == 0) {
                PressMouseButton(session.hwnd, hover.stroke.button, p.x, p.y);
            } else {
                MoveMouse(session.hwnd, p.x, p.y);
            }
            DrawDot(canvas, brush, p);
            // A move is seen before the next comes, so none is merged into a later one.
            session.WaitForScreen(canvas, AreaOf(brush, p.x - kRadius, p.y - kRadius, 2),
                                  "a dot at " + std::to_string(p.x) + "," + std::to_string(p.y));
        }
        ReleaseMouseButton(session.hwnd, hover.stroke.button, points.back().x, points.back().y);
    }
    PressCloseButton(session.hwnd);
    session.WaitForReturn("main returns once the window is closed");
}

[[noreturn]] void RunPaint() {
    const Picture brush = Brush();
    ExpectedCanvas expected;
    for (const Hover& hover : kHovers) {
        for (POINT p : hover.stroke.points) DrawDot(expected, brush, p);
    }
    RunExample(PaintMain, expected, [&](Session& session) { Paint(session, brush); });
}

TEST(PaintExampleDeathTest, PaintsFromEveryPressToItsReleaseOnly) {
    EXPECT_EXIT(RunPaint(), testing::ExitedWithCode(0), "");
}

}  // namespace
