// BMP file parser. Every file it refuses makes it return false:
//   - no "BM" signature, a header size other than 12, 40, 108 or 124, or a file
//     shorter than its headers;
//   - planes other than 1, width or height 0 or negative width, a side above
//     kMaxBmpSide or rows above kMaxBmpPixelBytes;
//   - a bit depth other than 1, 4, 8, 16, 24, 32 (core headers: 1, 4, 8, 24);
//   - a compression other than BI_RGB, BI_BITFIELDS with 16 or 32 bits, BI_RLE8
//     with 8 and BI_RLE4 with 4 bits; a top-down RLE file;
//   - bit-field masks that are empty, not one run of bits, overlapping or wider
//     than the pixel;
//   - a colour table of more than 2^bits entries, or reaching past the pixel data
//     (bfOffBits) or the end of the file; pixel data starting inside the headers;
//   - uncompressed rows past the end of the file;
//   - RLE data that writes past a row or the picture, moves outside it, or ends
//     before every row is finished without an end-of-bitmap escape.
#include "user/bmp_file.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace winapi::user {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kV4HeaderSize = 108;
constexpr DWORD kV5HeaderSize = 124;

uint16_t U16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// True for a mask that is one run of set bits.
bool IsOneRun(uint32_t mask) {
    if (mask == 0) return false;
    const uint32_t low = mask & (~mask + 1);
    return ((mask + low) & mask) == 0;
}

// True when the three masks can describe pixels of the given depth.
bool ValidMasks(const DWORD masks[3], int bits) {
    const uint32_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int i = 0; i < 3; ++i) {
        if (!IsOneRun(masks[i]) || (masks[i] & ~limit) != 0) return false;
    }
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

// Decodes BI_RLE8 (bits 8) or BI_RLE4 (bits 4) data into zeroed bottom-up rows.
// Pixels that escapes skip keep index 0.
bool DecodeRle(const BYTE* data, std::size_t size, int bits, BmpPicture& picture) {
    const long width = picture.header.biWidth;
    const long height = picture.header.biHeight;
    long x = 0;
    long y = 0;
    auto put = [&](long px, BYTE index) {
        BYTE* row = picture.rows.data() + static_cast<std::size_t>(y) * picture.stride;
        if (bits == 8) {
            row[px] = index;
        } else if (px % 2 == 0) {
            row[px / 2] = static_cast<BYTE>((row[px / 2] & 0x0F) | index << 4);
        } else {
            row[px / 2] = static_cast<BYTE>((row[px / 2] & 0xF0) | (index & 0x0F));
        }
    };
    std::size_t i = 0;
    while (i + 2 <= size) {
        const BYTE count = data[i];
        const BYTE value = data[i + 1];
        i += 2;
        if (count > 0) {
            // Encoded run: one index, or two alternating 4-bit indices.
            if (y >= height || x + count > width) return false;
            for (int k = 0; k < count; ++k) {
                const BYTE index = bits == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F);
                put(x + k, index);
            }
            x += count;
        } else if (value == 0) {
            // End of line; one past the top row is allowed before end of bitmap.
            if (y >= height) return false;
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (i + 2 > size) return false;
            x += data[i];
            y += data[i + 1];
            i += 2;
            if (x > width || y >= height) return false;
        } else {
            // Absolute run of `value` literal indices, padded to a 16-bit boundary.
            const std::size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (padded > size - i || y >= height || x + value > width) return false;
            for (int k = 0; k < value; ++k) {
                const BYTE packed = data[i + (bits == 8 ? k : k / 2)];
                const BYTE index = bits == 8 ? packed : (k % 2 == 0 ? packed >> 4 : packed & 0x0F);
                put(x + k, index);
            }
            x += value;
            i += padded;
        }
    }
    return y >= height;
}

bool Parse(const BYTE* data, std::size_t size, BmpPicture& picture) {
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = U32(data + 10);
    const BYTE* info = data + kFileHeaderSize;
    const DWORD infoSize = U32(info);
    if (infoSize != kCoreHeaderSize && infoSize != kInfoHeaderSize && infoSize != kV4HeaderSize &&
        infoSize != kV5HeaderSize) {
        return false;
    }
    if (size - kFileHeaderSize < infoSize) return false;

    const bool core = infoSize == kCoreHeaderSize;
    int64_t width;
    int64_t height;
    int planes;
    int bits;
    DWORD compression = BI_RGB;
    DWORD colorsUsed = 0;
    BITMAPINFOHEADER& h = picture.header;
    if (core) {
        width = U16(info + 4);
        height = U16(info + 6);
        planes = U16(info + 8);
        bits = U16(info + 10);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    } else {
        width = static_cast<int32_t>(U32(info + 4));
        height = static_cast<int32_t>(U32(info + 8));
        planes = U16(info + 12);
        bits = U16(info + 14);
        compression = U32(info + 16);
        h.biXPelsPerMeter = static_cast<LONG>(U32(info + 24));
        h.biYPelsPerMeter = static_cast<LONG>(U32(info + 28));
        colorsUsed = U32(info + 32);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return false;
        }
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (planes != 1 || width <= 0 || height == 0 || width > kMaxBmpSide || height > kMaxBmpSide) {
        return false;
    }

    // The colour table (or the masks of a 40-byte header) follows the header.
    std::size_t tableOffset = kFileHeaderSize + infoSize;
    switch (compression) {
        case BI_RGB:
            break;
        case BI_RLE8:
        case BI_RLE4:
            if (bits != (compression == BI_RLE8 ? 8 : 4) || topDown) return false;
            break;
        case BI_BITFIELDS:
            if (bits != 16 && bits != 32) return false;
            if (infoSize == kInfoHeaderSize) {
                if (size - tableOffset < 12) return false;
                tableOffset += 12;
            }
            for (int i = 0; i < 3; ++i) picture.masks[i] = U32(info + kInfoHeaderSize + 4 * i);
            if (!ValidMasks(picture.masks, bits)) return false;
            break;
        default:
            return false;
    }
    if (pixelOffset < tableOffset || pixelOffset > size) return false;

    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        const std::size_t count = colorsUsed == 0 ? full : colorsUsed;
        const std::size_t entrySize = core ? 3 : 4;
        if (count > full || count * entrySize > pixelOffset - tableOffset) return false;
        picture.colors.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const BYTE* e = data + tableOffset + i * entrySize;
            picture.colors[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }

    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    if (pixelBytes > kMaxBmpPixelBytes) return false;
    picture.stride = static_cast<DWORD>(stride);

    h.biSize = kInfoHeaderSize;
    h.biWidth = static_cast<LONG>(width);
    h.biHeight = static_cast<LONG>(height);
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(pixelBytes);
    h.biClrUsed = static_cast<DWORD>(picture.colors.size());
    h.biClrImportant = 0;
    picture.rows.assign(static_cast<std::size_t>(pixelBytes), 0);

    const BYTE* pixels = data + pixelOffset;
    const std::size_t available = size - pixelOffset;
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        return DecodeRle(pixels, available, bits, picture);
    }
    if (available < pixelBytes) return false;
    if (!topDown) {
        std::memcpy(picture.rows.data(), pixels, static_cast<std::size_t>(pixelBytes));
        return true;
    }
    // Top-down file: its first row is the picture's top, stored last here.
    for (int64_t y = 0; y < height; ++y) {
        std::memcpy(picture.rows.data() + (height - 1 - y) * stride, pixels + y * stride,
                    static_cast<std::size_t>(stride));
    }
    return true;
}

}  // namespace

BmpBitmapInfo DescribeBmpPicture(const BmpPicture& picture) {
    BmpBitmapInfo info;
    info.bmiHeader = picture.header;
    if (picture.header.biCompression == BI_BITFIELDS) {
        std::memcpy(info.bmiColors, picture.masks, sizeof picture.masks);
    } else if (!picture.colors.empty()) {
        std::memcpy(info.bmiColors, picture.colors.data(), picture.colors.size() * sizeof(RGBQUAD));
    }
    return info;
}

bool ParseBmpFile(const BYTE* data, std::size_t size, BmpPicture* picture) {
    *picture = BmpPicture{};
    try {
        return Parse(data, size, *picture);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace winapi::user
