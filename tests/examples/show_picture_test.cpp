// The show_picture example: london.png at the canvas's top-left until the window is closed.
#include <gtest/gtest.h>

#include "examples/example_test_util.h"

int ShowPictureMain();

namespace {

using namespace examples;

[[noreturn]] void RunShowPicture() {
    const Picture london = LoadAsset("london.png");
    if (london.width == 0) std::exit(2);
    ExpectedCanvas expected;
    expected.Draw(london, 0, 0);
    RunExample(ShowPictureMain, expected, [&](Session& session) {
        session.WaitForScreen(expected, {0, 0, kClientWidth, kClientHeight},
                              "the picture fills the window");
        session.verdict.Check(!session.returned, "main waits while the window is open");
        winapi::testing::PressCloseButton(session.hwnd);
        session.WaitForReturn("main returns once the window is closed");
    });
}

TEST(ShowPictureExampleDeathTest, ShowsThePictureUntilTheWindowIsClosed) {
    EXPECT_EXIT(RunShowPicture(), testing::ExitedWithCode(0), "");
}

}  // namespace
