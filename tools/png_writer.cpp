/*
 * Encodes a Picture as PNG bytes and can write them to a file. EncodePng emits the signature and
 * an IHDR built from width, height and channel count. FilterRows then filters every row: for each
 * row it tries several filters through FilterRow and keeps the cheapest. ZlibCompress packs the
 * filtered rows into the single IDAT. Every chunk is framed by PutChunk with a big-endian length
 * and a Crc32, and WritePng only adds the file output around EncodePng.
 */
#include "png_writer.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "deflate.h"

namespace {

// These are the filter numbers stored in each row's leading byte. Types 2 and 3 are reached only
// by the loop counting from None up to Paeth.
constexpr int kFilterNone = 0;
constexpr int kFilterSub = 1;
constexpr int kFilterPaeth = 4;

// The PNG Paeth predictor of left a, above b, above-left c.
uint8_t Paeth(int a, int b, int c) {
    // Example: a=10, b=20, c=15 gives p=15 and distances 5, 5 and 0, so c is returned. On ties a
    // wins first, then b.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Filters row with filter type into out; prior is the row above, or null on the top row.
void FilterRow(int type, const uint8_t* row, const uint8_t* prior, size_t length, int bpp,
               uint8_t* out) {
    for (size_t x = 0; x < length; ++x) {
        // Bytes left of the row start (x < bpp) count as 0, and so does the row above on the top
        // row. The subtraction below wraps mod 256.
        const int a = x >= size_t(bpp) ? row[x - bpp] : 0;
        const int b = prior ? prior[x] : 0;
        const int c = prior && x >= size_t(bpp) ? prior[x - bpp] : 0;
        int predictor = 0;
        switch (type) {
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = Paeth(a, b, c);
                break;
            default:
                break;
        }
        out[x] = uint8_t(row[x] - predictor);
    }
}

// Appends value as 4 big-endian bytes.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Appends a chunk: length, type, data and the CRC over type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
    PutBigEndian(out, uint32_t(data.size()));
    // The type's start is remembered because the CRC covers the type and data but not the length.
    // Only the four letters of type are copied, never its terminator.
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + typeStart, out.size() - typeStart));
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // The table is built once, on the first call.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry undoes the final inversion of an earlier call, so passing that result as
    // crc continues the same checksum.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<uint8_t> FilterRows(const Picture& picture) {
    const int bpp = picture.channels;
    const size_t stride = size_t(picture.width) * bpp;
    // Each output row is one filter byte followed by stride filtered bytes.
    std::vector<uint8_t> out((stride + 1) * picture.height);
    std::vector<uint8_t> candidate(stride);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels.data() + y * stride;
        const uint8_t* prior = y > 0 ? row - stride : nullptr;
        uint8_t* dest = out.data() + y * (stride + 1);
        uint64_t bestCost = UINT64_MAX;
        const int lastType = prior ? kFilterPaeth : kFilterSub;
        for (int type = kFilterNone; type <= lastType; ++type) {
            FilterRow(type, row, prior, stride, bpp, candidate.data());
            uint64_t cost = 0;
            // Each byte counts as a signed value, so 0xFE and 0x02 both cost 2, and small residues
            // on either side of zero stay cheap. The strict < keeps the lowest filter type on
            // ties.
            for (uint8_t v : candidate) cost += uint64_t(std::abs(int(int8_t(v))));
            if (cost < bestCost) {
                bestCost = cost;
                dest[0] = uint8_t(type);
                std::copy(candidate.begin(), candidate.end(), dest + 1);
            }
        }
    }
    return out;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, picture.width);
    PutBigEndian(header, picture.height);
    header.push_back(8);                              // bit depth
    // Any channel count other than 4 is written as RGB.
    header.push_back(picture.channels == 4 ? 6 : 2);  // colour type RGBA or RGB
    header.insert(header.end(), {0, 0, 0});           // compression, filter, interlace
    PutChunk(out, "IHDR", header);
    const std::vector<uint8_t> rows = FilterRows(picture);
    PutChunk(out, "IDAT", ZlibCompress(rows.data(), rows.size()));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const Picture& picture) {
    const std::vector<uint8_t> bytes = EncodePng(picture);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write, and its result counts because buffered bytes can fail
    // to flush there.
    return std::fclose(file) == 0 && written;
}
