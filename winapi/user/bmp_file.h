// BMP files: from the bytes of a file to the picture a DIB section holds.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace winapi::user {

// A BMP file's picture, decoded to the form of a bottom-up DIB section.
struct BmpPicture {
    // 40-byte form: positive height, 1 plane, the file's bit depth (RLE8 gives 8,
    // RLE4 gives 4), BI_RGB or BI_BITFIELDS, biClrUsed the size of colors,
    // biSizeImage the size of rows; resolution as in the file.
    BITMAPINFOHEADER header{};
    DWORD masks[3] = {};          // red, green, blue; set only for BI_BITFIELDS
    std::vector<RGBQUAD> colors;  // the file's colour table (8 bits or fewer only)
    DWORD stride = 0;             // bytes per row, a multiple of 4
    std::vector<BYTE> rows;       // header.biHeight rows, the picture's bottom row first
};

// A BITMAPINFO with room for a full colour table; its masks, for BI_BITFIELDS, take the
// place of the first three colours.
struct BmpBitmapInfo {
    BITMAPINFOHEADER bmiHeader{};
    RGBQUAD bmiColors[256] = {};
    const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// The BITMAPINFO that makes a DIB section of the picture's format: header, masks or
// colour table.
BmpBitmapInfo DescribeBmpPicture(const BmpPicture& picture);

// Largest picture accepted: each side, and the bytes of all its rows.
inline constexpr long kMaxBmpSide = 1 << 16;
inline constexpr std::size_t kMaxBmpPixelBytes = std::size_t{256} << 20;

// Parses a whole file held in data[0..size). Accepts BITMAPCOREHEADER (12 bytes),
// BITMAPINFOHEADER (40) and its V4 (108) and V5 (124) forms; 1, 4, 8, 16, 24 and
// 32 bits; BI_RGB, BI_BITFIELDS (16 and 32 bits), BI_RLE8 and BI_RLE4. A colour
// count of 0 means the full 2^bits table. Reads nothing outside data. Returns false,
// leaving *picture unspecified, for every file that is malformed, truncated,
// larger than the limits above, or cannot be held in memory.
bool ParseBmpFile(const BYTE* data, std::size_t size, BmpPicture* picture);

}  // namespace winapi::user
