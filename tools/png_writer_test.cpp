// The generator's deflate and PNG output must satisfy zlib, libpng and the
// library's own strict decoders.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deflate.h"
#include "png/inflate.h"
#include "png/png_reader.h"
#include "png_writer.h"

namespace {

// Incompressible bytes from a fixed seed.
std::vector<uint8_t> PseudoRandom(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out) {
        // Each step updates the state, and bits 16 to 23 of the state become the byte.
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return out;
}

// Text-like data: words drawn from a small vocabulary give matches at many distances.
std::vector<uint8_t> Words(size_t size) {
    static const char* words[] = {"river ", "bridge ", "tower ", "clock ",
                                  "wheel ", "dome ",   "glass "};
    std::vector<uint8_t> out;
    uint32_t seed = 7;
    while (out.size() < size) {
        seed = seed * 1103515245u + 12345u;
        const char* w = words[(seed >> 16) % 7];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    // Trims the last word so that the size comes out exact.
    out.resize(size);
    return out;
}

// A random block repeated exactly 32768 bytes later reaches the window's far end.
std::vector<uint8_t> FarRepeat() {
    std::vector<uint8_t> out = PseudoRandom(32768 + 4000, 3);
    // The first 4000 bytes reappear at offset 32768, so the long matches lie exactly 32768 bytes
    // back.
    std::copy(out.begin(), out.begin() + 4000, out.begin() + 32768);
    return out;
}

struct DeflateCase {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<DeflateCase> DeflateCases() {
    return {
        {"empty", {}},
        {"one byte", {42}},
        {"two bytes", {1, 2}},
        {"long run", std::vector<uint8_t>(100000, 0xAB)},
        {"words", Words(250000)},
        {"random, stored over several blocks", PseudoRandom(200000, 1)},
        {"far repeat", FarRepeat()},
        {"random then runs",
         [] {
             std::vector<uint8_t> v = PseudoRandom(70000, 2);
             v.insert(v.end(), 70000, 0);
             return v;
         }()},
    };
}

TEST(Deflate, RoundTripsThroughZlibAndInflateBuffer) {
    for (const DeflateCase& c : DeflateCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> stream = ZlibCompress(c.data.data(), c.data.size());
        // Even empty input needs two header bytes and the four-byte Adler-32 trailer.
        ASSERT_GE(stream.size(), 6u);
        // The zlib header check: the first two bytes, read as a big-endian number, must be a
        // multiple of 31.
        EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);

        // zlib checks the header and the Adler-32 as well as the deflate data.
        std::vector<uint8_t> out(c.data.size() + 1);
        // outLen goes in as the capacity and comes out as the bytes produced. The buffer's spare
        // byte keeps it non-empty for empty input and lets one extra output byte show up as a
        // mismatch.
        uLongf outLen = uLongf(out.size());
        ASSERT_EQ(uncompress(out.data(), &outLen, stream.data(), uLong(stream.size())), Z_OK);
        out.resize(outLen);
        EXPECT_EQ(out, c.data);

        // The library's inflater refuses incomplete codes, so this also checks their completeness.
        std::vector<uint8_t> raw = DeflateRaw(c.data.data(), c.data.size());
        std::vector<uint8_t> ours(c.data.size() + 1);
        // Both lengths are in-out: the capacity and the input size go in, and the bytes written
        // and bytes consumed come out.
        uint32_t destLen = uint32_t(ours.size()), sourceLen = uint32_t(raw.size());
        ASSERT_EQ(InflateBuffer(ours.data(), &destLen, raw.data(), &sourceLen), kInflateOk);
        // Every byte of the raw stream must have been consumed.
        EXPECT_EQ(sourceLen, raw.size());
        ours.resize(destLen);
        EXPECT_EQ(ours, c.data);
    }
}

TEST(Deflate, CompressesRedundantData) {
    const std::vector<uint8_t> words = Words(250000);
    // Words must shrink below a fifth of their size. Random data cannot shrink, so it may only
    // grow by less than 100 bytes of block framing.
    EXPECT_LT(DeflateRaw(words.data(), words.size()).size(), words.size() / 5);
    const std::vector<uint8_t> random = PseudoRandom(200000, 1);
    EXPECT_LT(DeflateRaw(random.data(), random.size()).size(), random.size() + 100);
}

TEST(Checksums, MatchZlib) {
    // All 0xFF bytes are the worst case for the Adler-32 sums between reductions.
    for (const std::vector<uint8_t>& data :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(20000, 0xFF), PseudoRandom(12345, 9)}) {
        // zlib's adler32 starts from 1 and its crc32 from 0, matching the defaults of the
        // functions under test.
        EXPECT_EQ(Adler32(data.data(), data.size()), adler32(1, data.data(), uInt(data.size())));
        EXPECT_EQ(Crc32(data.data(), data.size()), crc32(0, data.data(), uInt(data.size())));
    }
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// The big-endian 32-bit value at p.
uint32_t BigEndian(const uint8_t* p) {
    // Only the first byte needs the cast. The others are promoted to int and shifted by at most 16
    // bits.
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Splits a PNG file into its chunks, checking each CRC.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& file) {
    std::vector<Chunk> out;
    // Parsing starts after the 8-byte signature. Each chunk takes 12 bytes beyond its data
    // (length, type, CRC), and the loop stops when fewer than 12 remain.
    for (size_t p = 8; p + 12 <= file.size();) {
        const uint32_t len = BigEndian(&file[p]);
        // The stored CRC follows the data and covers the four type bytes plus the len data bytes.
        EXPECT_EQ(Crc32(&file[p + 4], len + 4), BigEndian(&file[p + 8 + len]));
        out.push_back({std::string(&file[p + 4], &file[p + 8]),
                       std::vector<uint8_t>(&file[p + 8], &file[p + 8 + len])});
        p += 12 + len;
    }
    return out;
}

struct MemoryReader {
    const std::vector<uint8_t>* file;
    size_t pos;
};

// PngReadCallback over a byte vector; skips may pass the end.
int ReadFromMemory(void* buffer, uint32_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    // A null buffer asks for a skip: pos advances without copying, which is how a skip may pass
    // the end.
    if (buffer) {
        // A read that would run past the end returns 0 and copies nothing.
        if (r->file->size() - r->pos < count) return 0;
        std::memcpy(buffer, r->file->data() + r->pos, count);
    }
    r->pos += count;
    return 1;
}

// Smooth channels with some noise and, for RGBA, a varying alpha.
Picture Gradient(uint32_t width, uint32_t height, int channels) {
    Picture p{width, height, channels, {}};
    // Each pixel takes one noise value, masked to 0..15, for its third channel.
    const std::vector<uint8_t> noise = PseudoRandom(size_t(width) * height, 5);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            p.pixels.push_back(uint8_t(x * 7));
            p.pixels.push_back(uint8_t(y * 5 + x));
            p.pixels.push_back(noise[y * width + x] & 0x0F);  // some pixel noise for Paeth/Average
            if (channels == 4) p.pixels.push_back(uint8_t(255 - y * 3));
        }
    }
    return p;
}

TEST(EncodePng, DecodesWithLibpngAndTheLibraryReader) {
    for (const Picture& picture :
         {Gradient(1, 1, 3), Gradient(5, 3, 4), Gradient(64, 40, 3), Gradient(97, 61, 4)}) {
        SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height) + "x" +
                     std::to_string(picture.channels));
        const std::vector<uint8_t> file = EncodePng(picture);
        const std::vector<Chunk> chunks = Chunks(file);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        // Byte 9 of IHDR is the colour type; it comes after four bytes each of width and height
        // and one byte of bit depth.
        EXPECT_EQ(chunks[0].data[9], picture.channels == 4 ? 6 : 2);

        // The top row uses None or Sub only.
        const size_t stride = picture.width * picture.channels;
        std::vector<uint8_t> rows((stride + 1) * picture.height);
        uLongf rowsLen = uLongf(rows.size());
        ASSERT_EQ(
            uncompress(rows.data(), &rowsLen, chunks[1].data.data(), uLong(chunks[1].data.size())),
            Z_OK);
        // rows[0] is the top row's filter byte, which must be None (0) or Sub (1).
        EXPECT_LE(rows[0], 1);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
        image.format = picture.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        // A row stride of 0 asks libpng for packed rows, so the buffer compares directly with
        // picture.pixels.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(pixels, picture.pixels);

        MemoryReader reader{&file, 0};
        PngImage* decoded = DecodePng(ReadFromMemory, &reader);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->bytesPerPixel, picture.channels);
        for (uint32_t y = 0; y < picture.height; ++y) {
            // The reader's rows keep their filter byte, hence the stride+1 pitch and the skip of
            // one byte.
            const uint8_t* row = PngImageRows(decoded) + y * (stride + 1) + 1;
            EXPECT_EQ(std::vector<uint8_t>(row, row + stride),
                      std::vector<uint8_t>(picture.pixels.begin() + y * stride,
                                           picture.pixels.begin() + (y + 1) * stride));
        }
        // The decoded image is released with free.
        std::free(decoded);
    }
}

}  // namespace
