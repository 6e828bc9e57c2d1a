// Writing a window's presented frame to an image file, for looking at it while debugging.
#include <cstdio>
#include <memory>

#include "drivers/headless/headless_driver.h"

namespace winapi::headless {

// Binary PPM: "P6", width, height, 255, then red, green, blue per pixel, top row first.
bool DumpFrame(HWND hwnd, const char* path) {
    NativeWindow window;
    if (path == nullptr || !Driver().Snapshot(hwnd, window)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "wb"), std::fclose);
    if (file == nullptr) return false;
    std::fprintf(file.get(), "P6\n%d %d\n255\n", window.width, window.height);
    std::vector<unsigned char> row(static_cast<size_t>(window.width) * 3);
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            uint32_t pixel = window.frame[static_cast<size_t>(y) * window.width + x];
            row[x * 3] = static_cast<unsigned char>(pixel >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixel);
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
    }
    return std::fflush(file.get()) == 0;
}

}  // namespace winapi::headless
