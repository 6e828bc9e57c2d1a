// Builders for PNG files byte by byte (any chunk, any header field, broken
// CRCs and zlib framing) and an in-memory input for DecodePng.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "png/png_reader.h"

namespace pngtest {

using Bytes = std::vector<unsigned char>;

// Appends v big-endian.
inline void PutBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// Returns the parts joined in order.
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Signature() {
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

// Returns a whole chunk: length, 4-byte type, data, CRC over type and data
// (inverted when badCrc).
inline Bytes Chunk(const std::string& type, const Bytes& data, bool badCrc = false) {
    if (type.size() != 4) throw std::invalid_argument("chunk type must be 4 bytes");
    Bytes out;
    PutBe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
    if (badCrc) crc = ~crc;
    PutBe32(out, static_cast<uint32_t>(crc));
    return out;
}

struct Header {
    uint32_t width = 3;
    uint32_t height = 2;
    uint8_t bitDepth = 8;
    uint8_t colourType = 2;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
    uint32_t length = 13;  // the declared length; the data is always 13 bytes
    std::string type = "IHDR";
    bool badCrc = false;
};

// Returns the IHDR chunk for h.
inline Bytes IhdrChunk(const Header& h) {
    Bytes data;
    PutBe32(data, h.width);
    PutBe32(data, h.height);
    data.insert(data.end(), {h.bitDepth, h.colourType, h.compression, h.filter, h.interlace});
    Bytes chunk = Chunk(h.type, data, h.badCrc);
    chunk[0] = static_cast<unsigned char>(h.length >> 24);
    chunk[1] = static_cast<unsigned char>(h.length >> 16);
    chunk[2] = static_cast<unsigned char>(h.length >> 8);
    chunk[3] = static_cast<unsigned char>(h.length);
    return chunk;
}

struct Zlib {
    unsigned char cmf = 0x78;
    unsigned char flg = 0x9C;
    bool badAdler = false;
    int trailerBytes = 4;  // bytes kept after the deflate data (the Adler-32, cut or padded)
    int level = 9;
};

// Returns raw as a zlib stream: compress2's deflate data framed by z's header
// bytes and trailer.
inline Bytes ZlibStream(const Bytes& raw, const Zlib& z = {}) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), z.level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    out[0] = z.cmf;
    out[1] = z.flg;
    if (z.badAdler) out[size - 1] ^= 0x5A;
    const size_t deflateEnd = size - 4;
    out.resize(deflateEnd + static_cast<size_t>(z.trailerBytes), 0xEE);
    return out;
}

inline Bytes IdatChunk(const Bytes& raw, const Zlib& z = {}) {
    return Chunk("IDAT", ZlibStream(raw, z));
}

inline Bytes IendChunk() {
    return Chunk("IEND", {});
}

// Returns signature, IHDR for h, then the chunks as given.
inline Bytes PngFile(const Header& h, std::initializer_list<Bytes> chunks) {
    Bytes out = Join({Signature(), IhdrChunk(h)});
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// Returns width * height pixels of bpp bytes from a fixed pseudo-random
// sequence that reaches every byte value.
inline Bytes Pixels(uint32_t width, uint32_t height, uint32_t bpp, uint32_t seed = 1) {
    Bytes out(size_t{width} * height * bpp);
    uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& b : out) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 16);
    }
    return out;
}

// The PNG standard's Paeth predictor, written as it states it.
inline int ReferencePaeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// Returns the rows a PNG encoder writes for pixels: each row is its filter
// byte from filters then the samples filtered with it (filters 5+ copy the
// samples unchanged). Works on the original pixels, never on decoded ones.
inline Bytes FilterRows(const Bytes& pixels, uint32_t width, uint32_t bpp,
                        const std::vector<unsigned char>& filters) {
    const size_t n = size_t{width} * bpp;
    Bytes out;
    for (size_t y = 0; y < filters.size(); ++y) {
        const unsigned char* cur = pixels.data() + y * n;
        const unsigned char* up = y > 0 ? cur - n : nullptr;
        out.push_back(filters[y]);
        for (size_t x = 0; x < n; ++x) {
            const int a = x >= bpp ? cur[x - bpp] : 0;
            const int b = up ? up[x] : 0;
            const int c = up && x >= bpp ? up[x - bpp] : 0;
            int predicted = 0;
            switch (filters[y]) {
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = ReferencePaeth(a, b, c);
                    break;
                default:
                    break;
            }
            out.push_back(static_cast<unsigned char>(cur[x] - predicted));
        }
    }
    return out;
}

// Returns what a decoded image holds for pixels: each row's filter byte
// followed by that row's pixels.
inline Bytes RowsWithFilters(const Bytes& pixels, uint32_t width, uint32_t bpp,
                             const std::vector<unsigned char>& filters) {
    const size_t n = size_t{width} * bpp;
    Bytes out;
    for (size_t y = 0; y < filters.size(); ++y) {
        out.push_back(filters[y]);
        out.insert(out.end(), pixels.begin() + static_cast<long>(y * n),
                   pixels.begin() + static_cast<long>((y + 1) * n));
    }
    return out;
}

// An input of pieces, each a run of bytes repeated some number of times, so
// that huge files cost no memory. Reads past the end fail; skips past the end
// succeed as they do on a file. Nothing may touch bytes at or after limit.
struct MemoryInput {
    struct Piece {
        Bytes bytes;
        uint64_t repeat = 1;
    };
    std::vector<Piece> pieces;
    uint64_t position = 0;
    uint64_t limit = UINT64_MAX;
    uint64_t furthest = 0;  // end of the furthest byte asked for, granted or not
    bool failed = false;
    int callsAfterFailure = 0;

    MemoryInput() = default;
    explicit MemoryInput(Bytes file) { pieces.push_back({std::move(file), 1}); }

    uint64_t Size() const {
        uint64_t size = 0;
        for (const Piece& p : pieces) size += p.bytes.size() * p.repeat;
        return size;
    }

    // Copies count bytes from position on into out; they must exist.
    void Copy(unsigned char* out, uint64_t count) const {
        uint64_t start = 0;
        uint64_t at = position;
        for (const Piece& p : pieces) {
            const uint64_t size = p.bytes.size() * p.repeat;
            while (count > 0 && at < start + size) {
                const uint64_t offset = (at - start) % p.bytes.size();
                const uint64_t run = std::min<uint64_t>(count, p.bytes.size() - offset);
                std::memcpy(out, p.bytes.data() + offset, run);
                out += run;
                at += run;
                count -= run;
            }
            start += size;
        }
    }
};

// PngReadCallback over a MemoryInput.
inline int MemoryRead(void* buffer, uint32_t count, void* user) {
    MemoryInput& in = *static_cast<MemoryInput*>(user);
    const uint64_t end = in.position + count;
    in.furthest = std::max(in.furthest, end);
    in.callsAfterFailure += in.failed;
    if (end > in.limit || (buffer != nullptr && end > in.Size())) {
        in.failed = true;
        return 0;
    }
    if (buffer != nullptr) in.Copy(static_cast<unsigned char*>(buffer), count);
    in.position = end;
    return 1;
}

struct FreeImage {
    void operator()(PngImage* image) const { std::free(image); }
};

}  // namespace pngtest
