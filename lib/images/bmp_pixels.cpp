/*
 * Turns BMP pixels of 16 or 32 bits into 4-byte blue, green, red, alpha rows. MasksOfSection takes
 * channel masks from a loaded section, and ReadBmpAlphaMask supplies the alpha mask, which is read
 * from the file header. IsByteOrder decides whether rows can be copied as they are; otherwise
 * ExpandMaskedRow decodes each pixel through per-channel Fields. AnyFourthByte and MakeOpaque let
 * a caller test and force the alpha byte of copied 32-bit rows.
 */
#include "images/bmp_pixels.h"

#include <cstdio>

namespace {

// Offsets into a BMP file: the file header is 14 bytes, then the bitmap header.
constexpr size_t kHeaderSizeAt = 14;
// The compression field follows the size, width, height, planes and bit count: 4 + 4 + 4 + 2 + 2 =
// 16 bytes into the bitmap header.
constexpr size_t kCompressionAt = 14 + 16;
// The alpha mask follows the 40-byte basic header and three 4-byte colour masks: 40 + 12 = 52.
constexpr size_t kAlphaMaskAt = 14 + 52;
// Header sizes from this one on carry an alpha mask after the three colour masks.
constexpr uint32_t kFirstHeaderWithAlpha = 56;

// Assembles the bytes little-endian, whatever the host's byte order.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// One channel's place and the largest value its field holds.
struct Field {
    DWORD mask;
    int shift;
    uint32_t maximum;  // 0 for an absent channel
};

// For mask 0x03E0 the loop gives shift 5 and maximum 0x1F = 31.
Field FieldOf(DWORD mask) {
    Field field = {mask, 0, 0};
    if (mask == 0) return field;
    while (!(mask & 1)) mask >>= 1, ++field.shift;
    field.maximum = mask;
    return field;
}

// The field's value scaled to 0..255, rounded.
uint8_t Scale(const Field& field, uint32_t pixel) {
    const uint64_t value = (pixel & field.mask) >> field.shift;
    // Worked example: with a 5-bit field, 31 gives (7905 + 15) / 31 = 255 and 16 gives 4095 / 31 =
    // 132. The 64-bit product keeps a full 32-bit field from overflowing.
    return static_cast<uint8_t>((value * 255 + field.maximum / 2) / field.maximum);
}

}  // namespace

BmpChannelMasks MasksOfSection(const DIBSECTION& dib, DWORD alphaMask) {
    if (dib.dsBmih.biCompression == BI_BITFIELDS) {
        return {dib.dsBitfields[0], dib.dsBitfields[1], dib.dsBitfields[2], alphaMask};
    }
    // 16-bit BI_RGB pixels are 5-5-5 with the top bit unused.
    if (dib.dsBm.bmBitsPixel == 16) return {0x7C00, 0x03E0, 0x001F, alphaMask};
    return {0xFF0000, 0x00FF00, 0x0000FF, alphaMask};
}

DWORD ReadBmpAlphaMask(const WCHAR* path) {
    FILE* file = _wfopen(path, TEXT("rb"));
    if (file == nullptr) return 0;
    // Reads exactly through the end of the alpha mask field.
    uint8_t header[kAlphaMaskAt + 4];
    const bool complete = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!complete || header[0] != 'B' || header[1] != 'M') return 0;
    // Shorter headers have no alpha mask at that offset.
    if (Le32(header + kHeaderSizeAt) < kFirstHeaderWithAlpha) return 0;
    if (Le32(header + kCompressionAt) != BI_BITFIELDS) return 0;
    return Le32(header + kAlphaMaskAt);
}

bool IsByteOrder(const BmpChannelMasks& masks) {
    return masks.red == 0xFF0000 && masks.green == 0x00FF00 && masks.blue == 0x0000FF &&
           (masks.alpha == 0 || masks.alpha == 0xFF000000);
}

void ExpandMaskedRow(const uint8_t* source, uint8_t* target, int width, int bits,
                     const BmpChannelMasks& masks) {
    const Field red = FieldOf(masks.red);
    const Field green = FieldOf(masks.green);
    const Field blue = FieldOf(masks.blue);
    const Field alpha = FieldOf(masks.alpha);
    const int bytes = bits / 8;
    for (int x = 0; x < width; ++x, source += bytes, target += 4) {
        const uint32_t pixel =
            bytes == 2 ? uint32_t{source[0]} | uint32_t{source[1]} << 8 : Le32(source);
        // A channel whose mask is 0 is written as 0 and never reaches Scale, which would divide by
        // zero.
        target[0] = blue.maximum ? Scale(blue, pixel) : 0;
        target[1] = green.maximum ? Scale(green, pixel) : 0;
        target[2] = red.maximum ? Scale(red, pixel) : 0;
        target[3] = alpha.maximum ? Scale(alpha, pixel) : 255;
    }
}

bool AnyFourthByte(const uint8_t* row, int width) {
    uint8_t any = 0;
    for (int x = 0; x < width; ++x) any |= row[4 * x + 3];
    return any != 0;
}

void MakeOpaque(uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) row[4 * x + 3] = 255;
}
