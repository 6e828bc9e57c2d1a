// Feeds arbitrary bytes to DecodePng as a file. An image it returns must
// agree with its IHDR, carry only filter bytes the reader accepts, and have
// every row byte readable; a refusal must leave a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "png/png_reader.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Reads as from a file: a read past the end fails, a skip past it succeeds.
int ReadInput(void* buffer, uint32_t count, void* user) {
    Input& in = *static_cast<Input*>(user);
    if (buffer != nullptr) {
        if (count > in.size - in.position) return 0;
        std::memcpy(buffer, in.data + in.position, count);
        in.position += count;
        return 1;
    }
    in.position = count > in.size - in.position ? in.size : in.position + count;
    return 1;
}

uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Stops the run when a property of a decoded image does not hold.
void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Large files (the program's pictures among the seeds) take the paths of
    // small ones, only slower: mutating them would cut the runs per second.
    if (size > 64 * 1024) return 0;
    if (size < 33) {
        Input in{data, size, 0};
        Require(DecodePng(ReadInput, &in) == nullptr);
        // Too short for the signature and IHDR: foreign, or a PNG cut in IHDR.
        const PngError error = LastPngError();
        Require(error == kPngNotPng || (size >= 8 && error == kPngBadHeader));
        return 0;
    }
    const uint32_t width = ReadBe32(data + 16);
    const uint32_t height = ReadBe32(data + 20);
    // Larger images only measure malloc against the fuzzer's memory limit.
    if ((uint64_t{width} * 4 + 1) * height > (uint64_t{1} << 26)) return 0;

    Input in{data, size, 0};
    PngImage* image = DecodePng(ReadInput, &in);
    if (image == nullptr) {
        Require(LastPngError() != kPngOk);
        return 0;
    }
    Require(LastPngError() == kPngOk);
    Require(image->width == width && image->height == height);
    Require(data[24] == 8 && (data[25] & 3) == 2);
    Require(image->bytesPerPixel == ((data[25] & 4) != 0 ? 4 : 3));

    const size_t rowLength = size_t{width} * image->bytesPerPixel + 1;
    const unsigned char* rows = PngImageRows(image);
    unsigned sum = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = rows + y * rowLength;
        Require(row[0] <= 4 && (y > 0 || row[0] <= 2));
        for (size_t x = 0; x < rowLength; ++x) sum += row[x];
    }
    // Keeps the reads of every byte, which ASan checks, from being optimised out.
    volatile unsigned sink = sum;
    (void)sink;
    std::free(image);
    return 0;
}
