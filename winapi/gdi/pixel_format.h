// Pixel layouts of bitmaps and DIBs, and row conversion to and from 32-bit BGRX.
#pragma once

#include <windows.h>

#include <cstdint>

namespace winapi::gdi {

inline constexpr uint32_t kRedMask = 0x00FF0000;
inline constexpr uint32_t kGreenMask = 0x0000FF00;
inline constexpr uint32_t kBlueMask = 0x000000FF;

// How the bits of one row are laid out. 16- and 32-bit formats always carry their three
// channel masks (a BI_RGB 16-bit DIB is 5-5-5); formats of 8 bits or fewer a colour table.
struct PixelFormat {
    int bitsPerPixel = 32;
    DWORD compression = BI_RGB;
    uint32_t masks[3] = {kRedMask, kGreenMask, kBlueMask};
    const RGBQUAD* colors = nullptr;
    int colorCount = 0;

    // True for 32-bit pixels laid out as blue, green, red, and a fourth byte carried as is.
    bool IsBgrx() const {
        return bitsPerPixel == 32 && masks[0] == kRedMask && masks[1] == kGreenMask &&
               masks[2] == kBlueMask;
    }
};

// A BITMAPINFO checked and taken apart.
struct DibHeader {
    int width = 0;
    int height = 0;  // positive
    bool topDown = false;
    int stride = 0;
    PixelFormat format;  // colors points into the BITMAPINFO
};

// Bytes of one row padded to 4 bytes, or -1 when it overflows an int.
int64_t RowStride(int64_t width, int bitsPerPixel);

// Fills out from info. False for: no info, a header smaller than BITMAPINFOHEADER,
// width <= 0, height 0 (or not negatable), depth not 1/4/8/16/24/32, a compression other
// than BI_RGB (or BI_BITFIELDS at 16/32 bits with non-zero, contiguous, disjoint masks),
// or an image of more than INT32_MAX bytes.
bool ParseBitmapInfo(const BITMAPINFO* info, DibHeader* out);

// True when rows of a and b hold the same pixels for the same bytes.
bool SameLayout(const PixelFormat& a, const PixelFormat& b);

// Reads count pixels from column x of row into BGRX words (blue in the low byte). The fourth
// byte is the pixel's own for BGRX formats and 0 otherwise; colour indices past the table
// read as black.
void DecodeRow(const PixelFormat& format, const uint8_t* row, int x, int count, uint32_t* out);

// Writes count BGRX words into row from column x. Formats of 8 bits or fewer take the
// nearest table colour (lowest index on ties); masked formats round each channel.
void EncodeRow(const PixelFormat& format, const uint32_t* in, int count, uint8_t* row, int x);

// The BGRX word of a COLORREF (fourth byte 0).
inline uint32_t BgrxFromColorref(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace winapi::gdi
