// PNG encoding for the asset generator: 8-bit RGB or RGBA, one IDAT holding
// one complete zlib stream, the form the library's reader accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An 8-bit picture: rows top first, channels 3 (RGB) or 4 (RGBA) bytes per
// pixel, no row padding.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 3;
    std::vector<uint8_t> pixels;
};

// Returns the CRC-32 of data[0 .. size) continuing from crc (0 to start).
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

// Returns the filtered rows, each led by its filter byte. Each row takes the
// filter with the smallest sum of absolute signed bytes; the top row chooses
// only between None and Sub, since the reader refuses Average and Paeth there.
std::vector<uint8_t> FilterRows(const Picture& picture);

// Returns the whole PNG file: signature, IHDR, one IDAT, IEND, with real CRCs.
std::vector<uint8_t> EncodePng(const Picture& picture);

// Writes EncodePng's output to path; false when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture);
