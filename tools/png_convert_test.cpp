// png-convert must turn every kind of PNG into a file that the library's
// reader decodes to the source's 8-bit pixels, and refuse what it cannot
// convert with one line and no output file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "png/png_reader.h"

// posix_spawn is handed this environment, so the converter runs with the test's own variables.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Must equal the converter's limit: ConvertAndCheck holds every output IDAT to it, and the split
// and wide-row tests derive their sizes from it.
constexpr uint32_t kMaxIdatLength = 0x1400000;
// Short names for libpng's colour types; SourceChannels reads their colour and alpha mask bits
// directly.
constexpr int kGrey = PNG_COLOR_TYPE_GRAY;
constexpr int kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kRgba = PNG_COLOR_TYPE_RGBA;
constexpr int kPalette = PNG_COLOR_TYPE_PALETTE;

// A source picture for libpng's writer; its samples come from Sample.
struct SourceCase {
    // Shown by SCOPED_TRACE so a failure names its case.
    const char* name;
    int colourType;
    int bitDepth;
    // For a palette this adds per-entry alpha; for other types it marks the colour from Key as
    // transparent.
    bool trns = false;
    int interlace = PNG_INTERLACE_NONE;
    bool tinyBuffer = false;  // spreads the one zlib stream over many IDATs
    // Any case that leaves these unset gets 37 by 23; at 1 bit per sample a 37-pixel row takes 5
    // bytes with 3 bits unused in the last.
    uint32_t width = 37;
    uint32_t height = 23;
};

// Samples stored per pixel.
int SourceChannels(int colourType) {
    // A palette pixel is one index sample; otherwise colour adds 3 and alpha adds 1, so grey+alpha
    // gives 2 and RGBA gives 4.
    if (colourType == kPalette) return 1;
    return ((colourType & PNG_COLOR_MASK_COLOR) ? 3 : 1) +
           ((colourType & PNG_COLOR_MASK_ALPHA) ? 1 : 0);
}

// The tRNS colour's sample for channel c.
uint32_t Key(const SourceCase& s, int c) {
    // Each channel gets a different value, so a pixel matches only when all its colour channels
    // do: at 2 bits, c = 0, 1, 2 give 0, 1, 2; at 16 bits, c = 0 gives 16383.
    return ((1u << s.bitDepth) - 1) * (c + 1) / 4;
}

// The sample of channel c at (x, y): noise, except that with tRNS every fifth
// pixel takes the tRNS colour, so that tRNS has pixels to act on.
uint32_t Sample(const SourceCase& s, uint32_t x, uint32_t y, int c) {
    // Palette cases are left out because their transparency comes from the alpha table, not from a
    // key colour.
    if (s.trns && s.colourType != kPalette && (x + 2 * y) % 5 == 0) return Key(s, c);
    // The result depends only on x, y and c, so ExpectedPixels can recompute exactly what
    // WriteSource stored.
    uint32_t h = x * 0x9E3779B1u ^ (y + 1) * 0x85EBCA77u ^ uint32_t(c + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The mask keeps the sample within bitDepth bits, so as a palette index it always falls inside
    // the full table WriteSource builds.
    return h & ((1u << s.bitDepth) - 1);
}

// png_byte wraps each product modulo 256; ExpectedPixels calls the same function, so the wrapped
// values agree.
png_color PaletteColour(uint32_t i) {
    return {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * i)};
}
png_byte PaletteAlpha(uint32_t i) {
    return png_byte(i * 29 + 3);
}
// Only the first half of the entries get an alpha, as tRNS allows.
uint32_t PaletteAlphaCount(const SourceCase& s) {
    // At 4 bits this is 9, so indices 0 to 8 get PaletteAlpha and 9 to 15 stay opaque.
    return (1u << s.bitDepth) / 2 + 1;
}

// Stores value as sample i of a row packed as PNG packs bitDepth-bit samples.
void PutSample(uint8_t* row, size_t i, int bitDepth, uint32_t value) {
    // 16-bit samples are two bytes, high byte first.
    if (bitDepth == 16) {
        row[2 * i] = uint8_t(value >> 8);
        row[2 * i + 1] = uint8_t(value);
        return;
    }
    // Sub-byte samples are packed from the high bits and ORed in, which relies on the row starting
    // zeroed: at 2 bits, sample 5 starts at bit 10 and goes into byte 1 shifted left by 4.
    const size_t bit = i * bitDepth;
    row[bit / 8] |= uint8_t(value << (8 - bitDepth - bit % 8));
}

// Writes the case's picture to path with libpng's writer; false when it fails.
bool WriteSource(const fs::path& path, const SourceCase& s) {
    const int channels = SourceChannels(s.colourType);
    // Rounds up to whole bytes: 37 one-bit grey samples take 5 bytes, and 37 RGBA pixels at 16
    // bits take 296.
    const size_t rowBytes = (size_t{s.width} * channels * s.bitDepth + 7) / 8;
    std::vector<uint8_t> pixels(rowBytes * s.height);
    std::vector<png_bytep> rows(s.height);
    for (uint32_t y = 0; y < s.height; ++y) {
        rows[y] = pixels.data() + y * rowBytes;
        for (uint32_t x = 0; x < s.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                PutSample(rows[y], size_t{x} * channels + c, s.bitDepth, Sample(s, x, y, c));
            }
        }
    }
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    // Palette cases get all 2^bitDepth entries; other types leave the palette empty, so PLTE is
    // not written.
    for (uint32_t i = 0; s.colourType == kPalette && i < (1u << s.bitDepth); ++i) {
        palette.push_back(PaletteColour(i));
        if (s.trns && i < PaletteAlphaCount(s)) alpha.push_back(PaletteAlpha(i));
    }
    // Grey and red share channel 0's key, so one struct serves grey and RGB tRNS alike.
    png_color_16 key{};
    key.gray = key.red = png_uint_16(Key(s, 0));
    key.green = png_uint_16(Key(s, 1));
    key.blue = png_uint_16(Key(s, 2));

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // With no error callback, libpng's errors come back to the setjmp just below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    // Lifts libpng's default size limit so the 1,100,000-pixel-wide case can be written.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(png, file);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType, s.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (s.trns) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), &key);
    if (s.tinyBuffer) png_set_compression_buffer_size(png, 64);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The close is checked too, so a failed final flush counts as failure.
    return std::fclose(file) == 0;
}

// Scales a bitDepth-bit sample to 0..255, rounding to nearest.
uint8_t To8(uint32_t value, int bitDepth) {
    // Rounds half up: at 2 bits 1 becomes (255 + 1) / 3 = 85; at 16 bits 16383 becomes 64; at 8
    // bits every value maps to itself.
    const uint32_t max = (1u << bitDepth) - 1;
    return uint8_t((value * 255 + max / 2) / max);
}

// Row-major pixels with no filter bytes, channels bytes per pixel.
struct Expected {
    int channels;
    std::vector<uint8_t> pixels;
};

// The source's pixels as 8-bit RGB, or RGBA when it has alpha or tRNS, worked
// out from its samples alone.
Expected ExpectedPixels(const SourceCase& s) {
    const int sourceChannels = SourceChannels(s.colourType);
    const bool hasAlpha = (s.colourType & PNG_COLOR_MASK_ALPHA) != 0;
    // 1 for grey, 3 for RGB; palette cases take their own branch and never use it.
    const int colours = sourceChannels - (hasAlpha ? 1 : 0);
    Expected e{hasAlpha || s.trns ? 4 : 3, {}};
    e.pixels.reserve(size_t{s.width} * s.height * e.channels);
    for (uint32_t y = 0; y < s.height; ++y) {
        for (uint32_t x = 0; x < s.width; ++x) {
            uint32_t raw[4] = {};
            for (int c = 0; c < sourceChannels; ++c) raw[c] = Sample(s, x, y, c);
            uint8_t rgba[4];
            if (s.colourType == kPalette) {
                const png_color colour = PaletteColour(raw[0]);
                rgba[0] = colour.red;
                rgba[1] = colour.green;
                rgba[2] = colour.blue;
                rgba[3] = s.trns && raw[0] < PaletteAlphaCount(s) ? PaletteAlpha(raw[0]) : 255;
            } else {
                bool isKey = s.trns;
                // A grey sample is copied into all three colour bytes.
                for (int k = 0; k < 3; ++k) rgba[k] = To8(raw[colours == 1 ? 0 : k], s.bitDepth);
                // isKey starts true only with tRNS, and stays true only when every colour channel
                // equals its key sample.
                for (int c = 0; c < colours; ++c) isKey = isKey && raw[c] == Key(s, c);
                // A pixel equal to the key colour gets alpha 0; every other pixel is opaque.
                rgba[3] = hasAlpha ? To8(raw[colours], s.bitDepth) : isKey ? 0 : 255;
            }
            // Three-channel results drop rgba[3].
            e.pixels.insert(e.pixels.end(), rgba, rgba + e.channels);
        }
    }
    return e;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
    std::string type;
    // The CRC follows at offset + length, and the chunk's length field starts 8 bytes before
    // offset.
    size_t offset;  // of the data, in the file
    uint32_t length;
};

// Lists the chunks of a PNG file, checking the signature, each CRC and that
// nothing follows the last whole chunk.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& file) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(file.size() >= 8 && std::equal(kSignature, kSignature + 8, file.begin()));
    std::vector<Chunk> chunks;
    size_t p = 8;
    // The length is compared against what remains after 12 bytes of framing, so an oversized
    // length ends the loop instead of overflowing; the check after the loop then reports the
    // leftover bytes.
    while (p + 12 <= file.size() && BigEndian(&file[p]) <= file.size() - p - 12) {
        const uint32_t length = BigEndian(&file[p]);
        const std::string type(&file[p + 4], &file[p + 8]);
        // The CRC covers the type and the data, length + 4 bytes starting at the type.
        EXPECT_EQ(crc32(0, &file[p + 4], length + 4), BigEndian(&file[p + 8 + length])) << type;
        chunks.push_back({type, p + 8, length});
        p += 12 + length;
    }
    // Equal only when the chunks cover the file exactly, signature aside.
    EXPECT_EQ(p, file.size());
    return chunks;
}

size_t CountIdats(const std::vector<Chunk>& chunks) {
    return size_t(std::count_if(chunks.begin(), chunks.end(),
                                [](const Chunk& c) { return c.type == "IDAT"; }));
}

struct Outcome {
    int status;
    std::string message;  // what it wrote on stderr
};

// Runs the real png-convert with args, its stderr caught in errPath.
Outcome RunConverter(const std::vector<std::string>& args, const fs::path& errPath) {
    // argv[0] and the program spawned are both PNG_CONVERT; the list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(PNG_CONVERT)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is reopened on errPath and truncated, so the message holds only this run's
    // stderr.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, PNG_CONVERT, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Status -1 matches none of the statuses 0, 1 and 2 the tests expect, so a failed start fails
    // them with the reason.
    if (spawned != 0) return {-1, std::string("cannot start: ") + std::strerror(spawned)};
    int status = 0;
    // Waits before reading errPath so the file holds everything the child wrote.
    waitpid(pid, &status, 0);
    const std::vector<uint8_t> message = ReadFile(errPath);
    // A child killed by a signal also yields -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {message.begin(), message.end()}};
}

// Converts the case's source, written as dir/in.png, into dir/out.png and
// checks the output chunk by chunk, then its pixels as the reader decodes them.
void ConvertAndCheck(const fs::path& dir, const SourceCase& s) {
    const fs::path in = dir / "in.png", out = dir / "out.png";
    ASSERT_TRUE(WriteSource(in, s));
    // Only so does the source show the form most tools write.
    if (s.tinyBuffer) {
        // Checks that the small compression buffer really spread the source's one stream over
        // several IDATs.
        ASSERT_GT(CountIdats(Chunks(ReadFile(in))), 1u);
    }
    const Outcome outcome = RunConverter({in, out}, dir / "stderr.txt");
    ASSERT_EQ(outcome.status, 0) << outcome.message;
    // A successful conversion must write nothing to stderr, warnings included.
    EXPECT_EQ(outcome.message, "");

    const std::vector<Chunk> chunks = Chunks(ReadFile(out));
    // At least IHDR, one IDAT and IEND.
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    // Everything between IHDR and IEND must be IDAT; no other chunk is allowed through.
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        EXPECT_LE(chunks[i].length, kMaxIdatLength);
    }

    const Expected expected = ExpectedPixels(s);
    FILE* file = std::fopen(out.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // DecodePng reads through StdioReadCallback from file, and its result is released with
    // std::free.
    std::unique_ptr<PngImage, decltype(&std::free)> image(DecodePng(StdioReadCallback, file),
                                                          &std::free);
    std::fclose(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, s.width);
    ASSERT_EQ(image->height, s.height);
    ASSERT_EQ(image->bytesPerPixel, expected.channels);
    const size_t stride = size_t{s.width} * expected.channels;
    for (uint32_t y = 0; y < s.height; ++y) {
        // Each decoded row is stride + 1 bytes and starts with its filter byte, which is skipped:
        // at 37 pixels of RGB, row y starts at y * 112 + 1.
        const uint8_t* got = PngImageRows(image.get()) + y * (stride + 1) + 1;
        const uint8_t* want = expected.pixels.data() + y * stride;
        const auto [g, w] = std::mismatch(got, got + stride, want);
        // Stops at the first differing byte, so a wrong picture gives one failure naming its row
        // and byte.
        if (g != got + stride) {
            ADD_FAILURE() << "row " << y << ", byte " << (g - got) << ": " << int(*g)
                          << " instead of " << int(*w);
            return;
        }
    }
}

class PngConvert : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so pattern then names the created folder.
        std::string pattern = testing::TempDir() + "png_convert_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // dir_ is empty when SetUp's assertion stopped it.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    fs::path dir_;
};

TEST_F(PngConvert, GivesTheReaderTheSourcesPixels) {
    const SourceCase cases[] = {
        {.name = "palette 8", .colourType = kPalette, .bitDepth = 8},
        {.name = "palette 4 with tRNS", .colourType = kPalette, .bitDepth = 4, .trns = true},
        {.name = "grey 1", .colourType = kGrey, .bitDepth = 1},
        {.name = "grey 2", .colourType = kGrey, .bitDepth = 2},
        {.name = "grey 4", .colourType = kGrey, .bitDepth = 4},
        {.name = "grey 8", .colourType = kGrey, .bitDepth = 8},
        {.name = "grey 16", .colourType = kGrey, .bitDepth = 16},
        {.name = "grey 2 with tRNS", .colourType = kGrey, .bitDepth = 2, .trns = true},
        {.name = "grey 16 with tRNS", .colourType = kGrey, .bitDepth = 16, .trns = true},
        {.name = "grey+alpha 8", .colourType = kGreyAlpha, .bitDepth = 8},
        {.name = "grey+alpha 16", .colourType = kGreyAlpha, .bitDepth = 16},
        {.name = "RGB 16", .colourType = kRgb, .bitDepth = 16},
        {.name = "RGBA 16", .colourType = kRgba, .bitDepth = 16},
        {.name = "RGB 8 with tRNS", .colourType = kRgb, .bitDepth = 8, .trns = true},
        {.name = "RGB 8 Adam7",
         .colourType = kRgb,
         .bitDepth = 8,
         .interlace = PNG_INTERLACE_ADAM7},
        {.name = "RGBA 8 Adam7",
         .colourType = kRgba,
         .bitDepth = 8,
         .interlace = PNG_INTERLACE_ADAM7},
        {.name = "RGB 8, one stream over many IDATs",
         .colourType = kRgb,
         .bitDepth = 8,
         .tinyBuffer = true},
        {.name = "RGB 8, 1x1", .colourType = kRgb, .bitDepth = 8, .width = 1, .height = 1},
        {.name = "grey 8, wider than libpng's default limit",
         .colourType = kGrey,
         .bitDepth = 8,
         .width = 1100000,
         .height = 2},
    };
    // Every case reuses dir_, so each one overwrites in.png and out.png.
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertAndCheck(dir_, c);
    }
}

TEST_F(PngConvert, SplitsBigPicturesIntoIdatsTheReaderTakes) {
    const SourceCase noise{
        .name = "noisy RGBA", .colourType = kRgba, .bitDepth = 8, .width = 2500, .height = 2600};
    ConvertAndCheck(dir_, noise);
    // After a fatal failure out.png may be missing or invalid, so counting its IDATs would only
    // add noise.
    if (HasFatalFailure()) return;
    // Noise does not compress, so its rows need at least this many IDATs.
    const uint64_t rowsTotal = (uint64_t{noise.width} * 4 + 1) * noise.height;
    EXPECT_GE(CountIdats(Chunks(ReadFile(dir_ / "out.png"))),
              (rowsTotal + kMaxIdatLength - 1) / kMaxIdatLength);
}

// A PNG chunk with its CRC.
std::vector<uint8_t> MakeChunk(const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk;
    // The four length bytes are written high byte first, then come the type and the data; the CRC
    // covers everything after the length.
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(data.size() >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uint32_t crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(crc >> shift));
    return chunk;
}

struct Refusal {
    const char* name;
    std::optional<std::vector<uint8_t>> input;  // the file at $IN, if any
    std::vector<std::string> args;
    int status;
    const char* named;   // the path the message names; null for the usage line
    std::string reason;  // in the message after the path; for usage, the whole line
};

TEST_F(PngConvert, RefusesWithOneLineAndNoOutput) {
    // An RGB 8 source at the default 37 by 23; valid and its variants are taken from it before
    // source is overwritten below.
    const fs::path source = dir_ / "source.png";
    ASSERT_TRUE(WriteSource(source, {.name = "RGB 8", .colourType = kRgb, .bitDepth = 8}));
    const std::vector<uint8_t> valid = ReadFile(source);
    std::vector<uint8_t> damaged = valid;
    const std::vector<Chunk> chunks = Chunks(valid);
    const auto idat =
        std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });
    ASSERT_NE(idat, chunks.end());
    // Changes only the stored CRC, so libpng's CRC check on the critical IDAT refuses the file.
    damaged[idat->offset + idat->length] ^= 0xFF;  // the first byte of its CRC
    // Reading stops partway, so ReadData reports that the file ends early.
    const std::vector<uint8_t> truncated(valid.begin(), valid.begin() + valid.size() / 2);

    // Its rows total (100000 * 3 + 1) * 20000 bytes; libpng stops reading at the IDAT.
    std::vector<uint8_t> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const std::vector<uint8_t>& chunk :
         {MakeChunk("IHDR", {0, 1, 0x86, 0xA0, 0, 0, 0x4E, 0x20, 8, 2, 0, 0, 0}),
          MakeChunk("IDAT", {0x78, 0x9C, 3, 0, 0, 0, 0, 1}), MakeChunk("IEND", {})}) {
        huge.insert(huge.end(), chunk.begin(), chunk.end());
    }

    // One noisy row compresses to more than an IDAT may hold, found only once OUT is open.
    ASSERT_TRUE(WriteSource(source, {.name = "wide noise",
                                     .colourType = kRgba,
                                     .bitDepth = 8,
                                     .width = kMaxIdatLength / 4 + 1,
                                     .height = 1}));
    const std::vector<uint8_t> wideRow = ReadFile(source);

    const std::string text = "not a picture\n";
    const std::string usage = "usage: png-convert IN.png OUT.png";
    // Both too-large cases name $IN, since the converter reports the picture, not the output, as
    // the cause.
    const Refusal refusals[] = {
        {"missing input", std::nullopt, {"$IN", "$OUT"}, 1, "$IN", "cannot open"},
        {"not a PNG",
         std::vector<uint8_t>(text.begin(), text.end()),
         {"$IN", "$OUT"},
         1,
         "$IN",
         "not a PNG file"},
        {"empty file", std::vector<uint8_t>{}, {"$IN", "$OUT"}, 1, "$IN", "not a PNG file"},
        {"truncated", truncated, {"$IN", "$OUT"}, 1, "$IN", "file ends early"},
        {"damaged IDAT", damaged, {"$IN", "$OUT"}, 1, "$IN", "CRC error"},
        {"rows beyond 32 bits", huge, {"$IN", "$OUT"}, 1, "$IN", "too large"},
        {"row beyond one IDAT", wideRow, {"$IN", "$OUT"}, 1, "$IN", "too large"},
        {"output folder missing", valid, {"$IN", "$NOWHERE"}, 1, "$NOWHERE", "cannot create"},
        {"no arguments", valid, {}, 2, nullptr, usage},
        {"one argument", valid, {"$IN"}, 2, nullptr, usage},
        {"three arguments", valid, {"$IN", "$OUT", "$OUT"}, 2, nullptr, usage},
    };
    // $NOWHERE lies inside a folder that is never made, so creating the output fails.
    const std::map<std::string, std::string> paths = {
        {"$IN", dir_ / "in.png"},
        {"$OUT", dir_ / "out.png"},
        {"$NOWHERE", dir_ / "absent" / "out.png"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Both paths are cleared before each case, so the missing-input case has no input and an
        // output left by an earlier case cannot pass the final check.
        fs::remove(paths.at("$IN"));
        fs::remove(paths.at("$OUT"));
        if (r.input) WriteFile(paths.at("$IN"), *r.input);
        std::vector<std::string> args;
        // paths.at throws on any placeholder not in the map.
        for (const std::string& a : r.args) args.push_back(paths.at(a));
        const Outcome outcome = RunConverter(args, dir_ / "stderr.txt");
        EXPECT_EQ(outcome.status, r.status);
        if (r.named) {
            const std::string prefix = "png-convert: " + paths.at(r.named) + ": ";
            EXPECT_TRUE(outcome.message.starts_with(prefix)) << outcome.message;
            // The reason is only looked for after the prefix, so a path that contains the reason
            // text cannot satisfy it.
            EXPECT_NE(outcome.message.find(r.reason, prefix.size()), std::string::npos)
                << outcome.message;
            // Exactly one newline, and it is the last character: the refusal is one line.
            EXPECT_EQ(std::count(outcome.message.begin(), outcome.message.end(), '\n'), 1);
            EXPECT_TRUE(outcome.message.ends_with('\n'));
        } else {
            EXPECT_EQ(outcome.message, r.reason + "\n");
        }
        // Every refusal, the usage errors included, must leave no file at $OUT.
        EXPECT_FALSE(fs::exists(paths.at("$OUT")));
    }
}

}  // namespace
