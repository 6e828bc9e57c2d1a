// The stamp program's own main, run with scripted input on the headless display.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "images/image_test_util.h"
#include "images/registry.h"
#include "lib_test_util.h"

int StampMain();

namespace {

using namespace winapi::testing;

// A picture of the assets as 8-bit RGBA, top row first, decoded by libpng: the
// expected pixels must not come from the decoder under test, whose faults would cancel out.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

Picture LoadAsset(const char* name) {
    Picture picture;
    std::string path = std::string(ORVIK_ASSETS) + "/" + name;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba = std::move(pixels);
    return picture;
}

// The canvas a person should see after the background and the stamps at the
// given press points, drawn in order: the stamp's colour is multiplied by
// alpha once, truncating, then blended over with rounding.
std::vector<uint32_t> ExpectedCanvas(const Picture& london, const Picture& stamp,
                                     const std::vector<POINT>& presses, int size) {
    std::vector<uint32_t> canvas(static_cast<size_t>(size) * size, 0xFFFFFFFF);
    for (int y = 0; y < london.height && y < size; ++y) {
        for (int x = 0; x < london.width && x < size; ++x) {
            const uint8_t* p = london.At(x, y);
            canvas[y * size + x] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
        }
    }
    for (POINT press : presses) {
        int left = press.x - stamp.width / 2;
        int top = press.y - stamp.height / 2;
        for (int y = 0; y < stamp.height; ++y) {
            for (int x = 0; x < stamp.width; ++x) {
                int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= size || cy >= size) continue;
                const uint8_t* s = stamp.At(x, y);
                unsigned a = s[3];
                uint32_t& d = canvas[cy * size + cx];
                uint32_t out = 0;
                for (int shift : {0, 8, 16, 24}) {
                    unsigned src = shift == 24 ? a : s[2 - shift / 8] * a / 255;
                    unsigned dst = (d >> shift) & 0xFF;
                    unsigned value = src + (dst * (255 - a) + 127) / 255;
                    out |= value << shift;
                }
                d = out;
            }
        }
    }
    return canvas;
}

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
    if (chdir(folder.Path().c_str()) != 0) std::exit(10);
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
