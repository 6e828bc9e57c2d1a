// DIB sections and compatible bitmaps: creation, GetObjectW descriptions, colour tables.
#include <gdi_testing.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <vector>

#include "gdi_test_util.h"

namespace {

using winapi::testing::CountGdiObjects;
using winapi::testing::ReadGdiPixels;

using gdi_test::Info;

// One row of the description table: the request (depth, compression, masks, signed height) and
// what GetObjectW must report for it (row bytes, compression, colours used, masks); every request
// is 3 pixels wide.
struct DescriptionCase {
    int bits;
    DWORD compression;
    DWORD masks[3];
    int height;  // negative: top-down
    // Rows round up to a multiple of 4 bytes: at 3 pixels, 1, 4 or 8 bits give 4 bytes, 16 bits
    // give 6 rounded to 8, 24 bits give 9 rounded to 12, and 32 bits give exactly 12.
    LONG widthBytes;
    DWORD reportedCompression;
    DWORD clrUsed;
    DWORD bitfields[3];
};

TEST(GetObjectW, DibSectionDescriptionTable) {
    // A 16-bit BI_RGB request is expected to come back as BI_BITFIELDS with default masks,
    // palettized depths report their full table size in biClrUsed, and 24 and 32 bits report none.
    const DescriptionCase cases[] = {
        {1, BI_RGB, {}, 5, 4, BI_RGB, 2, {}},
        {1, BI_RGB, {}, -5, 4, BI_RGB, 2, {}},
        {4, BI_RGB, {}, 5, 4, BI_RGB, 16, {}},
        {4, BI_RGB, {}, -5, 4, BI_RGB, 16, {}},
        {8, BI_RGB, {}, 5, 4, BI_RGB, 256, {}},
        {8, BI_RGB, {}, -5, 4, BI_RGB, 256, {}},
        {16, BI_RGB, {}, 5, 8, BI_BITFIELDS, 0, {0x7C00, 0x03E0, 0x001F}},
        {16, BI_RGB, {}, -5, 8, BI_BITFIELDS, 0, {0x7C00, 0x03E0, 0x001F}},
        {16,
         BI_BITFIELDS,
         {0xF800, 0x07E0, 0x001F},
         5,
         8,
         BI_BITFIELDS,
         0,
         {0xF800, 0x07E0, 0x001F}},
        {24, BI_RGB, {}, 5, 12, BI_RGB, 0, {}},
        {24, BI_RGB, {}, -5, 12, BI_RGB, 0, {}},
        {32, BI_RGB, {}, 5, 12, BI_RGB, 0, {}},
        {32, BI_RGB, {}, -5, 12, BI_RGB, 0, {}},
        {32,
         BI_BITFIELDS,
         {0xFF, 0xFF00, 0xFF0000},
         -5,
         12,
         BI_BITFIELDS,
         0,
         {0xFF, 0xFF00, 0xFF0000}},
    };
    for (const auto& c : cases) {
        // Names the depth and signed height so a failure points at its row.
        SCOPED_TRACE(testing::Message() << c.bits << " bits, height " << c.height);
        Info info(3, c.height, c.bits, c.compression);
        // Info's masks overlay its first three colour-table entries, so for BI_RGB rows this
        // writes zeros there.
        std::memcpy(info.masks, c.masks, sizeof c.masks);
        if (c.bits == 8) info.header.biClrUsed = 2;  // a short table still reports 256
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(bits, nullptr);

        DIBSECTION ds;
        // Filling with 0xCC makes any field GetObjectW leaves unwritten fail the checks below
        // instead of passing by luck of zeroed memory.
        std::memset(&ds, 0xCC, sizeof ds);
        ASSERT_EQ(GetObjectW(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmType, 0);
        EXPECT_EQ(ds.dsBm.bmWidth, 3);
        // The -5 rows also report 5: the description keeps the height's magnitude, not the
        // top-down sign.
        EXPECT_EQ(ds.dsBm.bmHeight, 5);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.widthBytes);
        EXPECT_EQ(ds.dsBm.bmPlanes, 1);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(ds.dsBmih.biWidth, 3);
        EXPECT_EQ(ds.dsBmih.biHeight, 5);
        EXPECT_EQ(ds.dsBmih.biBitCount, c.bits);
        EXPECT_EQ(ds.dsBmih.biCompression, c.reportedCompression);
        // biSizeImage is the row bytes times the 5 rows, for example 12 × 5 = 60 at 24 bits.
        EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(c.widthBytes * 5));
        EXPECT_EQ(ds.dsBmih.biClrUsed, c.clrUsed);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ds.dsBitfields[i], c.bitfields[i]) << i;
        // No file mapping was passed to CreateDIBSection, so the section handle and offset come
        // back empty.
        EXPECT_EQ(ds.dshSection, nullptr);
        EXPECT_EQ(ds.dsOffset, 0u);

        // A new section's pixels must start zeroed over all widthBytes × 5 bytes, row padding
        // included.
        std::vector<uint8_t> zero(static_cast<size_t>(c.widthBytes) * 5, 0);
        EXPECT_EQ(std::memcmp(bits, zero.data(), zero.size()), 0) << "contents not zero";

        BITMAP bm{};
        // Asking for only a BITMAP must give the same bytes as the dsBm part of the full
        // description.
        EXPECT_EQ(GetObjectW(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(std::memcmp(&bm, &ds.dsBm, sizeof bm), 0);
        // A null buffer asks for the size; a DIB section answers with the full DIBSECTION size.
        EXPECT_EQ(GetObjectW(b, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
        // A buffer one byte short of a BITMAP is refused with 0.
        EXPECT_EQ(GetObjectW(b, sizeof bm - 1, &bm), 0);
        // Deleted on each pass so the loop leaves no object behind.
        DeleteObject(b);
    }
}

TEST(GetObjectW, CompatibleBitmapGivesOnlyABitmap) {
    HBITMAP b = CreateCompatibleBitmap(nullptr, 7, 3);
    DIBSECTION ds;
    std::memset(&ds, 0xCC, sizeof ds);
    // A compatible bitmap is no DIB section, so even with room for a DIBSECTION, GetObjectW fills
    // and reports only the BITMAP part.
    ASSERT_EQ(GetObjectW(b, sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(ds.dsBm.bmWidth, 7);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    // 7 pixels at 4 bytes make 28 bytes a row, already a multiple of 4.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 28);
    // Its pixels are not exposed, so bmBits stays null.
    EXPECT_EQ(ds.dsBm.bmBits, nullptr);
    EXPECT_EQ(ds.dsBmih.biSize, 0xCCCCCCCCu) << "wrote past the BITMAP";
    // The size query answers sizeof(BITMAP) here, unlike the DIBSECTION size a section gives.
    EXPECT_EQ(GetObjectW(b, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    DeleteObject(b);
}

TEST(CreateDIBSection, RefusesBadRequestsTable) {
    // One refused request: the size, depth, compression and masks, the header's biSize and the
    // colour usage passed to the call.
    struct Case {
        const char* name;
        int width, height, bits;
        DWORD compression;
        DWORD masks[3];
        DWORD headerSize;
        UINT usage;
    };
    const DWORD ok[3] = {0xFF0000, 0xFF00, 0xFF};
    // Each case changes one thing from a valid 4 × 4 request; the two overflow cases ask for more
    // bytes than an int can count, for example one row of INT_MAX pixels at 4 bytes each.
    const Case cases[] = {
        {"zero width", 0, 4, 32, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"negative width", -3, 4, 32, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"zero height", 4, 0, 32, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"height INT_MIN", 4, INT_MIN, 32, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"2 bits", 4, 4, 2, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"0 bits", 4, 4, 0, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"64 bits", 4, 4, 64, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"RLE8", 4, 4, 8, BI_RLE8, {}, 40, DIB_RGB_COLORS},
        {"bitfields at 24 bits", 4, 4, 24, BI_BITFIELDS, {ok[0], ok[1], ok[2]}, 40, DIB_RGB_COLORS},
        {"zero mask", 4, 4, 32, BI_BITFIELDS, {0xFF0000, 0, 0xFF}, 40, DIB_RGB_COLORS},
        {"split mask", 4, 4, 32, BI_BITFIELDS, {0xF0F000, 0xF00, 0xF}, 40, DIB_RGB_COLORS},
        {"overlapping masks", 4, 4, 32, BI_BITFIELDS, {0xFFFF00, 0xFF00, 0xFF}, 40, DIB_RGB_COLORS},
        {"16-bit mask past 16 bits",
         4,
         4,
         16,
         BI_BITFIELDS,
         {0x1F0000, 0x7E0, 0x1F},
         40,
         DIB_RGB_COLORS},
        {"overflowing size", INT_MAX, INT_MAX, 32, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"row overflows", INT_MAX, 1, 32, BI_RGB, {}, 40, DIB_RGB_COLORS},
        {"core-sized header", 4, 4, 32, BI_RGB, {}, 12, DIB_RGB_COLORS},
        {"palette colours", 4, 4, 8, BI_RGB, {}, 40, DIB_PAL_COLORS},
    };
    // Counted before the failures so the last check can show no refused call leaves an object
    // behind.
    const auto start = CountGdiObjects();
    for (const auto& c : cases) {
        Info info(c.width, c.height, c.bits, c.compression);
        // Set after the constructor so the 12-byte core size actually reaches the call.
        info.header.biSize = c.headerSize;
        std::memcpy(info.masks, c.masks, sizeof c.masks);
        // bits starts non-null (any address serves) so the check below shows a refused call resets
        // the out pointer to null.
        void* bits = &info;
        EXPECT_EQ(CreateDIBSection(nullptr, info.get(), c.usage, &bits, nullptr, 0), nullptr)
            << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
    }
    Info good(4, 4, 32);
    // A null BITMAPINFO is refused.
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    int mapping = 0;
    // A section argument that is the address of a local int, not a file mapping, makes an
    // otherwise valid request fail.
    EXPECT_EQ(CreateDIBSection(nullptr, good.get(), DIB_RGB_COLORS, nullptr, &mapping, 0), nullptr);
    EXPECT_EQ(CountGdiObjects(), start);
}

TEST(GetDIBColorTable, CopiesFromTheSelectedSection) {
    Info info(2, 2, 8);
    // Only three entries are declared; the counts below show the section still holds a 256-entry
    // table.
    info.header.biClrUsed = 3;
    info.colors[0] = {1, 2, 3, 0};
    info.colors[1] = {4, 5, 6, 0};
    info.colors[2] = {7, 8, 9, 0};
    info.colors[3] = {99, 99, 99, 0};  // beyond biClrUsed: not copied
    HBITMAP b = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    RGBQUAD table[300];
    EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), 0u) << "initial bitmap has no table";
    // The returned initial bitmap is kept so it can be selected back before the deletions at the
    // end.
    HGDIOBJ initial = SelectObject(dc, b);

    struct Case {
        UINT start, count, expected;
    };
    // Results are clamped to the 256 entries: start 254 with count 10 gives 256 − 254 = 2, start
    // 256 gives 0, count 300 from 0 gives 256, and count 0 gives 0.
    for (const Case& c : {Case{0, 256, 256}, Case{0, 300, 256}, Case{1, 2, 2}, Case{254, 10, 2},
                          Case{255, 1, 1}, Case{256, 1, 0}, Case{0, 0, 0}}) {
        std::memset(table, 0xEE, sizeof table);
        EXPECT_EQ(GetDIBColorTable(dc, c.start, c.count, table), c.expected)
            << c.start << "+" << c.count;
    }
    std::memset(table, 0xEE, sizeof table);
    GetDIBColorTable(dc, 0, 4, table);
    // The fourth entry must come back as zeros, not left at the 0xEE fill.
    const RGBQUAD want[4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(std::memcmp(table, want, sizeof want), 0);
    EXPECT_EQ(table[4].rgbBlue, 0xEE) << "wrote past the request";

    // A 32-bit compatible bitmap has no colour table, so once it is selected the call returns 0.
    HBITMAP deep = CreateCompatibleBitmap(nullptr, 2, 2);
    SelectObject(dc, deep);
    EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), 0u);
    // Selecting the initial bitmap back releases deep before the DC and both bitmaps are deleted.
    SelectObject(dc, initial);
    DeleteDC(dc);
    DeleteObject(b);
    DeleteObject(deep);
}

TEST(CreateCompatibleBitmap, IsBlack32BitForAnyDC) {
    HDC memory = CreateCompatibleDC(nullptr);
    HDC window = gdi_test::NewSurfaceDC(8, 8);
    // The null DC, a memory DC and a surface DC must all yield the same black 32-bit bitmap.
    for (HDC dc : {HDC(nullptr), memory, window}) {
        HBITMAP b = CreateCompatibleBitmap(dc, 5, 4);
        ASSERT_NE(b, nullptr);
        BITMAP bm{};
        GetObjectW(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, 32);
        auto px = ReadGdiPixels(b);
        // 5 × 4 = 20 pixels, each zero.
        EXPECT_EQ(px.pixels, std::vector<uint32_t>(20, 0));
        DeleteObject(b);
    }
    HBRUSH notADC = CreateSolidBrush(0);
    // A brush handle passed as a DC is refused.
    EXPECT_EQ(CreateCompatibleBitmap(HDC(notADC), 5, 4), nullptr);
    DeleteObject(notADC);
    // A negative width fails outright, while a zero width below still returns a bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 4), nullptr);
    HBITMAP empty = CreateCompatibleBitmap(nullptr, 0, 4);  // the stock 1 x 1 bitmap
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(empty, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    DeleteDC(memory);
    gdi_test::DeleteSurfaceDC(window);
}

TEST(BitmapDimension, RemembersTheLastSize) {
    HBITMAP b = CreateCompatibleBitmap(nullptr, 2, 2);
    SIZE s{-1, -1};
    // A new bitmap's dimension starts at 0 × 0, overwriting the -1s in s.
    EXPECT_TRUE(GetBitmapDimensionEx(b, &s));
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
    EXPECT_TRUE(SetBitmapDimensionEx(b, 640, 480, nullptr));
    // Setting returns the previous dimension through the out parameter, here the 640 × 480 set
    // just before.
    EXPECT_TRUE(SetBitmapDimensionEx(b, 10, 20, &s));
    EXPECT_EQ(s.cx, 640);
    EXPECT_EQ(s.cy, 480);
    EXPECT_TRUE(GetBitmapDimensionEx(b, &s));
    EXPECT_EQ(s.cx, 10);
    EXPECT_EQ(s.cy, 20);
    HBRUSH brush = CreateSolidBrush(0);
    // A brush handle is refused by both calls.
    EXPECT_FALSE(SetBitmapDimensionEx(HBITMAP(brush), 1, 1, nullptr));
    EXPECT_FALSE(GetBitmapDimensionEx(HBITMAP(brush), &s));
    DeleteObject(brush);
    DeleteObject(b);
    // Once deleted, the handle is refused.
    EXPECT_FALSE(GetBitmapDimensionEx(b, &s));
}

}  // namespace
