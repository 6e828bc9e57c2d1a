#include "png/png_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "png/inflate.h"

// DecodePng returns null, having freed what it allocated, when:
// - the signature and IHDR (33 bytes) cannot be read, the signature is wrong,
//   IHDR's length is not 13 or its type not "IHDR";
// - bit depth is not 8, colour type & 3 is not 2, or compression, filter or
//   interlace method is not 0;
// - a chunk header cannot be read (the file ends before IEND), a chunk is
//   longer than kMaxChunkLength, or skipping a chunk fails;
// - an IDAT is longer than kMaxIdatLength or shorter than 6 bytes, cannot be
//   read whole, or has a bad zlib header (method not 8, window above 32 KB,
//   preset dictionary);
// - the row length or rows' total does not fit 32 bits, or the block cannot
//   be allocated;
// - an IDAT does not inflate to the end of its last block with exactly four
//   bytes (the unchecked Adler-32) after it, or overflows the rows;
// - IEND comes before any IDAT, or the IDATs did not fill every row;
// - a filter byte is above 4, or the top row uses Average or Paeth.

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kHeaderSize = 33;  // signature + IHDR chunk with its CRC
constexpr uint32_t kMaxIdatLength = 0x1400000;
// Past this, length + 4 no longer fits a signed 32-bit file offset.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFB;
constexpr uint32_t kCrcSize = 4;
constexpr uint32_t kZlibHeaderSize = 2;
constexpr uint32_t kAdlerSize = 4;
// The rows start right after the fields, in the same block.
constexpr size_t kRowsOffset = sizeof(PngImage);

enum Filter : unsigned char { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Releases with free() what the reader took with malloc().
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Returns the big-endian 32-bit value at p.
uint32_t ReadBe32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Returns true when the two bytes are a zlib header the inflater can follow:
// deflate, window of at most 32 KB, no preset dictionary. FCHECK is not tested.
bool IsUsableZlibHeader(unsigned char cmf, unsigned char flg) {
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0;
}

// Returns the Paeth prediction; |p - a|, |p - b|, |p - c| are rewritten
// without p, and the choice is made without branches, which noisy rows
// would mispredict.
inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) ? a : bOrC;
}

// The reconstructions below work in place on a row's n sample bytes (n a
// multiple of Bpp), a pixel at a time, keeping the reconstructed pixel to the
// left (zero before the first) in locals so that the channels are independent.

// Adds to each byte the reconstructed byte one pixel to the left.
template <size_t Bpp>
void UnfilterSub(unsigned char* row, size_t n) {
    unsigned char left[Bpp] = {};
    for (size_t x = 0; x < n; x += Bpp) {
        for (size_t k = 0; k < Bpp; ++k) {
            left[k] = row[x + k] = static_cast<unsigned char>(row[x + k] + left[k]);
        }
    }
}

// Adds to each byte the byte above.
void UnfilterUp(unsigned char* row, const unsigned char* prior, size_t n) {
    for (size_t x = 0; x < n; ++x) row[x] = static_cast<unsigned char>(row[x] + prior[x]);
}

// Adds to each byte the unwrapped mean, rounded down, of left and above.
template <size_t Bpp>
void UnfilterAverage(unsigned char* row, const unsigned char* prior, size_t n) {
    unsigned left[Bpp] = {};
    for (size_t x = 0; x < n; x += Bpp) {
        for (size_t k = 0; k < Bpp; ++k) {
            left[k] = row[x + k] =
                static_cast<unsigned char>(row[x + k] + ((left[k] + prior[x + k]) >> 1));
        }
    }
}

// Adds to each byte the Paeth prediction from left, above and above left.
template <size_t Bpp>
void UnfilterPaeth(unsigned char* row, const unsigned char* prior, size_t n) {
    int left[Bpp] = {};
    int upLeft[Bpp] = {};
    for (size_t x = 0; x < n; x += Bpp) {
        for (size_t k = 0; k < Bpp; ++k) {
            const int up = prior[x + k];
            left[k] = row[x + k] =
                static_cast<unsigned char>(row[x + k] + Paeth(left[k], up, upLeft[k]));
            upLeft[k] = up;
        }
    }
}

// Reconstructs one row's n sample bytes in place from the reconstructed row
// above (prior, null for the top row). Returns false when the filter is
// unknown or needs a row above that does not exist.
template <size_t Bpp>
bool UnfilterRow(unsigned char filter, unsigned char* row, const unsigned char* prior, size_t n) {
    switch (filter) {
        case kNone:
            return true;
        case kSub:
            UnfilterSub<Bpp>(row, n);
            return true;
        case kUp:
            // On the top row nothing is added.
            if (prior != nullptr) UnfilterUp(row, prior, n);
            return true;
        case kAverage:
            if (prior == nullptr) return false;
            UnfilterAverage<Bpp>(row, prior, n);
            return true;
        case kPaeth:
            if (prior == nullptr) return false;
            UnfilterPaeth<Bpp>(row, prior, n);
            return true;
        default:
            return false;
    }
}

// Unfilters every row of image top to bottom; returns false at the first row
// whose filter is refused, leaving the rows partly reconstructed.
template <size_t Bpp>
bool UnfilterRows(PngImage* image) {
    const size_t sampleBytes = size_t{image->width} * Bpp;
    const size_t rowLength = sampleBytes + 1;
    unsigned char* row = PngImageRows(image);
    const unsigned char* prior = nullptr;
    for (uint32_t y = 0; y < image->height; ++y, row += rowLength) {
        if (!UnfilterRow<Bpp>(row[0], row + 1, prior, sampleBytes)) return false;
        prior = row + 1;
    }
    return true;
}

// Returns the rows' total for the image, or false when the row length or the
// total does not fit 32 bits (the inflater's output length) or the whole block
// does not fit size_t.
bool RowsTotal(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t* total) {
    const uint64_t rowLength = uint64_t{width} * bytesPerPixel + 1;
    if (rowLength > UINT32_MAX) return false;
    const uint64_t rows = rowLength * height;  // both below 2^32: cannot wrap 64 bits
    if (rows > UINT32_MAX) return false;
    // Only a 32-bit size_t can fail this.
    if (rows > SIZE_MAX - kRowsOffset) return false;
    *total = static_cast<uint32_t>(rows);
    return true;
}

}  // namespace

unsigned char* PngImageRows(PngImage* image) {
    return reinterpret_cast<unsigned char*>(image) + kRowsOffset;
}

const unsigned char* PngImageRows(const PngImage* image) {
    return reinterpret_cast<const unsigned char*>(image) + kRowsOffset;
}

unsigned char PaethPredictor(unsigned char a, unsigned char b, unsigned char c) {
    return static_cast<unsigned char>(Paeth(a, b, c));
}

int StdioReadCallback(void* buffer, uint32_t count, void* user) {
    FILE* file = static_cast<FILE*>(user);
    if (buffer != nullptr) return std::fread(buffer, 1, count, file) == count ? 1 : 0;
    // Steps that a 32-bit long holds, so that no skip ever moves backwards.
    constexpr uint32_t kMaxStep = 0x7FFFFFFF;
    while (count > kMaxStep) {
        if (std::fseek(file, static_cast<long>(kMaxStep), SEEK_CUR) != 0) return 0;
        count -= kMaxStep;
    }
    return std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0 ? 1 : 0;
}

PngImage* DecodePng(PngReadCallback read, void* user) {
    unsigned char header[kHeaderSize];
    if (!read(header, kHeaderSize, user)) return nullptr;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0) return nullptr;
    if (ReadBe32(header + 8) != 13 || std::memcmp(header + 12, "IHDR", 4) != 0) return nullptr;
    const uint32_t width = ReadBe32(header + 16);
    const uint32_t height = ReadBe32(header + 20);
    const unsigned char bitDepth = header[24];
    const unsigned char colourType = header[25];
    if (bitDepth != 8 || (colourType & 3) != 2) return nullptr;
    if (header[26] != 0 || header[27] != 0 || header[28] != 0) return nullptr;
    // Only the alpha bit matters once colour type & 3 is 2, so 10 and 14 pass.
    const unsigned char bytesPerPixel = (colourType & 4) != 0 ? 4 : 3;

    std::unique_ptr<unsigned char, FreeDeleter> chunk;
    uint32_t chunkCapacity = 0;
    std::unique_ptr<PngImage, FreeDeleter> image;
    uint32_t rowsTotal = 0;
    uint32_t written = 0;
    for (;;) {
        if (!read(header, 8, user)) return nullptr;
        const uint32_t length = ReadBe32(header);
        if (length > kMaxChunkLength) return nullptr;
        if (std::memcmp(header + 4, "IDAT", 4) != 0) {
            if (!read(nullptr, length + kCrcSize, user)) return nullptr;
            if (std::memcmp(header + 4, "IEND", 4) == 0) break;
            continue;
        }

        if (length > kMaxIdatLength) return nullptr;
        if (length + kCrcSize > chunkCapacity) {
            // The old content is not needed, so no realloc copy.
            chunk.reset();
            chunk.reset(static_cast<unsigned char*>(std::malloc(length + kCrcSize)));
            if (!chunk) return nullptr;
            chunkCapacity = length + kCrcSize;
        }
        unsigned char* data = chunk.get();
        if (!read(data, length + kCrcSize, user)) return nullptr;
        if (length < kZlibHeaderSize + kAdlerSize) return nullptr;
        if (!IsUsableZlibHeader(data[0], data[1])) return nullptr;

        if (!image) {
            if (!RowsTotal(width, height, bytesPerPixel, &rowsTotal)) return nullptr;
            image.reset(static_cast<PngImage*>(std::malloc(kRowsOffset + rowsTotal)));
            if (!image) return nullptr;
            image->width = width;
            image->height = height;
            image->bytesPerPixel = bytesPerPixel;
        }

        uint32_t outLength = rowsTotal - written;
        uint32_t inLength = length - kZlibHeaderSize;
        const int result = InflateBuffer(PngImageRows(image.get()) + written, &outLength,
                                         data + kZlibHeaderSize, &inLength);
        if (result != kInflateOk) return nullptr;
        if (inLength + kZlibHeaderSize + kAdlerSize != length) return nullptr;
        written += outLength;
    }

    chunk.reset();
    if (!image) return nullptr;
    // Rows no IDAT reached have no content to unfilter.
    if (written != rowsTotal) return nullptr;
    const bool unfiltered =
        bytesPerPixel == 3 ? UnfilterRows<3>(image.get()) : UnfilterRows<4>(image.get());
    if (!unfiltered) return nullptr;
    return image.release();
}
