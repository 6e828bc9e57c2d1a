// Reader for 8-bit RGB and RGBA, non-interlaced PNG files whose every IDAT
// chunk holds one complete zlib stream.
#pragma once

#include <cstdint>

// A decoded image in one malloc block: the fields, then height rows of
// (1 filter byte + width * bytesPerPixel samples), top row first, starting
// sizeof(PngImage) bytes into the block. The samples are unfiltered; each row
// keeps its filter byte. Release with free().
struct PngImage {
    uint32_t width;
    uint32_t height;
    uint8_t bytesPerPixel;  // 3 (RGB) or 4 (RGBA)
};

// The reader's only input: reads exactly count bytes into buffer, or skips
// count bytes forward when buffer is null. Returns non-zero on success.
using PngReadCallback = int (*)(void* buffer, uint32_t count, void* user);

// Returns the first row byte (the top row's filter byte) of image.
unsigned char* PngImageRows(PngImage* image);
const unsigned char* PngImageRows(const PngImage* image);

// Decodes one PNG through read; returns a new image the caller frees, or null
// on any failure, having freed everything it allocated, with the reason left
// for LastPngError. Reads nothing past the IEND chunk.
PngImage* DecodePng(PngReadCallback read, void* user);

// Why DecodePng returned null; the list of reasons lives here and nowhere else.
// A failed read means the file ended early: callbacks do not tell an error
// from the end of the file.
enum PngError : int {
    kPngOk = 0,  // the last decode on this thread succeeded (or none ran)
    // Not a PNG at all.
    kPngNotPng,  // the file is shorter than 8 bytes or lacks the signature
    // PNGs of a kind the reader does not take (a converter can turn them into
    // one it takes), named by the first of: depth, colour type, interlacing.
    kPngPalette,      // colour type 3, 8 bits
    kPngGrey,         // colour type 0, 8 bits
    kPngGreyAlpha,    // colour type 4, 8 bits
    kPng16Bit,        // bit depth 16, any colour type that has it
    kPngLowBitDepth,  // bit depth 1, 2 or 4 (grey or palette)
    kPngInterlaced,   // interlace method 1
    // One zlib stream spread over several IDAT chunks: an IDAT whose stream
    // stops short, or that is too short to hold one, followed by another IDAT.
    kPngSplitStream,
    kPngChunkTooLarge,  // an IDAT above the reader's 20 MiB limit
    kPngTooLarge,       // a row or the rows' total beyond 32 bits (no converter shrinks it)
    // Damaged or malformed files.
    // IHDR cut short, not the first chunk or not 13 bytes long, or with a colour
    // type, a bit depth for its colour type, or a compression, filter or
    // interlace method no PNG has.
    kPngBadHeader,
    // A chunk cut short or longer than 2^31 - 5 bytes, no IEND, or IEND before
    // any IDAT.
    kPngBadChunk,
    // In the IDATs: a zlib header other than deflate with a window of at most
    // 32 KiB and no preset dictionary, damaged deflate data, a stream that stops
    // short with no IDAT after it or runs on past its 4 Adler-32 bytes, or more
    // or fewer row bytes than the image has.
    kPngBadData,
    kPngBadFilter,  // a filter byte above 4, or Average/Paeth on the top row
    // The machine.
    kPngOutOfMemory,
};

// The reason for the last DecodePng on the calling thread.
PngError LastPngError();

// A short English phrase for the reason, e.g. "palette PNG (colour type 3)",
// "damaged compressed data"; never null.
const char* PngErrorText(PngError error);

// True for the reasons a converter fixes: a valid PNG of a kind or layout the
// reader does not take.
bool IsConvertiblePngError(PngError error);

// PngReadCallback over a FILE* opened for binary reading (user is the FILE*).
// A skip past the end of the file succeeds.
int StdioReadCallback(void* buffer, uint32_t count, void* user);

// The PNG standard's Paeth predictor of a (left), b (above), c (above left).
unsigned char PaethPredictor(unsigned char a, unsigned char b, unsigned char c);
