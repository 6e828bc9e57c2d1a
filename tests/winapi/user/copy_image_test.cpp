// CopyImage(IMAGE_BITMAP, LR_CREATEDIBSECTION): a new bottom-up DIB section with the
// source's format and picture, the source untouched.
#include <windows.h>

#include <gdi_testing.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct Format {
    const char* name;
    WORD bits;
    DWORD compression;
    std::vector<DWORD> masks;     // BI_BITFIELDS only
    std::vector<RGBQUAD> colors;  // 8 bits or fewer
};

// Entry i is blue i, green 255 - i and red the low byte of 7 * i, so each of up to 256 entries
// differs from every other at least in blue; for i = 3 that gives {3, 252, 21, 0}.
std::vector<RGBQUAD> Distinct(int n) {
    std::vector<RGBQUAD> t;
    for (int i = 0; i < n; ++i) {
        t.push_back(
            {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0});
    }
    return t;
}

// One entry per depth a DIB section takes, with BI_BITFIELDS at both 16 and 32 bits; the last puts
// red in the low byte, the reverse of BI_RGB's order. OtherRequestsGiveNullAndLeaveNoObjects picks
// index 6, rgb32, by position.
const Format kFormats[] = {
    {"pal1", 1, BI_RGB, {}, Distinct(2)},
    {"pal4", 4, BI_RGB, {}, Distinct(16)},
    {"pal8", 8, BI_RGB, {}, Distinct(256)},
    {"rgb16", 16, BI_RGB, {}, {}},
    {"bitfields16_565", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {}},
    {"rgb24", 24, BI_RGB, {}, {}},
    {"rgb32", 32, BI_RGB, {}, {}},
    {"bitfields32_rgba_order", 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}, {}},
};

// A 5 x 3 section of the format whose memory holds a pattern of distinct rows.
HBITMAP MakeSource(const Format& f, bool topDown, Bytes* memory) {
    // Room for the header and a full 256-entry table, held as DWORDs so the BITMAPINFO is aligned:
    // (40 + 1024) / 4 = 266 words, zeroed so unused masks and entries stay 0.
    std::vector<DWORD> storage((sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)) / 4, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    // A negative height makes the section top-down; biClrUsed is the table's length, 0 for formats
    // without one.
    info->bmiHeader = {sizeof(BITMAPINFOHEADER),
                       5,
                       topDown ? -3 : 3,
                       1,
                       f.bits,
                       f.compression,
                       0,
                       0,
                       0,
                       static_cast<DWORD>(f.colors.size()),
                       0};
    // The three masks, 12 bytes, go where the table would; no entry of kFormats has both masks and
    // colours, so these two copies never write over each other.
    if (!f.masks.empty()) std::memcpy(info->bmiColors, f.masks.data(), 12);
    if (!f.colors.empty()) std::memcpy(info->bmiColors, f.colors.data(), f.colors.size() * 4);
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (b == nullptr) return nullptr;
    // Rows are padded to 4 bytes: 1 bit gives (5 + 31) / 32 * 4 = 4, and 24 bits gives (120 + 31)
    // / 32 * 4 = 16.
    const size_t stride = (5 * f.bits + 31) / 32 * 4;
    memory->assign(stride * 3, 0);
    // Pixel bits only: row padding stays zero, as it is in a new section.
    const size_t pixelBits = 5u * f.bits;
    for (size_t row = 0; row < 3; ++row) {
        // i walks every byte holding any of the row's pixel bits, the last possibly partly. used
        // keeps only its high bits, where the leftmost pixels sit: at 4 bits pixelBits is 20, so
        // byte 2 takes 0xFF00 >> 4, whose low byte is 0xF0.
        for (size_t i = 0; i * 8 < pixelBits; ++i) {
            const BYTE used =
                i * 8 + 8 <= pixelBits ? 0xFF : static_cast<BYTE>(0xFF00 >> (pixelBits - i * 8));
            // The value depends on the byte's place in the whole buffer, so rows differ and a
            // reversed or shifted row shows in the byte comparison.
            const size_t at = row * stride + i;
            (*memory)[at] = static_cast<BYTE>((at * 37 + 11) & used);
        }
    }
    std::memcpy(bits, memory->data(), memory->size());
    return b;
}

// The colour table as words, blue in the low byte.
std::vector<uint32_t> ColorTable(HBITMAP b) {
    std::vector<uint32_t> t(256);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the bitmap selected into a DC, so the bitmap is selected for the call
    // and the old object restored before the DC is deleted.
    HGDIOBJ old = SelectObject(dc, b);
    // The vector shrinks to the count GetDIBColorTable reports, so tables read from the source and
    // the copy are compared in length as well as content.
    t.resize(GetDIBColorTable(dc, 0, 256, reinterpret_cast<RGBQUAD*>(t.data())));
    SelectObject(dc, old);
    DeleteDC(dc);
    return t;
}

// Each format runs with a bottom-up and a top-down source: 16 cases.
class CopyFormats : public testing::TestWithParam<std::tuple<Format, bool>> {};

TEST_P(CopyFormats, SameFormatAndPictureBottomUpSourceUntouched) {
    const auto& [f, topDown] = GetParam();
    Bytes memory;
    HBITMAP source = MakeSource(f, topDown, &memory);
    ASSERT_NE(source, nullptr);
    // Read before the copy exists, so the copy's picture is compared with the source's as it was.
    const auto sourcePicture = winapi::testing::ReadGdiPixels(source);
    const auto before = winapi::testing::CountGdiObjects();

    HBITMAP copy = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    auto after = winapi::testing::CountGdiObjects();
    // The copy is the one object expected to be new; with one bitmap taken off the later count,
    // any other object CopyImage leaves behind makes the counts differ.
    after.Add(&winapi::testing::GdiObjectCounts::bitmaps, -1);
    EXPECT_EQ(after, before) << "only the copy is new";

    DIBSECTION s{};
    DIBSECTION c{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, so these also check that the
    // copy is a section.
    ASSERT_EQ(GetObjectW(source, sizeof s, &s), static_cast<int>(sizeof s));
    ASSERT_EQ(GetObjectW(copy, sizeof c, &c), static_cast<int>(sizeof c));
    EXPECT_EQ(c.dsBm.bmWidth, 5);
    EXPECT_EQ(c.dsBm.bmHeight, 3);
    EXPECT_EQ(c.dsBm.bmBitsPixel, f.bits);
    EXPECT_EQ(c.dsBm.bmWidthBytes, s.dsBm.bmWidthBytes);
    EXPECT_EQ(c.dsBmih.biCompression, s.dsBmih.biCompression);
    // The whole mask array is compared, so formats without BI_BITFIELDS must agree too.
    EXPECT_EQ(std::memcmp(c.dsBitfields, s.dsBitfields, sizeof c.dsBitfields), 0);
    EXPECT_EQ(ColorTable(copy), ColorTable(source));

    // The copy is bottom-up: a top-down source's memory rows come back reversed.
    const size_t stride = static_cast<size_t>(c.dsBm.bmWidthBytes);
    Bytes expected;
    for (int row = 0; row < 3; ++row) {
        // For a top-down source, copy row r is source memory row 2 - r: the copy's row 0 is the
        // bottom, which a top-down section keeps in memory row 2. A bottom-up source keeps the
        // same order.
        const size_t from = (topDown ? 2 - row : row) * stride;
        expected.insert(expected.end(), memory.begin() + from, memory.begin() + from + stride);
    }
    const auto* bits = static_cast<const BYTE*>(c.dsBm.bmBits);
    // Padding bytes count: MakeSource left them zero and the copy must match.
    EXPECT_EQ(Bytes(bits, bits + expected.size()), expected);
    EXPECT_EQ(winapi::testing::ReadGdiPixels(copy).pixels, sourcePicture.pixels);

    const auto* sourceBits = static_cast<const BYTE*>(s.dsBm.bmBits);
    // memory still holds what MakeSource wrote, so any write to the source's bits shows here.
    EXPECT_EQ(Bytes(sourceBits, sourceBits + memory.size()), memory) << "source changed";
    EXPECT_TRUE(DeleteObject(copy));
    EXPECT_TRUE(DeleteObject(source));
}

INSTANTIATE_TEST_SUITE_P(CopyImage, CopyFormats,
                         testing::Combine(testing::ValuesIn(kFormats), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_top_down" : "_bottom_up");
                         });

TEST(CopyImage, DeviceBitmapGivesA32BitSectionOfTheSamePicture) {
    HBITMAP device = CreateCompatibleBitmap(nullptr, 4, 3);
    ASSERT_NE(device, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, device);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // RECT's right and bottom are exclusive, so columns 1 and 2 of rows 0 and 1 turn red; (1, 2)
    // lies below the filled part.
    const RECT part{1, 0, 3, 2};
    FillRect(dc, &part, red);
    // The bitmap leaves the DC before CopyImage, because a bitmap still selected into a DC is one
    // of the requests expected to give null.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(red);

    HBITMAP copy = static_cast<HBITMAP>(CopyImage(device, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(copy, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(copy, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmWidth, 4);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    const auto want = winapi::testing::ReadGdiPixels(device);
    const auto got = winapi::testing::ReadGdiPixels(copy);
    ASSERT_EQ(got.pixels.size(), want.pixels.size());
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        // Only the low 24 bits are compared; the fourth byte is left out.
        EXPECT_EQ(got.pixels[i] & 0xFFFFFF, want.pixels[i] & 0xFFFFFF) << "pixel " << i;
    }
    EXPECT_EQ(got.At(1, 0) & 0xFFFFFF, 0xFF0000u);  // the red part came across, upright
    EXPECT_EQ(got.At(1, 2) & 0xFFFFFF, 0u);
    DeleteObject(copy);
    DeleteObject(device);
}

TEST(CopyImage, OtherRequestsGiveNullAndLeaveNoObjects) {
    Bytes memory;
    // source and held are both bottom-up rgb32 sections; the second MakeSource overwrites memory,
    // which is not read afterwards.
    HBITMAP source = MakeSource(kFormats[6], false, &memory);
    ASSERT_NE(source, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC holder = CreateCompatibleDC(nullptr);
    HBITMAP held = MakeSource(kFormats[6], false, &memory);
    // Selecting held into holder makes the "selected into another DC" row.
    HGDIOBJ old = SelectObject(holder, held);
    struct Row {
        const char* name;
        HANDLE handle;
        UINT type;
        int cx;
        UINT flags;
    };
    const Row rows[] = {
        {"no flags", source, IMAGE_BITMAP, 0, 0},
        {"also delete the original", source, IMAGE_BITMAP, 0,
         LR_CREATEDIBSECTION | LR_COPYDELETEORG},
        {"icon", source, 1 /* IMAGE_ICON */, 0, LR_CREATEDIBSECTION},
        {"resized", source, IMAGE_BITMAP, 8, LR_CREATEDIBSECTION},
        {"null handle", nullptr, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION},
        {"a brush", brush, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION},
        {"a DC", holder, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION},
        {"selected into another DC", held, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION},
    };
    // Counted once every object the rows use exists, so each failing call must leave the count as
    // it was.
    const auto before = winapi::testing::CountGdiObjects();
    for (const Row& r : rows) {
        EXPECT_EQ(CopyImage(r.handle, r.type, r.cx, 0, r.flags), nullptr) << r.name;
        EXPECT_EQ(winapi::testing::CountGdiObjects(), before) << r.name;
    }
    BITMAP bm{};
    // The LR_COPYDELETEORG row must not have deleted the source.
    EXPECT_EQ(GetObjectW(source, sizeof bm, &bm), static_cast<int>(sizeof bm)) << "source deleted";
    // held is taken out of holder before the DC and then the bitmap are deleted.
    SelectObject(holder, old);
    DeleteDC(holder);
    DeleteObject(held);
    DeleteObject(brush);
    DeleteObject(source);
}

}  // namespace
