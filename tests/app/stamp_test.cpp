// The stamp program's own main, run with scripted input on the headless display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/stamp_pictures.h"
#include "images/image_test_util.h"
#include "images/registry.h"
#include "lib_test_util.h"

int StampMain();

namespace {

using namespace winapi::testing;
using namespace stamp_pictures;

// Waits until the screen shows the canvas pixel (x, y) as `canvas` holds it, for at most 10 s.
bool WaitForPixel(HWND hwnd, int x, int y, const std::vector<uint32_t>& canvas) {
    uint32_t want = canvas[y * 2048 + x];
    COLORREF wanted = RGB((want >> 16) & 0xFF, (want >> 8) & 0xFF, want & 0xFF);
    for (int i = 0; i < 10000; ++i) {
        if (PresentedPixel(hwnd, x, y) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "screen pixel %d,%d is %06lx, expected %06lx\n", x, y,
                 static_cast<unsigned long>(PresentedPixel(hwnd, x, y)),
                 static_cast<unsigned long>(wanted));
    return false;
}

// Runs main from the assets folder while a second thread plays the person:
// presses each button (two overlapping presses in one burst, one near the
// edge), releases and moves, then closes the window. Ends with 0 when main
// returned 0, both images are gone and the canvas holds the exact pixels.
[[noreturn]] void RunStampProgram() {
    if (chdir(ORVIK_ASSETS) != 0) std::exit(10);
    Picture london = LoadAsset("london.png");
    Picture stamp = LoadAsset("stamp.png");
    if (london.width == 0 || stamp.width == 0) std::exit(11);
    HWND hwnd = CanvasWindow();  // the canvas main will reach; made here to know its window
    const std::vector<POINT> presses = {{100, 100}, {130, 110}, {5, 470}, {630, 3}};
    const std::vector<uint32_t> background = ExpectedCanvas(london, stamp, {}, 2048);
    const std::vector<uint32_t> expected = ExpectedCanvas(london, stamp, presses, 2048);
    std::atomic<bool> personOk{true};
    std::thread person([&] {
        personOk = personOk && WaitForPixel(hwnd, 0, 0, background);  // the background is up
        MoveMouse(hwnd, 10, 10);
        PressMouseButton(hwnd, MouseButton::Left, 100, 100);
        PressMouseButton(hwnd, MouseButton::Right, 130, 110);
        MoveMouse(hwnd, 11, 11);
        ReleaseMouseButton(hwnd, MouseButton::Left, 100, 100);
        ReleaseMouseButton(hwnd, MouseButton::Right, 130, 110);
        PressMouseButton(hwnd, MouseButton::Middle, 5, 470);
        ReleaseMouseButton(hwnd, MouseButton::Middle, 5, 470);
        PressMouseButton(hwnd, MouseButton::Left, 630, 3);
        personOk = personOk && WaitForPixel(hwnd, 630, 3, expected);  // the last stamp is up
        MoveMouse(hwnd, 300, 300);
        PressCloseButton(hwnd);
    });
    int status = StampMain();
    person.join();
    if (status != 0) std::exit(12);
    if (!personOk) std::exit(13);
    if (!GetImageRegistry().empty()) std::exit(14);
    GdiPixels surface = ReadGdiPixels(GetCanvas()->offscreenBitmap);
    int wrong = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            if (surface.At(x, y) != expected[y * 2048 + x] && wrong++ < 5) {
                std::fprintf(stderr, "pixel %d,%d is %08x, expected %08x\n", x, y, surface.At(x, y),
                             expected[y * 2048 + x]);
            }
        }
    }
    std::exit(wrong == 0 ? 0 : 15);
}

TEST(StampProgramDeathTest, StampsEveryPressAndEndsWhenClosed) {
    EXPECT_EXIT(RunStampProgram(), testing::ExitedWithCode(0), "");
}

// main with london.png as given, from a folder that has the real stamp.
[[noreturn]] void RunWithBackground(const std::vector<unsigned char>* london) {
    ScratchFolder folder;
    if (london) folder.Write("london.png", *london);
    std::error_code changed;
    std::filesystem::current_path(folder.Path(), changed);
    if (changed) std::exit(10);
    std::exit(StampMain());
}

TEST(StampProgramDeathTest, AMissingBackgroundStopsOverTheTitledWindow) {
    EXPECT_EXIT(RunWithBackground(nullptr), testing::ExitedWithCode(1),
                "message box over \"Pelm 1\" \\(visible\\)\nASSERT failed!\nFailed to load image "
                "file london\\.png\n\nfile_image\\.cpp line [0-9]+");
}

TEST(StampProgramDeathTest, AnUndecodableBackgroundStopsOverTheTitledWindow) {
    std::vector<unsigned char> damaged = PngOf(4, 4, 3, std::vector<unsigned char>(48, 7));
    damaged.resize(damaged.size() - 20);  // cut inside the image data
    EXPECT_EXIT(RunWithBackground(&damaged), testing::ExitedWithCode(1),
                "message box over \"Pelm 1\" \\(visible\\)\nASSERT failed!\nFailed to load image "
                "file london\\.png");
}

}  // namespace
