// The headless driver's PNG writer, read back by libpng and checked by zlib.
#include "drivers/headless/png_shot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using winapi::headless::WritePng;

// Only builds a name; nothing here creates the file or its folder. The process id keeps runs that
// share the temporary directory from clashing.
std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("orvik-png-shot-" + std::to_string(::getpid()) + "-" + name);
}

// Every channel value turns up; the unused byte is noise the writer must drop.
std::vector<uint32_t> Pattern(int width, int height) {
    // Width is widened to size_t before multiplying, so the count is computed in size_t rather
    // than int.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The multiplier is odd, so index to value is one-to-one modulo 2^32 and also on the low
        // 24 bits. Any image under 2^24 pixels therefore gets distinct colours.
        uint32_t n = static_cast<uint32_t>(i) * 2654435761u;
        // The low 24 bits hold the colour and the top byte is forced to 0xAB. Pixel checks later
        // compare only pixels[i] & 0xFFFFFF.
        pixels[i] = (n & 0x00FFFFFF) | 0xAB000000u;
    }
    return pixels;
}

uint32_t BigEndian(const unsigned char* p) {
    // PNG stores chunk lengths and CRCs most significant byte first.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Checks every chunk's CRC with zlib and inflates the image data with zlib, which checks
// the Adler-32; returns the inflated size, or -1 on a fault.
long CheckedByZlib(const std::vector<unsigned char>& file) {
    std::vector<unsigned char> idat;
    // Starts past the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, the data and
    // a 4-byte CRC, so it takes length + 12 bytes; an empty IEND takes 12.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = BigEndian(&file[at]);
        // A chunk claiming more bytes than remain returns -1 instead of reading past the end.
        if (at + 12 + length > file.size()) return -1;
        const unsigned char* type = &file[at + 4];
        // The CRC covers the type and the data but not the length, hence length + 4 bytes starting
        // at the type.
        if (crc32(0, type, length + 4) != BigEndian(type + 4 + length)) return -1;
        // IDAT payloads are joined because one zlib stream may be split over several chunks.
        if (std::memcmp(type, "IDAT", 4) == 0) idat.insert(idat.end(), type + 4, type + 4 + length);
        at += 12 + length;
    }
    // The output buffer caps the inflated size at 64 MiB. The largest case here needs 250 x 901 =
    // 225250 bytes.
    std::vector<unsigned char> raw(64 << 20);
    uLongf size = raw.size();
    // uncompress also fails on a truncated stream or a bad Adler-32, and each of these gives -1.
    if (uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK) return -1;
    return static_cast<long>(size);
}

// 28 x 771 fills one stored block exactly (65535 bytes with the filter bytes); 300 x 250
// needs four.
TEST(PngShotTest, LibpngReadsBackEveryPixel) {
    const std::pair<int, int> sizes[] = {{1, 1}, {5, 3}, {28, 771}, {300, 250}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // One file name is reused for every size, and each file is removed right after it is read.
        std::filesystem::path path = Scratch("round-trip.png");
        std::vector<uint32_t> pixels = Pattern(width, height);
        std::string reason;
        ASSERT_TRUE(WritePng(path.string(), width, height, pixels, reason)) << reason;

        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
        std::filesystem::remove(path);
        // Each row holds one filter byte plus three bytes per pixel, so 5 x 3 gives 3 x 16 = 48.
        EXPECT_EQ(CheckedByZlib(file), static_cast<long>(height) * (width * 3 + 1));

        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()))
            << image.message;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(width));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(height));
        // The format must be RGB, meaning the writer stored no alpha channel.
        EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        // Setting the format explicitly makes finish_read return 3 bytes per pixel even if the
        // check above failed.
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
        // A row stride of 0 asks libpng for tightly packed rows. The null background and colour
        // map are unused for an RGB output.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
            << image.message;
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            uint32_t read =
                uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
            // The counter caps the reports at three per size, while the loop still checks every
            // pixel.
            if (read != (pixels[i] & 0xFFFFFF) && wrong++ < 3) {
                // Pixels are row-major, so i % width is x and i / width is y.
                ADD_FAILURE() << "pixel " << i % width << "," << i / width << " is " << std::hex
                              << read << ", written " << (pixels[i] & 0xFFFFFF);
            }
        }
    }
}

TEST(PngShotTest, AFailureNamesItsReason) {
    std::string reason;
    std::filesystem::path missing = Scratch("no-such-folder") / "shot.png";
    // The folder under the temporary directory is never made, so opening fails and the reason is
    // the system's text for a missing path.
    EXPECT_FALSE(WritePng(missing.string(), 2, 2, Pattern(2, 2), reason));
    EXPECT_EQ(reason, "No such file or directory");
    // A zero width is refused before anything is opened, which the exists check below confirms.
    EXPECT_FALSE(WritePng(Scratch("empty.png").string(), 0, 480, {}, reason));
    EXPECT_EQ(reason, "the window has no client area");
    EXPECT_FALSE(std::filesystem::exists(Scratch("empty.png")));
}

}  // namespace
