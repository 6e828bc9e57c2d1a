/*
 * Turns a decoded PNG's unfiltered rows into a 32-bit DIB section. The PNG rows are walked from
 * last to first, skipping each row's leading filter byte. 3-byte pixels are swapped to blue,
 * green, red with alpha 255, and 4-byte pixels go through the premultiplying row converter.
 */
#include "png/png_bitmap.h"

#include <cstdint>
#include <limits>

#include "png/premultiply.h"

HBITMAP CreateBitmapFromPng(const PngImage* png) {
    const unsigned bytesPerPixel = png->bytesPerPixel;
    if (bytesPerPixel != 3 && bytesPerPixel != 4) return nullptr;
    constexpr uint32_t kLongMax = static_cast<uint32_t>(std::numeric_limits<LONG>::max());
    // A height above LONG's range would turn negative and describe a top-down bitmap.
    if (png->width > kLongMax || png->height > kLongMax) return nullptr;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(png->width);
    info.bmiHeader.biHeight = static_cast<LONG>(png->height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // DIB rows are padded to 4 bytes, so 32-bit rows have no padding and out can advance exactly
    // width * 4 per row.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;

    const size_t width = png->width;
    // Each row has one filter byte before its samples: width 10 at 3 bytes gives 31.
    const size_t rowBytes = width * bytesPerPixel + 1;
    const unsigned char* rows = PngImageRows(png);
    uint8_t* out = static_cast<uint8_t*>(bits);
    // A positive biHeight makes the section bottom-up, so the PNG's last row is written first.
    for (size_t r = png->height; r-- > 0;) {
        const unsigned char* sample = rows + r * rowBytes + 1;
        if (bytesPerPixel == 3) {
            for (size_t x = 0; x < width; ++x, sample += 3, out += 4) {
                out[0] = sample[2];
                out[1] = sample[1];
                out[2] = sample[0];
                out[3] = 255;
            }
        } else {
            RgbaToPremultipliedBgraRow(sample, out, width);
            out += width * 4;
        }
    }
    return bitmap;
}
