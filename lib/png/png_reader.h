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
// on any failure, having freed everything it allocated. Reads nothing past
// the IEND chunk.
PngImage* DecodePng(PngReadCallback read, void* user);

// PngReadCallback over a FILE* opened for binary reading (user is the FILE*).
// A skip past the end of the file succeeds.
int StdioReadCallback(void* buffer, uint32_t count, void* user);

// The PNG standard's Paeth predictor of a (left), b (above), c (above left).
unsigned char PaethPredictor(unsigned char a, unsigned char b, unsigned char c);
