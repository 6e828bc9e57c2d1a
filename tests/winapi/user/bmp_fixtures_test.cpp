// The committed BMP files as LoadImageW gives them: the format the file has, and its
// picture, for the encodings a reader most easily gets wrong.
#include <gdi_testing.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "winapi/portable.h"

namespace {

HBITMAP LoadFixture(const char* name) {
    const std::string utf8 = std::string(ORVIK_TEST_DATA) + "/bmp/" + name;
    WCHAR path[1024];
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, path, 1024) == 0) return nullptr;
    return static_cast<HBITMAP>(
        LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

struct Fixture {
    const char* file;
    WORD bits;
    // Top row first, 0x00RRGGBB; the fourth byte too for 32-bit files.
    std::vector<std::vector<uint32_t>> picture;
    // Why Wine's loader cannot be held to this file, or null.
    const char* wineDeparts = nullptr;
};

std::vector<std::vector<uint32_t>> Bgra4x4() {
    std::vector<std::vector<uint32_t>> rows(4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) rows[y].push_back(85 * x << 24 | 60 * y << 16 | 60 * x);
    return rows;
}

const Fixture kFixtures[] = {
    {"bgra32-top-down-4x4.bmp", 32, Bgra4x4(), "Wine loads a top-down file as a black picture"},
    {"pal4-core-5x2.bmp",
     4,
     {{0xFFFFFF, 0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB},
      {0x000000, 0x111111, 0x222222, 0x333333, 0x444444}},
     "Wine misreads the three-byte colour table of a 12-byte header"},
    // Pixels an RLE file skips with a delta or an early end of line are index 0.
    {"rle8-6x3.bmp",
     8,
     {{0, 0, kBlue, kBlue, 0, 0}, {0, 0, 0, 0, 0, 0}, {kRed, kRed, kRed, kGreen, kBlue, kRed}}},
    {"rle4-8x2.bmp",
     4,
     {{0, 0, 0, kBlue, kBlue, 0, 0, 0}, {kRed, kGreen, kRed, kGreen, kRed, kBlue, 0, kGreen}}},
};

class Fixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(Fixtures, LoadWithTheirPicture) {
    const Fixture& f = GetParam();
    if (f.wineDeparts != nullptr && UnderWine()) GTEST_SKIP() << f.wineDeparts;
    HBITMAP bitmap = LoadFixture(f.file);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, f.bits);
    const winapi::testing::GdiPixels pixels = winapi::testing::ReadGdiPixels(bitmap);
    const uint32_t mask = f.bits == 32 ? 0xFFFFFFFF : 0xFFFFFF;
    ASSERT_EQ(pixels.height, static_cast<int>(f.picture.size()));
    ASSERT_EQ(pixels.width, static_cast<int>(f.picture[0].size()));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            EXPECT_EQ(pixels.At(x, y) & mask, f.picture[y][x]) << x << "," << y;
    DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(CommittedBmp, Fixtures, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// LR_CREATEDIBSECTION keeps the file's own format rather than the display's: a 5-6-5 file
// stays 5-6-5, its bits as written.
TEST(LoadImageW, A565FileKeepsItsMasksAndBits) {
    if (UnderWine()) GTEST_SKIP() << "Wine turns a 5-6-5 file into a 5-5-5 section";
    HBITMAP bitmap = LoadFixture("bitfields16-565-v4.bmp");
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
    const auto* bits = static_cast<const uint16_t*>(ds.dsBm.bmBits);
    EXPECT_EQ(bits[0], 0x5A5A);
    EXPECT_EQ(bits[1], 0x5A5A);
    DeleteObject(bitmap);
}

}  // namespace
