// The BMP reader and LoadImageW over a table of small files, one per variant and one
// per malformation, made by the writer below.
#include <windows.h>

#include <gdi_testing.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// The parser is internal to the library; its header is reached from the source tree.
#include "../../../winapi/user/bmp_file.h"

namespace {

using Bytes = std::vector<BYTE>;
using Rows = std::vector<Bytes>;

// What goes into a test file. rows are in file order, each padded to 4 bytes on writing;
// rle, when set, is written instead of rows.
struct Bmp {
    // 12 gives a core header with 16-bit fields; 40 a BITMAPINFOHEADER; 108 and 124 are written as
    // the same 40 bytes followed by zeros, with the masks placed inside them.
    DWORD headerSize = 40;
    LONG width = 1;
    LONG height = 1;
    WORD planes = 1;
    WORD bits = 24;
    DWORD compression = BI_RGB;
    // Written only to biClrUsed, while table is what goes into the file, so a case can make the
    // two disagree, as colours_3_for_1_bit does.
    DWORD colorsUsed = 0;
    std::vector<DWORD> masks{};    // after a 40-byte header, inside a V4 or V5 one
    std::vector<RGBQUAD> table{};  // written as triples for a 12-byte header
    Rows rows{};
    Bytes rle{};
};

// Little-endian writes into bytes that must already exist; neither helper grows b.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// The file's bytes: BITMAPFILEHEADER, the header, masks, table, then the pixel data.
Bytes Write(const Bmp& s) {
    // File header and info header, zeroed: fields Write does not set, and the rest of a V4 or V5
    // header, stay 0.
    Bytes f(14 + s.headerSize, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 14, s.headerSize);
    // A core header has 16-bit width and height and no compression or colour count; a height of -2
    // is stored as 0xFFFE.
    if (s.headerSize == 12) {
        Put16(f, 18, static_cast<uint32_t>(s.width));
        Put16(f, 20, static_cast<uint32_t>(s.height));
        Put16(f, 22, s.planes);
        Put16(f, 24, s.bits);
    } else {
        Put32(f, 18, static_cast<uint32_t>(s.width));
        Put32(f, 22, static_cast<uint32_t>(s.height));
        Put16(f, 26, s.planes);
        Put16(f, 28, s.bits);
        Put32(f, 30, s.compression);
        Put32(f, 46, s.colorsUsed);
        Put32(f, 38, 2835);  // 72 dpi
        Put32(f, 42, 2835);
    }
    // Offset 54 is just past a 40-byte header, where BI_BITFIELDS masks follow it, and inside a
    // 108- or 124-byte header, where its own mask fields start; only the 40-byte header needs the
    // file grown for them.
    const size_t maskAt = 14 + 40;
    if (s.headerSize == 40) f.resize(f.size() + 4 * s.masks.size());
    for (size_t i = 0; i < s.masks.size(); ++i) Put32(f, maskAt + 4 * i, s.masks[i]);
    // The table follows the masks, three bytes per entry after a core header and four otherwise.
    for (const RGBQUAD& q : s.table) {
        f.insert(f.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
        if (s.headerSize != 12) f.push_back(q.rgbReserved);
    }
    // bfOffBits points right after the table; the cases that move the pixel data patch this field
    // afterwards.
    Put32(f, 10, static_cast<uint32_t>(f.size()));
    if (!s.rle.empty()) {
        f.insert(f.end(), s.rle.begin(), s.rle.end());
        // Compressed data must state its size; a reader may take 0 as no data.
        if (s.headerSize != 12) Put32(f, 34, static_cast<uint32_t>(s.rle.size()));
    } else {
        for (const Bytes& r : s.rows) {
            f.insert(f.end(), r.begin(), r.end());
            // Each row gets (4 - size % 4) % 4 zero bytes: a 6-byte row gets 2, an 8-byte row
            // none.
            f.resize(f.size() + (4 - r.size() % 4) % 4, 0);
        }
    }
    Put32(f, 2, static_cast<uint32_t>(f.size()));
    return f;
}

// The bytes are taken by value, so malformed cases can chain patches on Write's result, as
// rows_above_256_mib does with width and height.
Bytes Patch32(Bytes b, size_t at, uint32_t v) {
    Put32(b, at, v);
    return b;
}
Bytes Patch16(Bytes b, size_t at, uint32_t v) {
    Put16(b, at, v);
    return b;
}
// Cut drops n bytes from the end; Head keeps only the first n.
Bytes Cut(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}
Bytes Head(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

std::vector<RGBQUAD> Grey(int n) {
    std::vector<RGBQUAD> t;
    for (int i = 0; i < n; ++i) {
        // Even steps from 0 to 255: for 16 entries i * 255 / 15 gives 0, 17, ..., 255; the divisor
        // of 1 keeps n = 1 from dividing by zero.
        const BYTE v = static_cast<BYTE>(i * 255 / (n > 1 ? n - 1 : 1));
        t.push_back({v, v, v, 0});
    }
    return t;
}

const std::vector<RGBQUAD> kBlackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
// Index 0 black, 1 red, 2 green, 3 blue, each written in RGBQUAD's blue, green, red order.
const std::vector<RGBQUAD> kFour = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};

// Valid bases that the malformed rows spoil.
Bmp Rgb24() {
    // 2 x 2 at 24 bits: 6-byte rows padded to 8, so the pixels fill bytes 54 to 69 of a 70-byte
    // file.
    return {.width = 2, .height = 2, .rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}};
}
Bmp Pal8() {
    // 3 x 1 at 8 bits with four colours: the table fills bytes 54 to 69 and the one row, padded to
    // 4, starts at 70.
    return {
        .width = 3, .height = 1, .bits = 8, .colorsUsed = 4, .table = kFour, .rows = {{0, 1, 3}}};
}
// 4 x 2 by default with kFour, so streams use indices 0 to 3.
Bmp Rle8(Bytes stream, LONG width = 4, LONG height = 2) {
    return {.width = width,
            .height = height,
            .bits = 8,
            .compression = BI_RLE8,
            .colorsUsed = 4,
            .table = kFour,
            .rle = std::move(stream)};
}
Bmp Rle4(Bytes stream, LONG width = 4, LONG height = 2) {
    Bmp b = Rle8(std::move(stream), width, height);
    b.bits = 4;
    b.compression = BI_RLE4;
    return b;
}
// Two pixels of bits / 8 bytes each, all 0x5A: 4 bytes at 16 bits, 8 at 32.
Bmp Fields(WORD bits, std::vector<DWORD> masks, DWORD headerSize = 40) {
    return {.headerSize = headerSize,
            .width = 2,
            .height = 1,
            .bits = bits,
            .compression = BI_BITFIELDS,
            .masks = std::move(masks),
            .rows = {Bytes(bits / 4, 0x5A)}};
}

// Offsets into a file with a 40-byte (or larger) header.
constexpr size_t kOffBits = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22, kPlanes = 26,
                 kBitCount = 28, kCompression = 30, kClrUsed = 46;

using winapi::user::BmpError;

// height is always positive, since the picture comes out bottom-up whatever the file's order;
// compression stays BI_RGB for RLE files, whose data the parser decodes.
struct Expect {
    BmpError refusal = BmpError::kNone;
    WORD bits = 0;
    LONG width = 0;
    LONG height = 0;
    DWORD compression = BI_RGB;
    std::vector<DWORD> masks;     // when compression is BI_BITFIELDS
    std::vector<RGBQUAD> colors;  // the table, its size the colour count
    Rows rows;                    // bottom row first, unpadded; padding must be zero
};

// Only the refusal matters; both table tests stop before reading the other fields.
Expect Refused(BmpError why) {
    Expect e;
    e.refusal = why;
    return e;
}

struct Case {
    const char* name;
    // A function, so each test builds the file afresh.
    std::function<Bytes()> file;
    Expect expect;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Variants.
        {"rgb24_bottom_up_keeps_file_order",
         [] { return Write(Rgb24()); },
         {BmpError::kNone, 24, 2, 2, BI_RGB, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}}},
        {"rgb24_top_down_is_turned_over",
         [] {
             Bmp b = Rgb24();
             // A negative height makes the file's first row the top, so the parser's bottom-up
             // rows come out reversed.
             b.height = -2;
             return Write(b);
         },
         {BmpError::kNone, 24, 2, 2, BI_RGB, {}, {}, {{7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}}}},
        {"rgb24_2x3_rows_padded",
         [] {
             // Three 6-byte rows, each padded to 8 both in the file and in the result.
             return Write({.width = 2,
                           .height = 3,
                           .rows = {{1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}, {5, 5, 5, 6, 6, 6}}});
         },
         {BmpError::kNone,
          24,
          2,
          3,
          BI_RGB,
          {},
          {},
          {{1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}, {5, 5, 5, 6, 6, 6}}}},
        {"rgb32_alpha_kept",
         [] {
             // The fourth byte of each pixel, 128 and 0, must survive as written.
             return Write({.width = 2, .bits = 32, .rows = {{1, 2, 3, 128, 4, 5, 6, 0}}});
         },
         {BmpError::kNone, 32, 2, 1, BI_RGB, {}, {}, {{1, 2, 3, 128, 4, 5, 6, 0}}}},
        {"rgb16_plain",
         [] {
             return Write({.width = 3, .bits = 16, .rows = {{1, 2, 3, 4, 5, 6}}});
         },
         {BmpError::kNone, 16, 3, 1, BI_RGB, {}, {}, {{1, 2, 3, 4, 5, 6}}}},
        {"bitfields16_565_after_info_header",
         [] {
             return Write(Fields(16, {0xF800, 0x07E0, 0x001F}));
         },
         {BmpError::kNone,
          16,
          2,
          1,
          BI_BITFIELDS,
          {0xF800, 0x07E0, 0x001F},
          {},
          {{0x5A, 0x5A, 0x5A, 0x5A}}}},
        {"bitfields32_after_info_header",
         [] {
             return Write(Fields(32, {0xFF0000, 0xFF00, 0xFF}));
         },
         {BmpError::kNone, 32, 2, 1, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, {}, {Bytes(8, 0x5A)}}},
        {"bitfields16_in_v4_header",
         [] {
             return Write(Fields(16, {0x7C00, 0x03E0, 0x001F}, 108));
         },
         {BmpError::kNone,
          16,
          2,
          1,
          BI_BITFIELDS,
          {0x7C00, 0x03E0, 0x001F},
          {},
          {{0x5A, 0x5A, 0x5A, 0x5A}}}},
        {"bitfields32_in_v5_header",
         [] {
             return Write(Fields(32, {0xFF, 0xFF00, 0xFF0000}, 124));
         },
         {BmpError::kNone, 32, 2, 1, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}, {}, {Bytes(8, 0x5A)}}},
        {"v5_rgb24",
         [] {
             Bmp b = Rgb24();
             b.headerSize = 124;
             return Write(b);
         },
         {BmpError::kNone, 24, 2, 2, BI_RGB, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}}},
        {"pal1_count_0_is_full_table",
         [] {
             // 10 pixels at 1 bit need 2 bytes a row; with colorsUsed 0 the table is the full 2
             // entries.
             return Write({.width = 10,
                           .height = 2,
                           .bits = 1,
                           .table = kBlackWhite,
                           .rows = {{0x80, 0x40}, {0xFF, 0xC0}}});
         },
         {BmpError::kNone, 1, 10, 2, BI_RGB, {}, kBlackWhite, {{0x80, 0x40}, {0xFF, 0xC0}}}},
        {"pal4_three_colours",
         [] {
             // 3 of the 16 colours a 4-bit file may have: the parser reports those 3, while the
             // loaded section has 16 with the rest black.
             return Write({.width = 3,
                           .bits = 4,
                           .colorsUsed = 3,
                           .table = {kFour.begin(), kFour.begin() + 3},
                           .rows = {{0x12, 0x00}}});
         },
         {BmpError::kNone,
          4,
          3,
          1,
          BI_RGB,
          {},
          {kFour.begin(), kFour.begin() + 3},
          {{0x12, 0x00}}}},
        {"pal8_count_0_is_256",
         [] {
             // colorsUsed 0 at 8 bits means 256 entries, all of which are written.
             return Write(
                 {.width = 3, .height = 1, .bits = 8, .table = Grey(256), .rows = {{0, 128, 255}}});
         },
         {BmpError::kNone, 8, 3, 1, BI_RGB, {}, Grey(256), {{0, 128, 255}}}},
        {"pal8_top_down",
         [] {
             Bmp b = Pal8();
             b.height = -2;
             b.rows = {{1, 1, 1}, {2, 2, 2}};
             return Write(b);
         },
         {BmpError::kNone, 8, 3, 2, BI_RGB, {}, kFour, {{2, 2, 2}, {1, 1, 1}}}},
        {"core_pal1_triples",
         [] {
             // A core header: the table is two three-byte entries, and 9 pixels at 1 bit take 2
             // bytes a row.
             return Write({.headerSize = 12,
                           .width = 9,
                           .height = 1,
                           .bits = 1,
                           .table = kBlackWhite,
                           .rows = {{0xAA, 0x80}}});
         },
         {BmpError::kNone, 1, 9, 1, BI_RGB, {}, kBlackWhite, {{0xAA, 0x80}}}},
        {"core_rgb24",
         [] {
             Bmp b = Rgb24();
             b.headerSize = 12;
             return Write(b);
         },
         {BmpError::kNone, 24, 2, 2, BI_RGB, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}}},
        // Runs, an absolute run with its pad byte, end of line, a delta, end of bitmap.
        {"rle8_all_escapes",
         [] {
             // {3, 1} puts three 1s; {0, 3, 2, 3, 1, 0} three absolute pixels and a pad byte; {0,
             // 0} ends row 0; {0, 2, 2, 1} moves 2 right and 1 up, from row 1 column 0 to row 2
             // column 2, leaving row 1 zero; {2, 3} sets two 3s; {0, 1} ends the bitmap.
             return Write(Rle8({3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1}, 6, 3));
         },
         {BmpError::kNone,
          8,
          6,
          3,
          BI_RGB,
          {},
          kFour,
          {{1, 1, 1, 2, 3, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 3, 3, 0, 0}}}},
        {"rle8_end_of_bitmap_early_leaves_zeros",
         [] {
             // {2, 3} fills two pixels and {0, 1} ends the data; the rest of both rows stays index
             // 0.
             return Write(Rle8({2, 3, 0, 1}));
         },
         {BmpError::kNone, 8, 4, 2, BI_RGB, {}, kFour, {{3, 3, 0, 0}, {0, 0, 0, 0}}}},
        {"rle8_every_row_ended_without_end_of_bitmap",
         [] {
             // Both rows end with {0, 0}, the second one leaving the last row, and the stream
             // stops there with no {0, 1}.
             return Write(Rle8({4, 1, 0, 0, 4, 2, 0, 0}));
         },
         {BmpError::kNone, 8, 4, 2, BI_RGB, {}, kFour, {{1, 1, 1, 1}, {2, 2, 2, 2}}}},
        // Alternating nibbles, an absolute run of 3 nibbles in 2 bytes, a delta.
        {"rle4_all_escapes",
         [] {
             // {5, 0x12} gives nibbles 1, 2, 1, 2, 1; {0, 3, 0x30, 0x20} adds 3, 0, 2, making row
             // 0 0x12 0x12 0x13 0x02; {0, 0} ends it; {0, 2, 3, 0} moves 3 right on row 1; {2,
             // 0x33} sets columns 3 and 4 to 3.
             return Write(Rle4({5, 0x12, 0, 3, 0x30, 0x20, 0, 0, 0, 2, 3, 0, 2, 0x33, 0, 1}, 8, 2));
         },
         {BmpError::kNone,
          4,
          8,
          2,
          BI_RGB,
          {},
          kFour,
          {{0x12, 0x12, 0x13, 0x02}, {0x00, 0x03, 0x30, 0x00}}}},
        {"rle4_odd_absolute_run_of_5_pads_to_4_bytes",
         [] {
             // Five nibbles 1, 2, 3, 1, 2 take 3 bytes plus a pad byte to make a whole word; the
             // pad's 0xFF is no pixel. {1, 0x30} then sets column 5 to 3.
             return Write(Rle4({0, 5, 0x12, 0x31, 0x20, 0xFF, 1, 0x30, 0, 1}, 6, 1));
         },
         {BmpError::kNone, 4, 6, 1, BI_RGB, {}, kFour, {{0x12, 0x31, 0x23}}}},

        // Malformed, truncated or oversized: all refused.
        {"empty", [] { return Bytes{}; }, Refused(BmpError::kNotBmp)},
        {"only_file_header", [] { return Head(Write(Rgb24()), 14); },
         Refused(BmpError::kTruncatedHeader)},
        {"signature_BA", [] { return Patch16(Write(Rgb24()), 0, 'B' | 'A' << 8); },
         Refused(BmpError::kNotBmp)},
        {"header_size_64", [] { return Patch32(Write(Rgb24()), kHeaderSize, 64); },
         Refused(BmpError::kBadHeaderSize)},
        {"header_size_0", [] { return Patch32(Write(Rgb24()), kHeaderSize, 0); },
         Refused(BmpError::kBadHeaderSize)},
        {"header_cut_short", [] { return Head(Write(Rgb24()), 40); },
         Refused(BmpError::kTruncatedHeader)},
        {"v5_header_cut_short",
         [] {
             // A V5 header needs the file to reach 14 + 124 = 138 bytes; 100 stops inside it.
             Bmp b = Rgb24();
             b.headerSize = 124;
             return Head(Write(b), 100);
         },
         Refused(BmpError::kTruncatedHeader)},
        {"planes_2", [] { return Patch16(Write(Rgb24()), kPlanes, 2); },
         Refused(BmpError::kBadPlanesOrSize)},
        {"width_0", [] { return Patch32(Write(Rgb24()), kWidth, 0); },
         Refused(BmpError::kBadPlanesOrSize)},
        {"width_negative",
         [] { return Patch32(Write(Rgb24()), kWidth, static_cast<uint32_t>(-2)); },
         Refused(BmpError::kBadPlanesOrSize)},
        {"height_0", [] { return Patch32(Write(Rgb24()), kHeight, 0); },
         Refused(BmpError::kBadPlanesOrSize)},
        {"height_int_min", [] { return Patch32(Write(Rgb24()), kHeight, 0x80000000u); },
         Refused(BmpError::kTooLarge)},
        {"width_above_65536", [] { return Patch32(Write(Rgb24()), kWidth, 65537); },
         Refused(BmpError::kTooLarge)},
        {"rows_above_256_mib",
         [] { return Patch32(Patch32(Write(Rgb24()), kWidth, 16384), kHeight, 5462); },
         Refused(BmpError::kTooLarge)},
        {"huge_rle_picture_refused_before_decoding",
         [] {
             // 65536 x 65536 at 8 bits would be 4 GiB of rows; the size refuses it though the
             // stream is only {0, 1}.
             return Patch32(Patch32(Write(Rle8({0, 1})), kWidth, 65536), kHeight, 65536);
         },
         Refused(BmpError::kTooLarge)},
        {"bits_2", [] { return Patch16(Write(Pal8()), kBitCount, 2); },
         Refused(BmpError::kBadDepth)},
        {"bits_0", [] { return Patch16(Write(Rgb24()), kBitCount, 0); },
         Refused(BmpError::kBadDepth)},
        {"core_bits_32",
         [] {
             // 32 bits is refused after a 12-byte header even with rows that fit.
             Bmp b = Rgb24();
             b.headerSize = 12;
             b.bits = 32;
             b.rows = {Bytes(8, 1), Bytes(8, 2)};
             return Write(b);
         },
         Refused(BmpError::kBadDepth)},
        {"compression_jpeg", [] { return Patch32(Write(Rgb24()), kCompression, 4); },
         Refused(BmpError::kBadCompression)},
        {"compression_alpha_bitfields",
         [] {
             return Patch32(Write(Fields(32, {0xFF0000, 0xFF00, 0xFF})), kCompression, 6);
         },
         Refused(BmpError::kBadCompression)},
        {"bitfields_with_24_bits",
         [] { return Patch32(Write(Rgb24()), kCompression, BI_BITFIELDS); },
         Refused(BmpError::kBadCompression)},
        {"rle8_with_4_bits",
         [] {
             // An RLE8 stream declared at 4 bits; the next case is the reverse.
             return Patch16(Write(Rle8({0, 1})), kBitCount, 4);
         },
         Refused(BmpError::kBadCompression)},
        {"rle4_with_8_bits",
         [] {
             return Patch16(Write(Rle4({0, 1})), kBitCount, 8);
         },
         Refused(BmpError::kBadCompression)},
        {"rle8_top_down",
         [] {
             // An RLE file with a negative height is refused as a compression fault, not decoded
             // top-down.
             return Patch32(Write(Rle8({0, 1})), kHeight, static_cast<uint32_t>(-2));
         },
         Refused(BmpError::kBadCompression)},
        {"bitfields_zero_mask",
         [] {
             // Each mask must be nonzero; this green mask is 0.
             return Write(Fields(32, {0xFF0000, 0, 0xFF}));
         },
         Refused(BmpError::kBadMasks)},
        {"bitfields_gap_in_mask",
         [] {
             // 0xFF00FF has a gap of zero bits between its set bits.
             return Write(Fields(32, {0xFF00FF, 0xFF00, 0xFF000000}));
         },
         Refused(BmpError::kBadMasks)},
        {"bitfields_overlapping",
         [] {
             // Red's 0xFFFF00 shares bits with green's 0xFF00.
             return Write(Fields(32, {0xFFFF00, 0xFF00, 0xFF}));
         },
         Refused(BmpError::kBadMasks)},
        {"bitfields16_mask_past_16_bits",
         [] {
             // At 16 bits a mask must lie within the low 16 bits; 0x1F0000 does not.
             return Write(Fields(16, {0x1F0000, 0x07E0, 0x1F}));
         },
         Refused(BmpError::kBadMasks)},
        {"bitfields_masks_cut_off",
         [] {
             // 14 + 40 + 8 keeps two of the three masks.
             return Head(Write(Fields(32, {0xFF0000, 0xFF00, 0xFF})), 14 + 40 + 8);
         },
         Refused(BmpError::kTruncatedHeader)},
        {"colours_257", [] { return Patch32(Write(Pal8()), kClrUsed, 257); },
         Refused(BmpError::kBadColorTable)},
        {"colours_3_for_1_bit",
         [] {
             // A 1-bit file can have at most 2 colours.
             return Write({.width = 8, .bits = 1, .colorsUsed = 3, .table = kFour, .rows = {{0}}});
         },
         Refused(BmpError::kBadColorTable)},
        {"colour_table_past_pixel_offset", [] { return Patch32(Write(Pal8()), kClrUsed, 5); },
         Refused(BmpError::kBadColorTable)},
        {"colour_table_past_end",
         [] {
             // 200 colours need 800 bytes from offset 54, but bfOffBits is moved to the file's end
             // at 74, so the table runs past the file, not only past the pixel offset.
             Bytes f = Write(Pal8());
             return Patch32(Patch32(f, kClrUsed, 200), kOffBits, static_cast<uint32_t>(f.size()));
         },
         Refused(BmpError::kBadColorTable)},
        {"pixel_offset_past_end", [] { return Patch32(Write(Rgb24()), kOffBits, 1000); },
         Refused(BmpError::kBadPixelOffset)},
        {"pixel_offset_inside_header", [] { return Patch32(Write(Rgb24()), kOffBits, 14); },
         Refused(BmpError::kBadPixelOffset)},
        {"pixel_offset_inside_masks",
         [] {
             // 58 falls inside the masks at bytes 54 to 65.
             return Patch32(Write(Fields(32, {0xFF0000, 0xFF00, 0xFF})), kOffBits, 14 + 40 + 4);
         },
         Refused(BmpError::kBadPixelOffset)},
        {"rows_cut_by_one_byte", [] { return Cut(Write(Rgb24()), 1); },
         Refused(BmpError::kTruncatedPixels)},
        {"rle8_run_past_row",
         [] {
             return Write(Rle8({5, 1, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_run_filling_row_then_more",
         [] {
             // The run of 4 fills the row; the next run of 1 has no {0, 0} before it and does not
             // wrap to the next row.
             return Write(Rle8({4, 1, 1, 1, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_absolute_past_row",
         [] {
             return Write(Rle8({0, 5, 1, 1, 1, 1, 1, 0, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_delta_past_top",
         [] {
             // Up 2 from row 0 of a 2-row picture lands on row 2.
             return Write(Rle8({0, 2, 0, 2, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_delta_past_right",
         [] {
             return Write(Rle8({0, 2, 5, 0, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_pixels_after_last_row",
         [] {
             // Both rows are filled and ended, then a run of 1 would go on a row above the top.
             return Write(Rle8({4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_line_end_past_top",
         [] {
             // Three ends of line in a 2-row picture: the third starts a row above the top.
             return Write(Rle8({0, 0, 0, 0, 0, 0, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_stops_mid_picture",
         [] {
             // The data stops with rows unfinished and no {0, 1}, unlike
             // rle8_every_row_ended_without_end_of_bitmap.
             return Write(Rle8({2, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_delta_cut_off",
         [] {
             // The delta's second byte, the move up, is missing.
             return Write(Rle8({0, 2, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_absolute_cut_off",
         [] {
             return Write(Rle8({0, 3, 1, 2}));
         },
         Refused(BmpError::kBadRle)},
        {"rle8_absolute_pad_cut_off",
         [] {
             // Three pixels are present but the pad byte that makes a whole word is not.
             return Write(Rle8({0, 3, 1, 2, 3}));
         },
         Refused(BmpError::kBadRle)},
        {"rle4_run_past_row",
         [] {
             return Write(Rle4({5, 0x11, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        {"rle4_absolute_past_row",
         [] {
             // Five absolute nibbles for a row only 4 wide.
             return Write(Rle4({0, 5, 0x11, 0x11, 0x10, 0, 0, 1}));
         },
         Refused(BmpError::kBadRle)},
        // The limit on RLE data: moves by (0, 0) are the only way to make it longer than the
        // picture can need, which for 1 x 1 is 14 bytes. Data that ends at the limit ends
        // as the file does.
        {"rle8_moves_to_nowhere_up_to_the_longest_encoding",
         [] {
             // Three moves by (0, 0) are 12 bytes, and {0, 0} makes 14.
             return Write(Rle8({0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0}, 1, 1));
         },
         {BmpError::kNone, 8, 1, 1, BI_RGB, {}, kFour, {{0}}}},
        {"rle8_moves_to_nowhere_past_the_longest_encoding",
         [] {
             // After 12 bytes of moves, a run that fits the one pixel and then {0, 1} take the
             // data to 16 bytes.
             return Write(Rle8({0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 1, 2, 0, 1}, 1, 1));
         },
         Refused(BmpError::kBadRle)},
    };
    return cases;
}

// The expected rows, each padded with zeros to stride.
Bytes PaddedRows(const Expect& e, DWORD stride) {
    // Each expected row is padded with zeros to stride: a 6-byte row at stride 8 gets 2.
    Bytes out;
    for (const Bytes& r : e.rows) {
        Bytes row = r;
        row.resize(stride, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The reserved byte is not compared; differing lengths fail.
bool SameColors(const std::vector<RGBQUAD>& a, const RGBQUAD* b, size_t n) {
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (a[i].rgbBlue != b[i].rgbBlue || a[i].rgbGreen != b[i].rgbGreen ||
            a[i].rgbRed != b[i].rgbRed)
            return false;
    }
    return true;
}

// Found by argument lookup, so googletest prints a Case by its name rather than as the raw bytes
// of its fields.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BmpTable : public testing::TestWithParam<Case> {};

TEST_P(BmpTable, ParserGivesThePictureOrRefuses) {
    const Case& c = GetParam();
    const Bytes file = c.file();
    winapi::user::BmpPicture p;
    // An assertion, so a wrong outcome stops before a refused file's picture is read.
    ASSERT_EQ(winapi::user::ParseBmpFile(file.data(), file.size(), &p), c.expect.refusal);
    if (c.expect.refusal != BmpError::kNone) return;
    const BITMAPINFOHEADER& h = p.header;
    // Every accepted header, core, 40-byte, V4 or V5, comes back as a 40-byte BITMAPINFOHEADER.
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biBitCount, c.expect.bits);
    EXPECT_EQ(h.biWidth, c.expect.width);
    EXPECT_EQ(h.biHeight, c.expect.height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biCompression, c.expect.compression);
    // The real table length: 256 for pal8_count_0_is_256, whose file says 0, and 0 with no table.
    EXPECT_EQ(h.biClrUsed, c.expect.colors.size());
    EXPECT_EQ(p.stride, (static_cast<DWORD>(c.expect.width) * c.expect.bits + 31) / 32 * 4);
    // The decoded rows are stride times height bytes, and biSizeImage reports that.
    EXPECT_EQ(h.biSizeImage, p.rows.size());
    if (c.expect.compression == BI_BITFIELDS) {
        EXPECT_EQ(std::vector<DWORD>(p.masks, p.masks + 3), c.expect.masks);
    }
    EXPECT_TRUE(SameColors(c.expect.colors, p.colors.data(), p.colors.size()));
    EXPECT_EQ(p.rows, PaddedRows(c.expect, p.stride));
}

// A scratch folder with a non-ASCII name, removed after each test.
class ScratchDir {
  public:
    // mkdtemp replaces the six Xs in place and creates the folder; if it fails, path_ stays empty.
    ScratchDir() {
        char tmpl[] = "/tmp/load_image_\xC3\xA9_XXXXXX";
        if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
    }
    // Removes the folder and whatever a test left in it, FIFO, symlink and subfolder included;
    // remove_all does not follow the symlink.
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }
    // Writes bytes to name in the folder; returns the full path in UTF-16.
    std::u16string Put(const std::string& name, const Bytes& bytes) const {
        const std::filesystem::path p = path_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Returned as UTF-16 for LoadImageW, so the non-ASCII folder name goes through its
        // conversion to the file system's name.
        return p.u16string();
    }

  private:
    std::filesystem::path path_;
};

HBITMAP Load(const std::u16string& path) {
    return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                           LR_CREATEDIBSECTION | LR_LOADFROMFILE));
}

// The section's colour table, read as a program reads it: through a memory DC.
std::vector<RGBQUAD> ColorTable(HBITMAP bitmap, UINT count) {
    std::vector<RGBQUAD> table(256);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The vector shrinks to the count GetDIBColorTable reports, so a short table fails the
    // comparison.
    table.resize(GetDIBColorTable(dc, 0, count, table.data()));
    SelectObject(dc, old);
    DeleteDC(dc);
    return table;
}

TEST_P(BmpTable, LoadImageGivesTheSectionOrNullLeavingNoObjects) {
    const Case& c = GetParam();
    ScratchDir dir;
    const std::u16string path = dir.Put("picture.bmp", c.file());
    const auto before = winapi::testing::CountGdiObjects();
    // Cleared first so the check below can tell that a refused file sets no error code.
    SetLastError(ERROR_SUCCESS);
    HBITMAP bitmap = Load(path);
    if (c.expect.refusal != BmpError::kNone) {
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "content leaves no code";
        EXPECT_EQ(winapi::testing::CountGdiObjects(), before);
        return;
    }
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    const DWORD stride = (static_cast<DWORD>(c.expect.width) * c.expect.bits + 31) / 32 * 4;
    EXPECT_EQ(ds.dsBm.bmBitsPixel, c.expect.bits);
    EXPECT_EQ(ds.dsBm.bmWidth, c.expect.width);
    EXPECT_EQ(ds.dsBm.bmHeight, c.expect.height);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, static_cast<LONG>(stride));
    EXPECT_EQ(ds.dsBmih.biBitCount, c.expect.bits);
    if (c.expect.bits <= 8) {
        // A section of 8 bits or fewer has a full table: 3 colours in a 4-bit file become 16, the
        // last 13 black.
        const UINT full = 1u << c.expect.bits;
        EXPECT_EQ(ds.dsBmih.biClrUsed, full);
        std::vector<RGBQUAD> want = c.expect.colors;
        want.resize(full, RGBQUAD{0, 0, 0, 0});
        const std::vector<RGBQUAD> got = ColorTable(bitmap, full);
        EXPECT_TRUE(SameColors(want, got.data(), got.size()));
    }
    if (c.expect.compression == BI_BITFIELDS) {
        EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
        EXPECT_EQ(std::vector<DWORD>(ds.dsBitfields, ds.dsBitfields + 3), c.expect.masks);
    }
    const auto* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
    ASSERT_NE(bits, nullptr);
    // stride * height bytes of section memory, padding included, against the expected bottom-up
    // rows.
    EXPECT_EQ(Bytes(bits, bits + stride * c.expect.height), PaddedRows(c.expect, stride));
    EXPECT_TRUE(DeleteObject(bitmap));
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpTable, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadImageW, TopDownFileComesOutUpright) {
    // Row 0 of the file is the picture's top: red over blue.
    Bmp b{.width = 1, .height = -2, .rows = {{0, 0, 255}, {255, 0, 0}}};
    ScratchDir dir;
    HBITMAP bitmap = Load(dir.Put("td.bmp", Write(b)));
    ASSERT_NE(bitmap, nullptr);
    const auto px = winapi::testing::ReadGdiPixels(bitmap);
    ASSERT_EQ(px.height, 2);
    EXPECT_EQ(px.At(0, 0) & 0xFFFFFF, 0xFF0000u);  // red on top
    EXPECT_EQ(px.At(0, 1) & 0xFFFFFF, 0x0000FFu);
    DeleteObject(bitmap);
}

TEST(LoadImageW, OtherRequestsAndMissingFilesGiveNull) {
    ScratchDir dir;
    const std::u16string good = dir.Put("ok.bmp", Write(Rgb24()));
    const std::u16string missing = good + u"x";
    int module = 0;
    struct Row {
        const char* name;
        HINSTANCE instance;
        const WCHAR* path;
        UINT type;
        int cx;
        UINT flags;
    };
    // The address of a local int, not a loaded module; the row needs only a non-null instance.
    const HINSTANCE someModule = reinterpret_cast<HINSTANCE>(&module);
    const UINT both = LR_CREATEDIBSECTION | LR_LOADFROMFILE;
    const Row rows[] = {
        {"resource of a module", someModule, good.c_str(), IMAGE_BITMAP, 0, both},
        {"not from a file", nullptr, good.c_str(), IMAGE_BITMAP, 0, LR_CREATEDIBSECTION},
        {"device bitmap", nullptr, good.c_str(), IMAGE_BITMAP, 0, LR_LOADFROMFILE},
        {"icon", nullptr, good.c_str(), 1 /* IMAGE_ICON */, 0, both},
        {"resized", nullptr, good.c_str(), IMAGE_BITMAP, 4, both},
        {"missing file", nullptr, missing.c_str(), IMAGE_BITMAP, 0, both},
        {"null name", nullptr, nullptr, IMAGE_BITMAP, 0, both},
    };
    const auto before = winapi::testing::CountGdiObjects();
    for (const Row& r : rows) {
        EXPECT_EQ(LoadImageW(r.instance, r.path, r.type, r.cx, 0, r.flags), nullptr) << r.name;
    }
    // Counted once after all the rows, so no failed request may leave an object.
    EXPECT_EQ(winapi::testing::CountGdiObjects(), before);
    HANDLE ok = LoadImageW(nullptr, good.c_str(), IMAGE_BITMAP, 0, 0, both);
    // The same file loads with the usual request, so each null comes from its row's request, not
    // from the file.
    EXPECT_NE(ok, nullptr) << "the control request must load";
    DeleteObject(ok);
}

TEST(LoadImageW, AFileThatCannotBeOpenedSaysWhy) {
    ScratchDir dir;
    const std::u16string file = dir.Put("ok.bmp", Write(Rgb24()));
    const struct {
        std::u16string path;
        DWORD error;
    } rows[] = {
        {file + u"x", ERROR_FILE_NOT_FOUND},
        {file + u"/inner.bmp", ERROR_PATH_NOT_FOUND},  // a file where a folder should be
    };
    for (const auto& r : rows) {
        // Cleared per row, so each code comes from that row's load.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadImageW(nullptr, r.path.c_str(), IMAGE_BITMAP, 0, 0,
                             LR_CREATEDIBSECTION | LR_LOADFROMFILE),
                  nullptr);
        EXPECT_EQ(GetLastError(), r.error);
    }
}

// Only regular files are opened: a FIFO (which would block until something writes to it),
// a device or a folder is denied at once, with the code the platform gives a folder. Each
// load runs in a child that an alarm ends, so one that blocks fails instead of hanging.
TEST(LoadImageWDeathTest, AnythingButARegularFileIsDeniedAtOnce) {
    ScratchDir dir;
    const std::filesystem::path fifo = dir.Path() / "x.bmp";
    // A FIFO named as a BMP, with no writer: opening it to read would block.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path zero = dir.Path() / "zero.bmp";
    // A symlink named as a BMP leading to a device.
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::filesystem::path folder = dir.Path() / "folder.bmp";
    std::filesystem::create_directory(folder);
    for (const std::filesystem::path& path : {fifo, zero, folder}) {
        // EXPECT_EXIT runs the block in a child process, which must exit with 0 and print "null,
        // error" and ERROR_ACCESS_DENIED's number; the alarm kills a child whose load blocks, so
        // it fails the exit check instead of hanging.
        EXPECT_EXIT(
            {
                alarm(30);
                SetLastError(ERROR_SUCCESS);
                const HBITMAP bitmap = Load(path.u16string());
                std::fprintf(stderr, "%s, error %lu\n", bitmap == nullptr ? "null" : "loaded",
                             static_cast<unsigned long>(GetLastError()));
                std::exit(0);
            },
            testing::ExitedWithCode(0), "null, error " + std::to_string(ERROR_ACCESS_DENIED) + "\n")
            << path;
    }
}

// The source LoadImageW reads a file through, with the bytes the reader asks of it counted.
class CountedFile {
  public:
    explicit CountedFile(const std::filesystem::path& path)
        : file_(std::fopen(path.c_str(), "rb")) {
        if (file_ == nullptr) return;
        // If fopen or FileBmpSource gives nothing, source stays empty and the size assertion in
        // the test fails.
        if (const auto inner = winapi::user::FileBmpSource(file_)) {
            source.size = inner->size;
            // The lambda captures this, so a CountedFile must stay where it was built while source
            // is used; asked adds every requested length, whether or not the read succeeds.
            source.read = [this, read = inner->read](std::uint64_t offset, BYTE* out, size_t n) {
                asked += n;
                return read(offset, out, n);
            };
        }
    }
    ~CountedFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    winapi::user::BmpSource source;
    std::uint64_t asked = 0;

  private:
    // Closed in the destructor, after which source's read must not be called.
    FILE* file_;
};

// A file of a gigabyte, made by extending a few bytes without writing the rest: the reader
// asks for the headers and the pixel data they describe, not for the file.
TEST(ReadBmp, AHugeFileIsReadOnlyAsFarAsItsHeadersDescribe) {
    constexpr std::uintmax_t kHuge = std::uintmax_t{1} << 30;
    const Bytes rows = Write(Rgb24());  // 2 x 2 at 24 bits: 16 bytes of rows
    const Bytes rle = Write(Rle8({4, 1, 0, 0, 4, 2, 0, 1}));
    // mostAsked bounds the bytes requested: 18 is the file header and the header-size field, and
    // the rows cases may ask at most the 70-byte head. In the far-end case bfOffBits is kHuge -
    // 16, so the 16 row bytes lie in the zero-filled end and must be reached by offset, not by
    // reading through.
    const struct {
        const char* name;
        Bytes head;
        BmpError want;
        std::uint64_t mostAsked;
    } cases[] = {
        {"no signature", {}, BmpError::kNotBmp, 18},
        {"rows, then the tail", rows, BmpError::kNone, rows.size()},
        {"rows at the far end", Patch32(rows, kOffBits, kHuge - 16), BmpError::kNone, rows.size()},
        // A few dozen bytes can encode 4 x 2 pixels.
        {"RLE data, then the tail", rle, BmpError::kNone, 1024},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::filesystem::path path = dir.Path() / "huge.bmp";
        dir.Put("huge.bmp", c.head);
        // The file is extended to a gigabyte; the added bytes read as zeros.
        std::filesystem::resize_file(path, kHuge);
        CountedFile file(path);
        // source.size is the whole gigabyte, so only the headers can keep the reader from asking
        // for more.
        ASSERT_EQ(file.source.size, kHuge) << c.name;
        winapi::user::BmpPicture picture;
        EXPECT_EQ(winapi::user::ReadBmp(file.source, &picture), c.want) << c.name;
        EXPECT_LE(file.asked, c.mostAsked) << c.name;

        SetLastError(ERROR_SUCCESS);
        const HBITMAP bitmap = Load(path.u16string());
        // LoadImageW must succeed exactly when ReadBmp does, and leave no error code either way.
        EXPECT_EQ(bitmap != nullptr, c.want == BmpError::kNone) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << c.name;
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
}

// A read that fails is told from content: each part of the file is read through a source
// that fails from a given byte on.
TEST(ReadBmp, AFailedReadIsNotBadContent) {
    const Bytes rows = Write(Rgb24());
    const Bytes rle = Write(Rle8({4, 1, 0, 0, 4, 2, 0, 1}));
    const Bytes palette = Write(Pal8());
    // failFrom 20 lets the 14-byte file header and the header-size field at bytes 14 to 17 be
    // read, but not the rest of the info header; 54 is just past a 40-byte header, where masks,
    // table or rows begin; for RLE only the final {0, 1} is unreadable.
    const struct {
        const char* name;
        const Bytes& file;
        std::uint64_t failFrom;
    } cases[] = {
        {"file header", rows, 0},
        {"info header", rows, 20},
        {"masks", Write(Fields(32, {0xFF0000, 0xFF00, 0xFF})), 14 + 40},
        {"colour table", palette, 14 + 40},
        {"rows", rows, 14 + 40},
        {"RLE data", rle, rle.size() - 2},
    };
    for (const auto& c : cases) {
        winapi::user::BmpSource source;
        source.size = c.file.size();
        // A read reaching past failFrom fails while source.size still reports the full length, so
        // the reader cannot take the failure for a short file.
        source.read = [&](std::uint64_t offset, BYTE* out, size_t n) {
            if (offset + n > c.failFrom) return false;
            std::copy_n(c.file.begin() + static_cast<std::ptrdiff_t>(offset), n, out);
            return true;
        };
        winapi::user::BmpPicture picture;
        EXPECT_EQ(winapi::user::ReadBmp(source, &picture), BmpError::kReadError) << c.name;
    }
}

TEST(LoadImageW, NonAsciiFileName) {
    ScratchDir dir;
    // The UTF-8 name must reach the file system unchanged after passing through UTF-16.
    HBITMAP bitmap = Load(dir.Put("\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x98\x80.bmp", Write(Pal8())));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 8);
    DeleteObject(bitmap);
}

// Committed fixture files (they also seed the fuzzer): each must be the writer's output
// for its description and load as expected. ORVIK_WRITE_BMP_FIXTURES=1 rewrites them.
struct Fixture {
    // bits and colors are what the loaded section must report, colors as biClrUsed.
    const char* file;
    Bmp bmp;
    WORD bits;
    UINT colors;
};

std::filesystem::path FixtureDir() {
    // Found from this source file's path as compiled, so the source tree must be where __FILE__
    // names it.
    return std::filesystem::path(__FILE__).parent_path() / "../../data/bmp";
}

Bytes ReadFile(const std::filesystem::path& p) {
    // A missing file reads as no bytes, which then fails the comparison.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = [] {
        Rows stripes;
        for (int y = 0; y < 6; ++y) {
            Bytes row;
            // Blue 40x, green 40y, red 200: every pixel of the 5 x 6 picture differs.
            for (int x = 0; x < 5; ++x) row.insert(row.end(), {BYTE(40 * x), BYTE(40 * y), 200});
            stripes.push_back(row);
        }
        Rows bgra;
        for (int y = 0; y < 4; ++y) {
            Bytes row;
            for (int x = 0; x < 4; ++x)
                row.insert(row.end(), {BYTE(60 * x), 0, BYTE(60 * y), BYTE(85 * x)});
            bgra.push_back(row);
        }
        // colors is the section's table length, not the file's: the RLE files carry 4 colours but
        // load with 256 and 16.
        return std::vector<Fixture>{
            {"rgb24-5x6.bmp", {.width = 5, .height = 6, .rows = stripes}, 24, 0},
            {"bgra32-top-down-4x4.bmp",
             {.width = 4, .height = -4, .bits = 32, .rows = bgra},
             32,
             0},
            {"pal1-12x3.bmp",
             {.width = 12,
              .height = 3,
              .bits = 1,
              .table = kBlackWhite,
              .rows = {{0xF0, 0x30}, {0x0F, 0xC0}, {0xAA, 0x50}}},
             1,
             2},
            {"pal4-core-5x2.bmp",
             {.headerSize = 12,
              .width = 5,
              .height = 2,
              .bits = 4,
              .table = Grey(16),
              .rows = {{0x01, 0x23, 0x40}, {0xFE, 0xDC, 0xB0}}},
             4,
             16},
            {"rle8-6x3.bmp", Rle8({3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1}, 6, 3), 8,
             256},
            {"rle4-8x2.bmp",
             Rle4({5, 0x12, 0, 3, 0x30, 0x20, 0, 0, 0, 2, 3, 0, 2, 0x33, 0, 1}, 8, 2), 4, 16},
            {"bitfields16-565-v4.bmp", Fields(16, {0xF800, 0x07E0, 0x001F}, 108), 16, 0},
        };
    }();
    return fixtures;
}

TEST(LoadImageW, CommittedFixturesLoad) {
    for (const Fixture& f : Fixtures()) {
        const std::filesystem::path path = FixtureDir() / f.file;
        const Bytes want = Write(f.bmp);
        // With the variable set, each file is rewritten before it is compared, so that run checks
        // only loading.
        if (std::getenv("ORVIK_WRITE_BMP_FIXTURES") != nullptr) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(want.data()),
                       static_cast<std::streamsize>(want.size()));
        }
        // The committed bytes must equal Write's output exactly, so a change to Write shows up
        // here until the files are rewritten.
        EXPECT_EQ(ReadFile(path), want) << f.file << " differs from its description";
        HBITMAP bitmap = Load(path.u16string());
        ASSERT_NE(bitmap, nullptr) << f.file;
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds)) << f.file;
        EXPECT_EQ(ds.dsBm.bmBitsPixel, f.bits) << f.file;
        EXPECT_EQ(ds.dsBm.bmWidth, f.bmp.width) << f.file;
        // The top-down fixture's height of -4 must give 4 rows.
        EXPECT_EQ(ds.dsBm.bmHeight, std::abs(f.bmp.height)) << f.file;
        EXPECT_EQ(ds.dsBmih.biClrUsed, f.colors) << f.file;
        DeleteObject(bitmap);
    }
}

}  // namespace
