// Pixels of BMP files of more than 8 bits per pixel, as the library's "bgr" and "bgra" rows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Where each channel of a 16- or 32-bit pixel lies; a mask of 0 is a channel the file lacks.
struct BmpChannelMasks {
    DWORD red;
    DWORD green;
    DWORD blue;
    DWORD alpha;  // 0: the pixels are opaque
};

// The masks of a loaded 16- or 32-bit section: its bit fields, or the fixed 5-5-5 and
// 8-8-8 layouts of BI_RGB, with the alpha mask the file gave (the section cannot say it).
BmpChannelMasks MasksOfSection(const DIBSECTION& dib, DWORD alphaMask);

// The alpha mask in the header of the BMP file at path: 0 when the file has none (a header
// before the fourth-mask versions, no bit fields) or cannot be read.
DWORD ReadBmpAlphaMask(const WCHAR* path);

// True when the masks are the bytes blue, green, red, alpha (or no alpha) in that order,
// so that rows can be copied as they are.
bool IsByteOrder(const BmpChannelMasks& masks);

// Writes width pixels of bits (16 or 32) per pixel as blue, green, red, alpha: each
// channel scaled from its mask's width to 0..255, alpha 255 where there is no alpha mask.
void ExpandMaskedRow(const uint8_t* source, uint8_t* target, int width, int bits,
                     const BmpChannelMasks& masks);

// True when any fourth byte of the width 32-bit pixels is not 0.
bool AnyFourthByte(const uint8_t* row, int width);

// Sets the fourth byte of each of width 32-bit pixels to 255.
void MakeOpaque(uint8_t* row, int width);
