// BMP file reader. The reason for each refusal is listed with BmpError; a file is read
// in the order its parts come (headers, masks, colour table, pixels), each part checked
// before the next is read, so a file refused by its headers costs no more than them.
#include "user/bmp_file.h"

#include <sys/stat.h>

#include <algorithm>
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

// The most RLE data a picture can take when every escape moves: 2 bytes a pixel for runs,
// 4 for a move of one pixel or row, x crossing the width at most once a row and once
// more, and the end of bitmap. Only moves by (0, 0) can make data longer.
std::uint64_t RleLimit(std::uint64_t width, std::uint64_t height) {
    return 4 * (width * (height + 1) + height) + 2;
}

// RLE data read from a source a block at a time, from begin up to end.
class RleInput {
  public:
    enum Supply { kHave, kFileEnd, kPastLimit, kFailed };

    // pastLimit: the data goes on past end, which the limit set rather than the file.
    RleInput(const BmpSource& source, std::uint64_t begin, std::uint64_t end, bool pastLimit)
        : source_(source), next_(begin), end_(end), pastLimit_(pastLimit), block_(kBlock) {}

    // Makes n (at most 256) more bytes readable at Data().
    Supply Need(std::size_t n) {
        if (held_ - at_ >= n) return kHave;
        std::memmove(block_.data(), block_.data() + at_, held_ - at_);
        held_ -= at_;
        at_ = 0;
        const std::uint64_t left = end_ - next_;
        if (held_ + left < n) return pastLimit_ ? kPastLimit : kFileEnd;
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, block_.size() - held_));
        if (!source_.read(next_, block_.data() + held_, take)) return kFailed;
        next_ += take;
        held_ += take;
        return kHave;
    }
    const BYTE* Data() const { return block_.data() + at_; }
    void Skip(std::size_t n) { at_ += n; }

  private:
    static constexpr std::size_t kBlock = std::size_t{64} << 10;
    const BmpSource& source_;
    std::uint64_t next_;
    const std::uint64_t end_;
    const bool pastLimit_;
    std::vector<BYTE> block_;
    std::size_t at_ = 0;    // the next byte in block_
    std::size_t held_ = 0;  // bytes of block_ read
};

// The refusal for data that stopped short of an escape's bytes.
BmpError ShortRle(RleInput::Supply supply) {
    return supply == RleInput::kFailed ? BmpError::kReadError : BmpError::kBadRle;
}

// Decodes BI_RLE8 (bits 8) or BI_RLE4 (bits 4) data into zeroed bottom-up rows.
// Pixels that escapes skip keep index 0.
BmpError DecodeRle(RleInput& input, int bits, BmpPicture& picture) {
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
    for (;;) {
        const RleInput::Supply supply = input.Need(2);
        if (supply == RleInput::kFileEnd) {
            return y >= height ? BmpError::kNone : BmpError::kBadRle;
        }
        if (supply != RleInput::kHave) return ShortRle(supply);
        const BYTE count = input.Data()[0];
        const BYTE value = input.Data()[1];
        input.Skip(2);
        if (count > 0) {
            // Encoded run: one index, or two alternating 4-bit indices.
            if (y >= height || x + count > width) return BmpError::kBadRle;
            for (int k = 0; k < count; ++k) {
                const BYTE index = bits == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F);
                put(x + k, index);
            }
            x += count;
        } else if (value == 0) {
            // End of line; one past the top row is allowed before end of bitmap.
            if (y >= height) return BmpError::kBadRle;
            x = 0;
            ++y;
        } else if (value == 1) {
            return BmpError::kNone;
        } else if (value == 2) {
            const RleInput::Supply move = input.Need(2);
            if (move != RleInput::kHave) return ShortRle(move);
            x += input.Data()[0];
            y += input.Data()[1];
            input.Skip(2);
            if (x > width || y >= height) return BmpError::kBadRle;
        } else {
            // Absolute run of `value` literal indices, padded to a 16-bit boundary.
            const std::size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            const RleInput::Supply literal = input.Need(padded);
            if (literal != RleInput::kHave) return ShortRle(literal);
            if (y >= height || x + value > width) return BmpError::kBadRle;
            const BYTE* data = input.Data();
            for (int k = 0; k < value; ++k) {
                const BYTE packed = data[bits == 8 ? k : k / 2];
                const BYTE index = bits == 8 ? packed : (k % 2 == 0 ? packed >> 4 : packed & 0x0F);
                put(x + k, index);
            }
            x += value;
            input.Skip(padded);
        }
    }
}

BmpError Parse(const BmpSource& source, BmpPicture& picture) {
    const std::uint64_t size = source.size;
    // The file header, then the largest info header; the masks after a 40-byte header are
    // read to where a V4 header holds them.
    BYTE head[kFileHeaderSize + kV5HeaderSize] = {};
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(size, 18));
    if (!source.read(0, head, first)) return BmpError::kReadError;
    if (first < 2 || head[0] != 'B' || head[1] != 'M') return BmpError::kNotBmp;
    if (first < 18) return BmpError::kTruncatedHeader;
    const uint32_t pixelOffset = U32(head + 10);
    const BYTE* info = head + kFileHeaderSize;
    const DWORD infoSize = U32(info);
    if (infoSize != kCoreHeaderSize && infoSize != kInfoHeaderSize && infoSize != kV4HeaderSize &&
        infoSize != kV5HeaderSize) {
        return BmpError::kBadHeaderSize;
    }
    if (size - kFileHeaderSize < infoSize) return BmpError::kTruncatedHeader;
    if (!source.read(18, head + 18, infoSize - 4)) return BmpError::kReadError;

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
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return BmpError::kBadDepth;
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
            return BmpError::kBadDepth;
        }
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (planes != 1 || width <= 0 || height == 0) return BmpError::kBadPlanesOrSize;
    if (width > kMaxBmpSide || height > kMaxBmpSide) return BmpError::kTooLarge;

    // The colour table (or the masks of a 40-byte header) follows the header.
    std::uint64_t tableOffset = kFileHeaderSize + infoSize;
    switch (compression) {
        case BI_RGB:
            break;
        case BI_RLE8:
        case BI_RLE4:
            if (bits != (compression == BI_RLE8 ? 8 : 4) || topDown) {
                return BmpError::kBadCompression;
            }
            break;
        case BI_BITFIELDS:
            if (bits != 16 && bits != 32) return BmpError::kBadCompression;
            if (infoSize == kInfoHeaderSize) {
                if (size - tableOffset < 12) return BmpError::kTruncatedHeader;
                if (!source.read(tableOffset, head + tableOffset, 12)) return BmpError::kReadError;
                tableOffset += 12;
            }
            for (int i = 0; i < 3; ++i) picture.masks[i] = U32(info + kInfoHeaderSize + 4 * i);
            if (!ValidMasks(picture.masks, bits)) return BmpError::kBadMasks;
            break;
        default:
            return BmpError::kBadCompression;
    }
    if (pixelOffset < tableOffset || pixelOffset > size) return BmpError::kBadPixelOffset;

    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        const std::size_t count = colorsUsed == 0 ? full : colorsUsed;
        const std::size_t entrySize = core ? 3 : 4;
        if (count > full || count * entrySize > pixelOffset - tableOffset) {
            return BmpError::kBadColorTable;
        }
        BYTE table[256 * 4];
        if (!source.read(tableOffset, table, count * entrySize)) return BmpError::kReadError;
        picture.colors.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const BYTE* e = table + i * entrySize;
            picture.colors[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }

    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    if (pixelBytes > kMaxBmpPixelBytes) return BmpError::kTooLarge;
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

    const std::uint64_t available = size - pixelOffset;
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        picture.rows.assign(static_cast<std::size_t>(pixelBytes), 0);
        const std::uint64_t limit = RleLimit(width, height);
        RleInput input(source, pixelOffset, pixelOffset + std::min(available, limit),
                       available > limit);
        return DecodeRle(input, bits, picture);
    }
    if (available < pixelBytes) return BmpError::kTruncatedPixels;
    picture.rows.resize(static_cast<std::size_t>(pixelBytes));
    if (!source.read(pixelOffset, picture.rows.data(), picture.rows.size())) {
        return BmpError::kReadError;
    }
    // A top-down file's first row is the picture's top, stored last here.
    if (topDown) {
        for (int64_t y = 0; y < height / 2; ++y) {
            BYTE* low = picture.rows.data() + y * stride;
            std::swap_ranges(low, low + stride, picture.rows.data() + (height - 1 - y) * stride);
        }
    }
    return BmpError::kNone;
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

std::optional<BmpSource> FileBmpSource(FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || st.st_size < 0) return std::nullopt;
    BmpSource source;
    source.size = static_cast<std::uint64_t>(st.st_size);
    source.read = [file](std::uint64_t offset, BYTE* out, std::size_t n) {
        return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(out, 1, n, file) == n;
    };
    return source;
}

BmpError ReadBmp(const BmpSource& source, BmpPicture* picture) {
    try {
        *picture = BmpPicture{};
        return Parse(source, *picture);
    } catch (const std::bad_alloc&) {
        return BmpError::kOutOfMemory;
    }
}

BmpError ParseBmpFile(const BYTE* data, std::size_t size, BmpPicture* picture) {
    BmpSource source;
    source.size = size;
    source.read = [data](std::uint64_t offset, BYTE* out, std::size_t n) {
        if (n > 0) std::memcpy(out, data + offset, n);
        return true;
    };
    return ReadBmp(source, picture);
}

}  // namespace winapi::user
