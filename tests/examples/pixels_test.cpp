// The pixels example: a 256 x 256 gradient made pixel by pixel, in the middle of the canvas.
#include <gtest/gtest.h>

#include "examples/example_test_util.h"

int PixelsMain();

namespace {

using namespace examples;

// Red is x, green is y (row 0 on top), blue 255 - (x + y) / 2, all solid.
Picture Gradient() {
    Picture gradient(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = gradient.At(x, y);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(255 - (x + y) / 2);
            p[3] = 255;
        }
    }
    return gradient;
}

[[noreturn]] void RunPixels() {
    const Picture gradient = Gradient();
    ExpectedCanvas expected;
    expected.Draw(gradient, 192, 112);
    RunExample(PixelsMain, expected, [&](Session& session) {
        // With a white border of 4 pixels: the picture is where it should be and no bigger.
        session.WaitForScreen(expected, AreaOf(gradient, 192, 112, 4),
                              "the gradient is in the middle of the window");
        winapi::testing::PressCloseButton(session.hwnd);
        session.WaitForReturn("main returns once the window is closed");
    });
}

TEST(PixelsExampleDeathTest, DrawsTheGradientUntilTheWindowIsClosed) {
    EXPECT_EXIT(RunPixels(), testing::ExitedWithCode(0), "");
}

}  // namespace
