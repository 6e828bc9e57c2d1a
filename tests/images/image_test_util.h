// Files for the image store's tests: PNGs and BMPs written into a fresh folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "png/png_test_util.h"

// A folder of its own for the test's files, removed at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("orvik-images-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // Writes bytes to name in the folder and returns its full path.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

// An 8-bit PNG of the given RGB or RGBA pixels (top row first), filter None.
inline std::vector<unsigned char> PngOf(uint32_t width, uint32_t height, uint8_t bpp,
                                        const std::vector<unsigned char>& pixels) {
    pngtest::Header header;
    header.width = width;
    header.height = height;
    header.colourType = bpp == 4 ? 6 : 2;
    std::vector<unsigned char> raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y * width * bpp);
        raw.insert(raw.end(), row, row + width * bpp);
    }
    return pngtest::PngFile(header, {pngtest::IdatChunk(raw), pngtest::IendChunk()});
}

// A BMP file: BITMAPFILEHEADER, a 40-byte header, the colour table, then the
// rows exactly as given (already padded, in the file's order).
inline std::vector<unsigned char> BmpOf(int32_t width, int32_t height, uint16_t bits,
                                        const std::vector<uint32_t>& table, uint32_t clrUsed,
                                        const std::vector<unsigned char>& rows) {
    std::vector<unsigned char> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
    put('B' | ('M' << 8), 2);
    put(offset + static_cast<uint32_t>(rows.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(bits, 2);
    put(0, 4);  // BI_RGB
    put(static_cast<uint32_t>(rows.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(clrUsed, 4);
    put(0, 4);
    for (uint32_t entry : table) put(entry, 4);  // 0x00RRGGBB as blue, green, red, 0
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// A 16- or 32-bit BI_BITFIELDS BMP with a header of headerSize bytes: 40 puts the red,
// green and blue masks after the header (the alpha mask is left out); 108 and 124 carry
// all four in the header. Rows as given (padded, bottom row first).
inline std::vector<unsigned char> BmpWithMasksOf(int32_t width, int32_t height, uint16_t bits,
                                                 uint32_t headerSize, const uint32_t (&masks)[4],
                                                 const std::vector<unsigned char>& rows) {
    std::vector<unsigned char> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const uint32_t masksAfter = headerSize == 40 ? 12 : 0;
    const uint32_t offset = 14 + headerSize + masksAfter;
    put('B' | ('M' << 8), 2);
    put(offset + static_cast<uint32_t>(rows.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(headerSize, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(bits, 2);
    put(3, 4);  // BI_BITFIELDS
    put(static_cast<uint32_t>(rows.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int i = 0; i < (headerSize == 40 ? 3 : 4); ++i) put(masks[i], 4);
    out.resize(offset, 0);  // the rest of a larger header: colour space and the like, all 0
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}
