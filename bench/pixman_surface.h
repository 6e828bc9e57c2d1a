// A drawing surface both sides of a raster benchmark can use: a top-down 32-bit DIB
// section selected into its own memory DC, with a pixman image over the same memory.
#pragma once

#include <pixman.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct Surface {
    int width, height;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    uint32_t* bits = nullptr;
    pixman_image_t* image = nullptr;

    Surface(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, w * 4);
    }
    ~Surface() {
        pixman_image_unref(image);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t* Row(int y) const { return bits + static_cast<size_t>(y) * width; }
    uint32_t& At(int x, int y) { return bits[static_cast<size_t>(y) * width + x]; }
};
