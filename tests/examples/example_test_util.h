// Running an example's own main on the headless display while a second thread plays the
// person at the screen, and the canvas the example should leave, computed here from the
// pictures' files (read by libpng) or from the formula the example documents.
#pragma once

#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "images/registry.h"
#include "lib_test_util.h"

namespace examples {

// The area of the canvas's off-screen bitmap the library makes white; the window shows its
// top-left corner.
constexpr int kCanvasWidth = 1280;
constexpr int kCanvasHeight = 1024;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// A picture as straight 8-bit red, green, blue, alpha, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {}
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// One of the assets, decoded by libpng so the library's own decoder cannot hide its faults;
// empty when it cannot be read.
inline Picture LoadAsset(const char* name) {
    const std::string path = std::string(ORVIK_ASSETS) + "/" + name;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return picture;
}

// The canvas as 0x00RRGGBB pixels, white at first as the library makes it.
class ExpectedCanvas {
  public:
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * kCanvasWidth + x]; }

    // DrawImage's rule: each colour multiplied by alpha once, truncating, then laid over
    // the canvas with the canvas's share rounded.
    void Draw(const Picture& picture, int left, int top) {
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= kCanvasWidth || cy >= kCanvasHeight) continue;
                const uint8_t* s = picture.At(x, y);
                const unsigned a = s[3];
                uint32_t& d = pixels_[static_cast<size_t>(cy) * kCanvasWidth + cx];
                uint32_t out = 0;
                for (int channel = 0; channel < 3; ++channel) {
                    const int shift = 16 - 8 * channel;  // red, green, blue
                    const unsigned dst = (d >> shift) & 0xFF;
                    out |= (s[channel] * a / 255 + (dst * (255 - a) + 127) / 255) << shift;
                }
                d = out;
            }
        }
    }

  private:
    std::vector<uint32_t> pixels_ =
        std::vector<uint32_t>(static_cast<size_t>(kCanvasWidth) * kCanvasHeight, 0xFFFFFF);
};

// What the person saw go wrong, each named on standard error as it happens (a death test
// shows the child's standard error when it fails).
class Verdict {
  public:
    bool Check(bool ok, const std::string& what) {
        if (!ok) {
            failures_++;
            std::fprintf(stderr, "failed: %s\n", what.c_str());
        }
        return ok;
    }
    bool Passed() const { return failures_ == 0; }

  private:
    std::atomic<int> failures_{0};
};

// The person's side of one run: the canvas window, and whether main has returned.
struct Session {
    HWND hwnd = nullptr;
    Verdict verdict;
    std::atomic<bool> returned{false};

    // Waits, for at most 10 s, until the screen shows area as expected; names the first
    // pixel that differs otherwise.
    bool WaitForScreen(const ExpectedCanvas& expected, RECT area, const std::string& what) {
        std::string difference;
        for (int attempt = 0; attempt < 2000; ++attempt) {
            difference = FindDifference(expected, area);
            if (difference.empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return verdict.Check(false, what + ": " + difference);
    }

    // Waits, for at most 10 s, until main has returned; a main that goes on would keep the
    // test waiting for good, so the process ends then.
    void WaitForReturn(const std::string& what) {
        for (int attempt = 0; attempt < 10000 && !returned; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!verdict.Check(returned, what)) std::_Exit(1);
    }

  private:
    // The first pixel of area whose presented colour differs from expected, described; empty
    // when none does. The whole frame is read at once, through a file the driver writes.
    std::string FindDifference(const ExpectedCanvas& expected, RECT area) const {
        // Cases may run side by side, each in its own process.
        const std::string path =
            (std::filesystem::temp_directory_path() /
             ("orvik-example-" + std::to_string(std::random_device{}()) + ".ppm"))
                .string();
        if (!winapi::testing::DumpFrame(hwnd, path.c_str())) return "no frame was presented";
        std::ifstream file(path, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, depth = 0;
        file >> magic >> width >> height >> depth;
        file.get();
        std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
        file.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        std::filesystem::remove(path);
        if (!file || area.right > width || area.bottom > height) return "the frame is too small";
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                const uint32_t shown = static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
                if (shown == expected.At(x, y)) continue;
                char text[80];
                std::snprintf(text, sizeof text, "pixel %d,%d shows %06x, expected %06x", x, y,
                              shown, expected.At(x, y));
                return text;
            }
        }
        return "";
    }
};

// Counts the pixels of the white area of the canvas that differ from expected, naming the
// first few.
inline int WrongPixels(const ExpectedCanvas& expected) {
    const winapi::testing::GdiPixels surface =
        winapi::testing::ReadGdiPixels(GetCanvas()->offscreenBitmap);
    int wrong = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
        for (int x = 0; x < kCanvasWidth; ++x) {
            const uint32_t pixel = surface.At(x, y) & 0xFFFFFF;
            if (pixel != expected.At(x, y) && wrong++ < 5) {
                std::fprintf(stderr, "canvas pixel %d,%d is %06x, expected %06x\n", x, y, pixel,
                             expected.At(x, y));
            }
        }
    }
    return wrong;
}

// Runs entry (an example's main) from the assets folder, where it finds its pictures, while
// person plays the user on a second thread; then main must have returned 0 with every image
// deleted, and the canvas must hold the pixels of finalCanvas. Exits 0 when all held.
[[noreturn]] inline void RunExample(int (*entry)(), const ExpectedCanvas& finalCanvas,
                                    const std::function<void(Session&)>& person) {
    Session session;
    if (!session.verdict.Check(chdir(ORVIK_ASSETS) == 0, "entering the assets folder")) {
        std::exit(1);
    }
    session.hwnd = CanvasWindow();  // the canvas main will reach; made here to know its window
    std::thread user([&] { person(session); });
    const int status = entry();
    session.returned = true;
    user.join();
    session.verdict.Check(status == 0, "main returns 0, not " + std::to_string(status));
    session.verdict.Check(GetImageRegistry().empty(), "main deletes every image it made");
    session.verdict.Check(WrongPixels(finalCanvas) == 0, "the canvas holds the expected pixels");
    std::exit(session.verdict.Passed() ? 0 : 1);
}

// The rectangle of a picture drawn at (left, top), grown by margin on every side and kept
// within the client area.
inline RECT AreaOf(const Picture& picture, int left, int top, int margin = 0) {
    RECT area = {left - margin, top - margin, left + picture.width + margin,
                 top + picture.height + margin};
    RECT client = {0, 0, kClientWidth, kClientHeight};
    IntersectRect(&area, &area, &client);
    return area;
}

}  // namespace examples
