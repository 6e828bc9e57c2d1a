// BMP files: from the bytes of a file to the picture a DIB section holds.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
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

// Why the reader refused a file. Internal to this subset: the platform's LoadImageW leaves
// no code for content it refuses.
enum class BmpError {
    kNone,             // accepted
    kNotBmp,           // no "BM" signature
    kTruncatedHeader,  // the file ends inside its headers or bit-field masks
    kBadHeaderSize,    // a header size other than 12, 40, 108 or 124
    kBadDepth,         // bits per pixel other than 1, 4, 8, 16, 24, 32 (core: 1, 4, 8, 24)
    kBadPlanesOrSize,  // planes other than 1, width or height 0, or a negative width
    kTooLarge,         // a side above kMaxBmpSide or rows above kMaxBmpPixelBytes
    kBadCompression,   // unknown, or not the one its depth has; a top-down RLE file
    kBadMasks,         // a bit-field mask empty, not one run, overlapping or too wide
    kBadPixelOffset,   // pixel data starting inside the headers or past the end
    kBadColorTable,    // more than 2^bits colours, or running into the pixel data
    kTruncatedPixels,  // uncompressed rows past the end of the file
    kBadRle,           // RLE data leaving the picture, unfinished, or longer than it needs
    kReadError,        // the source could not give bytes it holds
    kOutOfMemory,      // the picture cannot be held in memory
};

// A file's bytes as the reader takes them: its length, and a read of n bytes at offset
// (offset + n never past size) that returns false if they cannot be had.
struct BmpSource {
    std::uint64_t size = 0;
    std::function<bool(std::uint64_t offset, BYTE* out, std::size_t n)> read;
};

// The source of an open file: its length when this is called, read by position. None if
// the file's length cannot be had.
std::optional<BmpSource> FileBmpSource(FILE* file);

// Reads a BMP file from source. Accepts BITMAPCOREHEADER (12 bytes), BITMAPINFOHEADER (40)
// and its V4 (108) and V5 (124) forms; 1, 4, 8, 16, 24 and 32 bits; BI_RGB, BI_BITFIELDS
// (16 and 32 bits), BI_RLE8 and BI_RLE4. A colour count of 0 means the full 2^bits table.
// Reads the headers, masks and colour table, checks them, then only the pixel data they
// describe: the rows, or the RLE data up to its end of bitmap, never more than the
// longest encoding of the picture. Returns kNone with the picture, or the first reason
// found to refuse the file, leaving *picture unspecified.
BmpError ReadBmp(const BmpSource& source, BmpPicture* picture);

// ReadBmp over a whole file held in data[0..size).
BmpError ParseBmpFile(const BYTE* data, std::size_t size, BmpPicture* picture);

}  // namespace winapi::user
