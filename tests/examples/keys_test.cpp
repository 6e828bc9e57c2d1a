// The keys example: stamp.png over london.png, moved 10 pixels by each arrow-key press,
// until Escape or the window's closing ends it.
#include <gtest/gtest.h>

#include "examples/example_test_util.h"

int KeysMain();

namespace {

using namespace examples;
using namespace winapi::testing;

constexpr int kDistance = 10;

struct Pictures {
    Picture london = LoadAsset("london.png");
    Picture stamp = LoadAsset("stamp.png");
};

// The canvas with the picture's top-left corner at (x, y): nothing of earlier places is left.
ExpectedCanvas Frame(const Pictures& pictures, POINT at) {
    ExpectedCanvas canvas;
    canvas.Draw(pictures.london, 0, 0);
    canvas.Draw(pictures.stamp, at.x, at.y);
    return canvas;
}

// The picture starts in the middle of the 640 x 480 window.
POINT Start(const Pictures& pictures) {
    return {(kClientWidth - pictures.stamp.width) / 2, (kClientHeight - pictures.stamp.height) / 2};
}

// Keys as the person presses them, and where the picture is after them.
struct Press {
    const char* name;
    std::function<void(HWND)> keys;
    int dx, dy;
};

[[noreturn]] void RunArrowsThenEscape() {
    const Pictures pictures;
    if (pictures.london.width == 0 || pictures.stamp.width == 0) std::exit(2);
    const Press presses[] = {
        {"right", [](HWND w) { TypeKey(w, VK_RIGHT); }, kDistance, 0},
        {"down twice", [](HWND w) { TypeKey(w, VK_DOWN), TypeKey(w, VK_DOWN); }, 0, 2 * kDistance},
        {"left held for two presses",
         [](HWND w) { PressKey(w, VK_LEFT), PressKey(w, VK_LEFT), ReleaseKey(w, VK_LEFT); },
         -2 * kDistance, 0},
        {"A, then up", [](HWND w) { TypeKey(w, 'A', u'a'), TypeKey(w, VK_UP); }, 0, -kDistance},
    };
    POINT end = Start(pictures);
    for (const Press& press : presses) end.x += press.dx, end.y += press.dy;
    RunExample(KeysMain, Frame(pictures, end), [&](Session& session) {
        POINT at = Start(pictures);
        session.WaitForScreen(Frame(pictures, at), AreaOf(pictures.stamp, at.x, at.y, 4),
                              "the picture starts in the middle");
        for (const Press& press : presses) {
            press.keys(session.hwnd);
            at.x += press.dx, at.y += press.dy;
            // The area covers where the picture was, which must show the background again.
            session.WaitForScreen(Frame(pictures, at),
                                  AreaOf(pictures.stamp, at.x, at.y, 2 * kDistance + 2),
                                  press.name);
        }
        TypeKey(session.hwnd, VK_ESCAPE);
        session.WaitForReturn("main returns at Escape");
    });
}

TEST(KeysExampleDeathTest, ArrowsMoveThePictureCleanlyAndEscapeEnds) {
    EXPECT_EXIT(RunArrowsThenEscape(), testing::ExitedWithCode(0), "");
}

[[noreturn]] void RunUntilClosed() {
    const Pictures pictures;
    if (pictures.london.width == 0 || pictures.stamp.width == 0) std::exit(2);
    const POINT start = Start(pictures);
    const ExpectedCanvas frame = Frame(pictures, start);
    RunExample(KeysMain, frame, [&](Session& session) {
        session.WaitForScreen(frame, {0, 0, kClientWidth, kClientHeight},
                              "the background and the picture are up");
        PressCloseButton(session.hwnd);
        session.WaitForReturn("main returns once the window is closed");
    });
}

TEST(KeysExampleDeathTest, ClosingTheWindowEnds) {
    EXPECT_EXIT(RunUntilClosed(), testing::ExitedWithCode(0), "");
}

}  // namespace
