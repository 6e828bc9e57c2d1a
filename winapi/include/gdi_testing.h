// Test-only views into GDI: live object counts, pixel reads, and the blend row kernels.
// Not part of the Win32 interface; only tests include it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#ifndef _WIN32
// Tests of the subset make window DCs directly, as USER does for each window.
#include "../gdi/window_dc.h"
#endif

namespace winapi::testing {

// Live GDI objects by kind, and all of them; stock objects are not counted. The real
// Win32 tells only the total: there the kinds stay 0.
struct GdiObjectCounts {
    int bitmaps = 0;
    int memoryDCs = 0;
    int windowDCs = 0;
    int brushes = 0;
    int pens = 0;
    int fonts = 0;
    int total = 0;
    bool operator==(const GdiObjectCounts&) const = default;

    // n more objects of one kind (fewer when negative).
    GdiObjectCounts& Add([[maybe_unused]] int GdiObjectCounts::*kind, int n) {
#ifndef _WIN32
        this->*kind += n;
#endif
        total += n;
        return *this;
    }
};

GdiObjectCounts CountGdiObjects();

// A bitmap's pixels as BGRX words (blue in the low byte), top row first; the fourth byte
// is the pixel's own for 32-bit bitmaps and 0 otherwise.
struct GdiPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a bitmap, or the bitmap selected into a DC (a window DC's surface); empty for
// anything else.
GdiPixels ReadGdiPixels(HGDIOBJ bitmapOrDC);

#ifndef _WIN32
// One road of the AlphaBlend row kernel over count premultiplied BGRA words: dst = src
// over dst. Every road must give the same bytes.
struct BlendRowRoad {
    const char* name;
    void (*row)(uint32_t* dst, const uint32_t* src, int count);
};

// The roads this build and processor have: "portable" first, then the SIMD ones;
// AlphaBlend takes the last.
std::vector<BlendRowRoad> BlendRowRoads();
#endif

}  // namespace winapi::testing
