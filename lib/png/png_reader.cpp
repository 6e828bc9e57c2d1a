#include "png/png_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "png/inflate.h"

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kChunkHeaderSize = 8;  // length and type
constexpr uint32_t kIhdrLength = 13;
constexpr uint32_t kIhdrChunkSize = kChunkHeaderSize + kIhdrLength + 4;
constexpr uint32_t kMaxIdatLength = 0x1400000;
// Past this, length + 4 no longer fits a signed 32-bit file offset.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFB;
constexpr uint32_t kCrcSize = 4;
constexpr uint32_t kZlibHeaderSize = 2;
constexpr uint32_t kAdlerSize = 4;
// The rows start right after the fields, in the same block.
constexpr size_t kRowsOffset = sizeof(PngImage);

thread_local PngError tLastError = kPngOk;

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

// True when the PNG standard allows the bit depth for the colour type.
bool IsStandardDepth(unsigned char colourType, unsigned char bitDepth) {
    switch (colourType) {
        case 0:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ||
                   bitDepth == 16;
        case 3:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2:
        case 4:
        case 6:
            return bitDepth == 8 || bitDepth == 16;
        default:
            return false;
    }
}

// Returns why the reader refuses an IHDR whose five bytes after width and
// height start at fields, or kPngOk when it takes it. A header no PNG has is
// damaged; of the others, the depth is named before the colour type, so that a
// 1-bit grey picture is named by its depth.
PngError HeaderFieldsError(const unsigned char* fields) {
    const unsigned char bitDepth = fields[0];
    const unsigned char colourType = fields[1];
    // Only the alpha bit matters once colour type & 3 is 2, so 10 and 14 pass as 2 and 6.
    const unsigned char kind =
        (colourType & 3) == 2 ? static_cast<unsigned char>(colourType & 6) : colourType;
    if (!IsStandardDepth(kind, bitDepth)) return kPngBadHeader;
    if (fields[2] != 0 || fields[3] != 0 || fields[4] > 1) return kPngBadHeader;
    if (bitDepth == 16) return kPng16Bit;
    if (bitDepth < 8) return kPngLowBitDepth;
    if (kind == 0) return kPngGrey;
    if (kind == 3) return kPngPalette;
    if (kind == 4) return kPngGreyAlpha;
    return fields[4] == 1 ? kPngInterlaced : kPngOk;
}

// Returns why an IDAT's zlib stream stopped before its end: it goes on in the
// next chunk when that is an IDAT, otherwise it is damaged. Reads the next
// chunk header, which only this failure path does.
PngError CutStreamError(PngReadCallback read, void* user) {
    unsigned char next[kChunkHeaderSize];
    if (read(next, kChunkHeaderSize, user) && std::memcmp(next + 4, "IDAT", 4) == 0) {
        return kPngSplitStream;
    }
    return kPngBadData;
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

// Decodes as DecodePng does, storing the image in *out only on success;
// returns the reason for a failure.
PngError Decode(PngReadCallback read, void* user, PngImage** out) {
    unsigned char signature[sizeof kSignature];
    if (!read(signature, sizeof signature, user)) return kPngNotPng;
    if (std::memcmp(signature, kSignature, sizeof kSignature) != 0) return kPngNotPng;
    unsigned char ihdr[kIhdrChunkSize];
    if (!read(ihdr, kIhdrChunkSize, user)) return kPngBadHeader;
    if (ReadBe32(ihdr) != kIhdrLength || std::memcmp(ihdr + 4, "IHDR", 4) != 0) {
        return kPngBadHeader;
    }
    const uint32_t width = ReadBe32(ihdr + 8);
    const uint32_t height = ReadBe32(ihdr + 12);
    const unsigned char* fields = ihdr + 16;
    const PngError headerError = HeaderFieldsError(fields);
    if (headerError != kPngOk) return headerError;
    const unsigned char colourType = fields[1];
    const unsigned char bytesPerPixel = (colourType & 4) != 0 ? 4 : 3;

    std::unique_ptr<unsigned char, FreeDeleter> chunk;
    uint32_t chunkCapacity = 0;
    std::unique_ptr<PngImage, FreeDeleter> image;
    uint32_t rowsTotal = 0;
    uint32_t written = 0;
    for (;;) {
        unsigned char header[kChunkHeaderSize];
        if (!read(header, kChunkHeaderSize, user)) return kPngBadChunk;
        const uint32_t length = ReadBe32(header);
        if (length > kMaxChunkLength) return kPngBadChunk;
        if (std::memcmp(header + 4, "IDAT", 4) != 0) {
            if (!read(nullptr, length + kCrcSize, user)) return kPngBadChunk;
            if (std::memcmp(header + 4, "IEND", 4) == 0) break;
            continue;
        }

        if (length > kMaxIdatLength) return kPngChunkTooLarge;
        if (length + kCrcSize > chunkCapacity) {
            // The old content is not needed, so no realloc copy.
            chunk.reset();
            chunk.reset(static_cast<unsigned char*>(std::malloc(length + kCrcSize)));
            if (!chunk) return kPngOutOfMemory;
            chunkCapacity = length + kCrcSize;
        }
        unsigned char* data = chunk.get();
        if (!read(data, length + kCrcSize, user)) return kPngBadChunk;
        if (length >= kZlibHeaderSize && !IsUsableZlibHeader(data[0], data[1])) {
            return kPngBadData;
        }
        // Too short for a whole stream, but it may be where a split one starts.
        if (length < kZlibHeaderSize + kAdlerSize) return CutStreamError(read, user);

        if (!image) {
            if (!RowsTotal(width, height, bytesPerPixel, &rowsTotal)) return kPngTooLarge;
            image.reset(static_cast<PngImage*>(std::malloc(kRowsOffset + rowsTotal)));
            if (!image) return kPngOutOfMemory;
            image->width = width;
            image->height = height;
            image->bytesPerPixel = bytesPerPixel;
        }

        uint32_t outLength = rowsTotal - written;
        uint32_t inLength = length - kZlibHeaderSize;
        const int result = InflateBuffer(PngImageRows(image.get()) + written, &outLength,
                                         data + kZlibHeaderSize, &inLength);
        if (result == kInflateNeedInput) return CutStreamError(read, user);
        if (result != kInflateOk) return kPngBadData;
        // A stream whose Adler-32 is cut short may go on in the next IDAT.
        const uint32_t trailer = length - kZlibHeaderSize - inLength;
        if (trailer < kAdlerSize) return CutStreamError(read, user);
        if (trailer > kAdlerSize) return kPngBadData;
        written += outLength;
    }

    chunk.reset();
    if (!image) return kPngBadChunk;
    // Rows no IDAT reached have no content to unfilter.
    if (written != rowsTotal) return kPngBadData;
    const bool unfiltered =
        bytesPerPixel == 3 ? UnfilterRows<3>(image.get()) : UnfilterRows<4>(image.get());
    if (!unfiltered) return kPngBadFilter;
    *out = image.release();
    return kPngOk;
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
    PngImage* image = nullptr;
    tLastError = Decode(read, user, &image);
    return image;
}

PngError LastPngError() {
    return tLastError;
}

const char* PngErrorText(PngError error) {
    switch (error) {
        case kPngOk:
            return "no error";
        case kPngNotPng:
            return "not a PNG file";
        case kPngPalette:
            return "palette PNG (colour type 3)";
        case kPngGrey:
            return "greyscale PNG (colour type 0)";
        case kPngGreyAlpha:
            return "greyscale PNG with alpha (colour type 4)";
        case kPng16Bit:
            return "16-bit PNG";
        case kPngLowBitDepth:
            return "PNG with 1, 2 or 4 bits per sample";
        case kPngInterlaced:
            return "interlaced PNG";
        case kPngSplitStream:
            return "PNG with its compressed data split over several IDAT chunks";
        case kPngChunkTooLarge:
            return "PNG with an IDAT chunk over 20 MiB";
        case kPngTooLarge:
            return "image too large";
        case kPngBadHeader:
            return "damaged PNG header";
        case kPngBadChunk:
            return "damaged or truncated PNG chunk";
        case kPngBadData:
            return "damaged compressed data";
        case kPngBadFilter:
            return "damaged row filter";
        case kPngOutOfMemory:
            return "out of memory";
    }
    return "unknown PNG error";
}

bool IsConvertiblePngError(PngError error) {
    switch (error) {
        case kPngPalette:
        case kPngGrey:
        case kPngGreyAlpha:
        case kPng16Bit:
        case kPngLowBitDepth:
        case kPngInterlaced:
        case kPngSplitStream:
        case kPngChunkTooLarge:
            return true;
        default:
            return false;
    }
}
