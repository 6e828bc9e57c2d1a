/*
 * Tests a PNG decoder that pulls bytes through a read callback. Each input must either decode to
 * the expected size, bytes per pixel and filtered-row bytes, or give null while LastPngError names
 * one specific reason. Files are assembled in memory with the test utility's builders and fed
 * through MemoryRead, whose MemoryInput also records how far and how often the decoder read.
 * Inputs too large to hold are given as repeated pieces instead. Further tests cover the
 * per-thread error, the reason texts, every filter type, the Paeth predictor on all inputs, the
 * stdio callback, and agreement with libpng on image files on disk.
 */
#include "png/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "png_test_util.h"

namespace {

using namespace pngtest;
using ImagePtr = std::unique_ptr<PngImage, FreeImage>;

// Expected decode result. A 3 x 2 RGB image has rows of 1 + 3*3 = 10 bytes, so rows holds 20
// bytes.
struct Decoded {
    uint32_t width;
    uint32_t height;
    uint8_t bytesPerPixel;
    Bytes rows;  // filter bytes included
};

// Checks image against expected, or that it is null when expected is empty.
void ExpectImage(const PngImage* image, const std::optional<Decoded>& expected) {
    if (!expected) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    // ASSERT ends the check on a null image, so the field reads below never dereference it.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, expected->width);
    EXPECT_EQ(image->height, expected->height);
    EXPECT_EQ(image->bytesPerPixel, expected->bytesPerPixel);
    // Only the first expected->rows.size() bytes are compared, so an expectation with no rows,
    // such as a zero-height image, reads nothing from the row block.
    const unsigned char* rows = PngImageRows(image);
    EXPECT_EQ(Bytes(rows, rows + expected->rows.size()), expected->rows);
}

// Checks that the last decode on this thread left expected as its reason.
void ExpectError(PngError expected) {
    const PngError got = LastPngError();
    // Both reasons are printed as text, so a mismatch reads as words rather than enum numbers.
    EXPECT_EQ(got, expected) << "got \"" << PngErrorText(got) << "\", want \""
                             << PngErrorText(expected) << "\"";
}

// input is taken by reference so callers can inspect its position and read counters after the
// decode; the image is freed through FreeImage when the pointer goes.
ImagePtr Decode(MemoryInput& input) {
    return ImagePtr(DecodePng(MemoryRead, &input));
}

ImagePtr Decode(const Bytes& file) {
    MemoryInput input(file);
    return Decode(input);
}

// A 3 x 2 RGB file the reader takes.
Bytes GoodFile() {
    // Filter bytes {0, 0} leave both rows unfiltered. Failing rule cases decode this first so that
    // the error starts at kPngOk.
    return PngFile(Header{}, {IdatChunk(FilterRows(Pixels(3, 2, 3), 3, 3, {0, 0})), IendChunk()});
}

// add and refuse keep the two fields consistent: kPngOk always comes with a result, and every
// other reason comes with none.
struct Case {
    std::string name;
    Bytes file;
    std::optional<Decoded> expected;  // empty: the decode fails
    PngError error;                   // the reason it leaves
};

// gtest prints parameters through PrintTo, so a failure shows the case name instead of dumping the
// file bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Drops the last n bytes, so a file ends partway through its trailing chunks; n must not exceed
// the size.
Bytes Cut(Bytes file, size_t n) {
    file.resize(file.size() - n);
    return file;
}

// Requires from <= to <= b.size(); nothing is checked.
Bytes Slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}

std::vector<Case> RuleCases() {
    const Header rgb;  // 3 x 2, colour type 2
    // Sub on the top row and Up on the second, so the default good file unfilters against a
    // previous row.
    const std::vector<unsigned char> filters = {1, 2};
    const Bytes px3 = Pixels(3, 2, 3), px4 = Pixels(3, 2, 4);
    // raw3 is two 10-byte rows, 20 bytes in all; the split offsets 7 and 10 below fall mid-row and
    // on the row boundary.
    const Bytes raw3 = FilterRows(px3, 3, 3, filters), raw4 = FilterRows(px4, 3, 4, filters);
    const Decoded rgbOk{3, 2, 3, RowsWithFilters(px3, 3, 3, filters)};
    const Decoded rgbaOk{3, 2, 4, RowsWithFilters(px4, 3, 4, filters)};
    const Bytes idat = IdatChunk(raw3), iend = IendChunk();
    const Bytes good = PngFile(rgb, {idat, iend});

    // Builders for the cases that vary one part of the good file.
    auto withHeader = [&](Header h, const Bytes& raw) {
        return PngFile(h, {IdatChunk(raw), iend});
    };
    auto withZlib = [&](Zlib z) { return PngFile(rgb, {IdatChunk(raw3, z), iend}); };
    auto withRows = [&](const Bytes& raw) { return PngFile(rgb, {IdatChunk(raw), iend}); };
    auto withFilters = [&](std::vector<unsigned char> f) {
        return withRows(FilterRows(px3, 3, 3, f));
    };
    // Builds a header with explicit width, height and colour type and the other fields left at
    // their defaults, paired with a hand-written inflated row stream.
    auto sized = [&](uint32_t width, uint32_t height, uint8_t colourType, const Bytes& raw) {
        return withHeader({.width = width, .height = height, .colourType = colourType}, raw);
    };
    std::vector<Case> cases;
    // add records a decode that must succeed and leave kPngOk; refuse records one that must return
    // null and leave the given reason.
    auto add = [&](std::string name, Bytes file, Decoded expected) {
        cases.push_back({std::move(name), std::move(file), std::move(expected), kPngOk});
    };
    auto refuse = [&](std::string name, Bytes file, PngError error) {
        cases.push_back({std::move(name), std::move(file), std::nullopt, error});
    };

    add("Rgb", good, rgbOk);
    add("Rgba", withHeader(Header{.colourType = 6}, raw4), rgbaOk);
    // Types 10 and 14 differ from 2 and 6 only in the value-8 bit and decode the same way, while
    // 11 (3 plus 8) in the loop below is a bad header.
    add("ColourType10AsRgb", withHeader(Header{.colourType = 10}, raw3), rgbOk);
    add("ColourType14AsRgba", withHeader(Header{.colourType = 14}, raw4), rgbaOk);
    // Kinds of PNG the reader does not take.
    refuse("ColourType0Grey", withHeader(Header{.colourType = 0}, raw3), kPngGrey);
    refuse("ColourType3Palette", withHeader(Header{.colourType = 3}, raw3), kPngPalette);
    refuse("ColourType4GreyAlpha", withHeader(Header{.colourType = 4}, raw4), kPngGreyAlpha);
    // Depths the colour type cannot have make a header no PNG has.
    refuse("Palette16Bit", withHeader({.bitDepth = 16, .colourType = 3}, raw3), kPngBadHeader);
    // Palette16Bit shows that a depth the colour type cannot have is reported as a bad header,
    // ahead of the 16-bit reason.
    refuse("Rgb4Bit", withHeader({.bitDepth = 4}, raw3), kPngBadHeader);
    refuse("GreyAlpha2Bit", withHeader({.bitDepth = 2, .colourType = 4}, raw4), kPngBadHeader);
    for (uint8_t colourType : {1, 5, 7, 8, 11}) {
        refuse("ColourType" + std::to_string(colourType),
               withHeader(Header{.colourType = colourType}, raw3), kPngBadHeader);
    }
    // The depth is named before the colour type.
    refuse("BitDepth16", withHeader({.bitDepth = 16}, raw3), kPng16Bit);
    refuse("BitDepth16Rgba", withHeader({.bitDepth = 16, .colourType = 6}, raw4), kPng16Bit);
    refuse("Grey16Bit", withHeader({.bitDepth = 16, .colourType = 0}, raw3), kPng16Bit);
    // Depths that grey and palette can legally have report kPngLowBitDepth rather than the
    // colour-type reason.
    for (uint8_t depth : {1, 2, 4}) {
        refuse("Grey" + std::to_string(depth) + "Bit",
               withHeader({.bitDepth = depth, .colourType = 0}, raw3), kPngLowBitDepth);
        refuse("Palette" + std::to_string(depth) + "Bit",
               withHeader({.bitDepth = depth, .colourType = 3}, raw3), kPngLowBitDepth);
    }
    // 0, 3 and 32 are depths that no colour type allows.
    for (uint8_t depth : {0, 3, 32}) {
        refuse("BitDepth" + std::to_string(depth), withHeader({.bitDepth = depth}, raw3),
               kPngBadHeader);
    }
    refuse("Interlaced", withHeader({.interlace = 1}, raw3), kPngInterlaced);
    // When several problems occur together, 16-bit is named before interlacing, and a bad filter
    // method (151) is named before interlacing too.
    refuse("Interlaced16Bit", withHeader({.bitDepth = 16, .interlace = 1}, raw3), kPng16Bit);
    refuse("InterlaceMethod2", withHeader({.interlace = 2}, raw3), kPngBadHeader);
    refuse("CompressionMethod1", withHeader({.compression = 1}, raw3), kPngBadHeader);
    refuse("FilterMethod1", withHeader({.filter = 1}, raw3), kPngBadHeader);
    refuse("FilterMethod1Interlaced", withHeader({.filter = 1, .interlace = 1}, raw3),
           kPngBadHeader);
    // IHDR's data length must be 13; a length of 14 is refused even though every field is good.
    refuse("IhdrLength14", withHeader({.length = 14}, raw3), kPngBadHeader);
    // Chunk types are compared by exact case, so a lower-case first letter in first place is not
    // taken as IHDR.
    refuse("FirstChunkNotIhdr", withHeader({.type = "iHDR"}, raw3), kPngBadHeader);

    Bytes badSignature = good;
    badSignature[7] = 0x0B;
    refuse("WrongSignature", badSignature, kPngNotPng);
    refuse("EmptyFile", {}, kPngNotPng);
    refuse("ShorterThanSignature", Slice(good, 0, 7), kPngNotPng);
    refuse("ForeignFile", Join({{'B', 'M'}, Bytes(60, 0)}), kPngNotPng);
    // A file that passes the signature but ends before the 33 bytes of signature and IHDR (8 + 4
    // length + 4 type + 13 data + 4 CRC) is a bad header, not a non-PNG.
    refuse("SignatureOnly", Slice(good, 0, 8), kPngBadHeader);
    refuse("ShorterThan33Bytes", Slice(good, 0, 32), kPngBadHeader);

    // Neither chunk CRCs nor the zlib Adler-32 are checked, so a file with all of them wrong still
    // decodes.
    add("WrongCrcsAndAdlerAccepted",
        PngFile({.badCrc = true}, {Chunk("tEXt", {'a', 0, 'b'}, true),
                                   Chunk("IDAT", ZlibStream(raw3, {.badAdler = true}), true),
                                   Chunk("IEND", {}, true)}),
        rgbOk);
    // A PLTE, ancillary and unknown chunks, and even a second IHDR claiming greyscale are all
    // passed over; only the first IHDR sets the format.
    add("OtherChunksSkipped",
        PngFile(rgb, {Chunk("PLTE", {1, 2, 3}), Chunk("tEXt", {'k', 0, 'v'}), Chunk("zzZz", {}),
                      IhdrChunk(Header{.colourType = 0}), idat,
                      Chunk("tIME", {1, 2, 3, 4, 5, 6, 7}), iend}),
        rgbOk);
    // IEND's length field is not required to be zero.
    add("IendLengthIgnored", PngFile(rgb, {idat, Chunk("IEND", {1, 2, 3})}), rgbOk);

    // Each IdatChunk here holds its own complete zlib stream. Their inflated bytes join into one
    // row sequence, whether the boundary falls mid-row at 7 or on a row end at 10.
    add("TwoStreamsSplitMidRow",
        PngFile(rgb, {IdatChunk(Slice(raw3, 0, 7)), IdatChunk(Slice(raw3, 7, raw3.size())), iend}),
        rgbOk);
    add("TwoStreamsSplitAtRow",
        PngFile(rgb,
                {IdatChunk(Slice(raw3, 0, 10)), IdatChunk(Slice(raw3, 10, raw3.size())), iend}),
        rgbOk);
    // One zlib stream cut in two: inside the deflate data, inside the Adler-32,
    // and right after the zlib header, which leaves an IDAT too short for a stream.
    const Bytes stream = ZlibStream(raw3);
    const size_t half = stream.size() / 2;
    // An IDAT holding the first at bytes of the one stream.
    auto cutAt = [&](size_t at) { return Bytes{Chunk("IDAT", Slice(stream, 0, at))}; };
    const Bytes rest = Chunk("IDAT", Slice(stream, half, stream.size()));
    const struct {
        const char* name;
        size_t at;
    } cuts[] = {{"InDeflateData", half}, {"InAdler", stream.size() - 2}, {"AfterZlibHeader", 2}};
    for (const auto& cut : cuts) {
        refuse(std::string("OneStreamOverTwoIdatsCut") + cut.name,
               PngFile(rgb,
                       {cutAt(cut.at), Chunk("IDAT", Slice(stream, cut.at, stream.size())), iend}),
               kPngSplitStream);
    }
    // An empty IDAT in front of a complete one also counts as a split stream.
    refuse("EmptyIdatBeforeStream", PngFile(rgb, {Chunk("IDAT", {}), idat, iend}), kPngSplitStream);
    // A stream cut short with no IDAT after it is damaged.
    refuse("StreamCutThenIend", PngFile(rgb, {cutAt(half), iend}), kPngBadData);
    refuse("StreamCutThenOtherChunk", PngFile(rgb, {cutAt(half), Chunk("tEXt", {}), rest, iend}),
           kPngBadData);
    refuse("StreamCutAtFileEnd", PngFile(rgb, {cutAt(half)}), kPngBadData);

    // None of these trailer lengths after the deflate data is accepted.
    for (int trailer : {0, 3, 5}) {
        refuse("Trailer" + std::to_string(trailer) + "Bytes", withZlib({.trailerBytes = trailer}),
               kPngBadData);
    }
    // A stream that ended cannot go on in the next IDAT.
    refuse("Trailer5BytesThenIdat",
           PngFile(rgb, {IdatChunk(raw3, {.trailerBytes = 5}), idat, iend}), kPngBadData);
    struct ZlibHeader {
        const char* name;
        unsigned char cmf, flg;
        bool ok;
    };
    // ok marks which headers are taken: the first four decode, including two whose check bits are
    // wrong, and the last three are refused with kPngBadData.
    for (const ZlibHeader& zh :
         {ZlibHeader{"Zlib789C", 0x78, 0x9C, true}, ZlibHeader{"Zlib7801", 0x78, 0x01, true},
          ZlibHeader{"Zlib0800SmallWindowBadFcheck", 0x08, 0x00, true},
          ZlibHeader{"Zlib7800BadFcheck", 0x78, 0x00, true},
          ZlibHeader{"Zlib889CWindow8", 0x88, 0x9C, false},
          ZlibHeader{"Zlib779CMethod7", 0x77, 0x9C, false},
          ZlibHeader{"Zlib78BBPresetDictionary", 0x78, 0xBB, false}}) {
        const Bytes file = withZlib({.cmf = zh.cmf, .flg = zh.flg});
        if (zh.ok) {
            add(zh.name, file, rgbOk);
        } else {
            refuse(zh.name, file, kPngBadData);
        }
    }

    // Height 0 with the default width of 3. An empty inflated stream is then the whole image,
    // giving a 3 x 0 result with no row bytes.
    const Header empty{.height = 0};
    const Bytes emptyStream = ZlibStream({});
    add("EmptyImageEmptyStream", PngFile(empty, {Chunk("IDAT", emptyStream), iend}),
        Decoded{3, 0, 3, {}});
    // IDATs too short to hold a zlib header, deflate data and the Adler-32.
    refuse("IdatLength0", PngFile(empty, {Chunk("IDAT", {}), iend}), kPngBadData);
    refuse("IdatLength5", PngFile(empty, {Chunk("IDAT", Slice(emptyStream, 0, 5)), iend}),
           kPngBadData);
    // Its CRC bytes look like deflate data that runs on past the chunk buffer.
    refuse("IdatLength1",
           PngFile(empty, {{0, 0, 0, 1, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0}, iend}),
           kPngBadData);
    // Block type 3 (an inflate error) ends where a good stream would; an IDAT
    // after it does not make it a split stream.
    const Bytes badBlock = Chunk("IDAT", {0x78, 0x9C, 0x07, 0, 0, 0, 1});
    refuse("InflateErrorInEmptyImage", PngFile(empty, {badBlock, iend}), kPngBadData);
    refuse("InflateErrorThenIdat", PngFile(empty, {badBlock, Chunk("IDAT", emptyStream), iend}),
           kPngBadData);

    // Up on the top row is accepted. Average or Paeth there, and any filter type above 4 on any
    // row, give kPngBadFilter.
    add("TopRowUpUnchanged", withFilters({2, 1}),
        Decoded{3, 2, 3, RowsWithFilters(px3, 3, 3, {2, 1})});
    refuse("TopRowAverage", withFilters({3, 0}), kPngBadFilter);
    refuse("TopRowPaeth", withFilters({4, 0}), kPngBadFilter);
    refuse("Filter5SecondRow", withFilters({0, 5}), kPngBadFilter);
    refuse("Filter255TopRow", withFilters({255, 0}), kPngBadFilter);
    // With width 0 each row is its filter byte alone. Rows filtered 0, 1 and 2 decode, but top-row
    // Average or Paeth and filter 5 are still refused.
    add("Width0", sized(0, 3, 2, {0, 1, 2}), Decoded{0, 3, 3, {0, 1, 2}});
    refuse("Width0TopRowAverage", sized(0, 2, 2, {3, 0}), kPngBadFilter);
    refuse("Width0TopRowPaeth", sized(0, 2, 6, {4, 0}), kPngBadFilter);
    refuse("Width0Filter5", sized(0, 2, 2, {0, 5}), kPngBadFilter);

    // Without IEND the decode fails, even though the pixel data is complete.
    refuse("MissingIend", PngFile(rgb, {idat}), kPngBadChunk);
    // IEND is 12 bytes: length, type and CRC. Cutting 2 or 4 bytes ends inside or before its CRC
    // and still decodes; cutting 6 leaves half the type and fails.
    add("EndsInsideIendCrc", Cut(good, 2), rgbOk);
    add("EndsBeforeIendCrc", Cut(good, 4), rgbOk);
    refuse("EndsInsideIendType", Cut(good, 6), kPngBadChunk);
    // 12 + 5 removes IEND, the IDAT's 4-byte CRC and one byte of its data.
    refuse("EndsInsideIdat", Cut(good, 12 + 5), kPngBadChunk);
    refuse("NoIdat", PngFile(rgb, {iend}), kPngBadChunk);
    refuse("IdatAfterIend", PngFile(rgb, {iend, idat}), kPngBadChunk);

    // raw3 is 20 bytes. Streams inflating to 10 bytes (one row), 19 or 21 are damaged data, and so
    // is a further stream adding one byte after the last row.
    refuse("InflatesShortOfLastRow", withRows(Slice(raw3, 0, 10)), kPngBadData);
    refuse("InflatesOneByteShort", withRows(Slice(raw3, 0, raw3.size() - 1)), kPngBadData);
    refuse("InflatesPastLastRow", withRows(Join({raw3, {0}})), kPngBadData);
    refuse("SecondIdatPastLastRow", PngFile(rgb, {idat, IdatChunk({0}), iend}), kPngBadData);

    // Each would decode if its sizes wrapped: the stream fills the wrapped total
    // (or, where unfiltering then runs past the block, ASan reports it).
    refuse("RowLengthOverflowsRgb", sized(0x55555555, 1, 2, {}), kPngTooLarge);
    refuse("RowLengthOverflowsRgba", sized(0x40000000, 1, 6, {}), kPngTooLarge);
    refuse("RowLengthOverflowsNoRows", sized(0x55555555, 0, 2, {}), kPngTooLarge);
    // (0x5555 * 3 + 1) = 0x10000 bytes per row, and times 0x10000 rows that is exactly 2^32.
    refuse("TotalExactly2To32", sized(0x5555, 0x10000, 2, {}), kPngTooLarge);
    // Width 1 gives 4-byte rows, and 0x40000001 * 4 = 2^32 + 4, which wraps to 4: exactly the one
    // row {0, 1, 2, 3} supplied.
    refuse("TotalWrapsToOneRow", sized(1, 0x40000001, 2, {0, 1, 2, 3}), kPngTooLarge);
    return cases;
}

class RuleTest : public testing::TestWithParam<Case> {};

// Each case first leaves a reason other than its own, so that one its decode
// failed to set cannot pass.
TEST_P(RuleTest, DecodesOrRefusesWithItsReason) {
    // A kPngOk case first decodes an empty file, leaving kPngNotPng; a failing case first decodes
    // GoodFile, leaving kPngOk.
    Decode(GetParam().error == kPngOk ? Bytes{} : GoodFile());
    ASSERT_NE(LastPngError(), GetParam().error);
    const ImagePtr image = Decode(GetParam().file);
    ExpectImage(image.get(), GetParam().expected);
    ExpectError(GetParam().error);
}

// Test names come from Case::name, so every name must be unique and usable as a gtest name; the
// loops add numbers to keep them distinct.
INSTANTIATE_TEST_SUITE_P(DecodePng, RuleTest, testing::ValuesIn(RuleCases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Inputs too large to hold in memory, made of repeated pieces.
struct BigCase {
    const char* name;
    // build runs inside the test, so each large input is made only for its own case.
    MemoryInput (*build)();
    std::optional<Decoded> expected;
    PngError error;
};

// A 1 x 1 image whose single IDAT has exactly idatLength bytes: its deflate
// data is empty stored blocks, then a final stored block with the one row.
MemoryInput PaddedIdat(uint8_t colourType, uint32_t idatLength) {
    const Header h{.width = 1, .height = 1, .colourType = colourType};
    // Filter byte 0, then 3 or 4 samples for RGB or RGBA.
    const Bytes row = colourType == 6 ? Bytes{0, 10, 20, 30, 40} : Bytes{0, 10, 20, 30};
    const Bytes emptyBlock = {0x00, 0x00, 0x00, 0xFF, 0xFF};
    // Whatever idatLength leaves after these bytes must be whole 5-byte empty blocks. For type 2,
    // 0x1400000 - 15 = 20971505, and for type 6, 0x1400001 - 16 gives the same; either way that is
    // 4194301 blocks.
    const uint64_t fixedBytes = 2 + 5 + row.size() + 4;  // zlib header, last block, Adler-32
    // Refuses lengths that cannot be filled exactly, which would leave the IDAT length field
    // disagreeing with its contents.
    if ((idatLength - fixedBytes) % emptyBlock.size() != 0) throw std::logic_error("bad padding");
    Bytes head = Join({Signature(), IhdrChunk(h)});
    // The IDAT length is written by hand because the chunk is never assembled as one buffer. head
    // then ends with the type and the two zlib header bytes.
    PutBe32(head, idatLength);
    head.insert(head.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    const unsigned char n = static_cast<unsigned char>(row.size());
    // The final stored block's length and its ones' complement frame the row bytes.
    Bytes tail = Join({{0x01, n, 0x00, static_cast<unsigned char>(~n), 0xFF}, row});
    tail.insert(tail.end(), 8, 0xAB);  // Adler-32 and CRC, neither examined
    tail = Join({tail, IendChunk()});
    MemoryInput in;
    // The padding is given as one empty block and a repeat count.
    in.pieces = {{head, 1}, {emptyBlock, (idatLength - fixedBytes) / emptyBlock.size()}, {tail, 1}};
    return in;
}

// A good 3 x 2 file with a chunk of the given length skipped before IEND.
MemoryInput LongSkippedChunk(uint32_t length) {
    // A good file with no IEND yet. The long chunk's length and type are appended to it.
    Bytes head = PngFile(Header{}, {IdatChunk(FilterRows(Pixels(3, 2, 3), 3, 3, {0, 0}))});
    PutBe32(head, length);
    head.insert(head.end(), {'t', 'E', 'X', 't'});
    MemoryInput in;
    // length data bytes plus the 4 CRC bytes, all zero, counted in 64 bits before the 4 is added.
    in.pieces = {{head, 1}, {{0}, uint64_t{length} + 4}, {IendChunk(), 1}};
    return in;
}

TEST(DecodePng, LengthLimits) {
    const Decoded rgb{3, 2, 3, RowsWithFilters(Pixels(3, 2, 3), 3, 3, {0, 0})};
    // One IDAT at the largest accepted length and one a byte longer, refused as too large; then a
    // skipped chunk of 0x7FFFFFFB bytes and one of 0x7FFFFFFC, refused as a bad chunk.
    const BigCase cases[] = {
        {"IdatOfMaxLength", [] { return PaddedIdat(2, 0x1400000); },
         Decoded{1, 1, 3, {0, 10, 20, 30}}, kPngOk},
        {"IdatOneOverMax", [] { return PaddedIdat(6, 0x1400001); }, std::nullopt,
         kPngChunkTooLarge},
        {"ChunkOfMaxLengthSkipped", [] { return LongSkippedChunk(0x7FFFFFFB); }, rgb, kPngOk},
        {"ChunkOneOverMax", [] { return LongSkippedChunk(0x7FFFFFFC); }, std::nullopt,
         kPngBadChunk},
    };
    for (const BigCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryInput input = c.build();
        const ImagePtr image = Decode(input);
        ExpectImage(image.get(), c.expected);
        ExpectError(c.error);
    }
}

TEST(DecodePng, ReadsNothingAfterIendAndStopsAtAFailedReadOrSkip) {
    // Two equal rows in two equal IDATs: a failed read of the second leaves
    // the first one's stream in the chunk buffer.
    const Bytes row = FilterRows(Pixels(3, 1, 3), 3, 3, {0});
    const Bytes idat = IdatChunk(row);
    const Bytes file = PngFile(Header{}, {Chunk("tEXt", Bytes(100, 'x')), idat, idat, IendChunk()});
    // Signature and IHDR take 33 bytes and the tEXt chunk 8 + 100 + 4, so the first IDAT starts at
    // offset 145.
    const size_t firstIdat = 33 + 8 + 100 + 4;
    const size_t secondIdat = firstIdat + idat.size();
    // Each limit makes reads fail from that offset: 7 is inside the signature, 32 inside IHDR, 33
    // + 8 + 50 half way through the tEXt data, and 8 + 3 past an IDAT's start falls inside its
    // data.
    struct {
        const char* name;
        uint64_t limit;
        PngError error;
    } cases[] = {
        {"LimitAtIendEnd", file.size(), kPngOk},
        {"SignatureReadFails", 7, kPngNotPng},
        {"IhdrReadFails", 32, kPngBadHeader},
        {"SkipFails", 33 + 8 + 50, kPngBadChunk},
        {"FirstIdatReadFails", firstIdat + 8 + 3, kPngBadChunk},
        {"SecondIdatReadFails", secondIdat + 8 + 3, kPngBadChunk},
        {"IendCrcSkipFails", file.size() - 1, kPngBadChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 bytes follow IEND, so any read past the file would push furthest above file.size().
        MemoryInput input(Join({file, Bytes(64, 0xCC)}));
        input.limit = c.limit;
        const ImagePtr image = Decode(input);
        EXPECT_EQ(image != nullptr, c.error == kPngOk);
        ExpectError(c.error);
        // Reads stay within the file, and no call follows a failed one.
        EXPECT_LE(input.furthest, file.size());
        EXPECT_EQ(input.callsAfterFailure, 0);
    }
}

// A split stream is told by reading the next chunk header: that one read
// stays inside the file and ends the decode.
TEST(DecodePng, SplitStreamReadsOnlyTheNextChunkHeader) {
    const Bytes stream = ZlibStream(FilterRows(Pixels(3, 2, 3), 3, 3, {0, 0}));
    const Bytes first = Chunk("IDAT", Slice(stream, 0, 9));
    const Bytes file =
        PngFile(Header{}, {first, Chunk("IDAT", Slice(stream, 9, stream.size())), IendChunk()});
    MemoryInput input(file);
    EXPECT_EQ(Decode(input), nullptr);
    ExpectError(kPngSplitStream);
    // 33 bytes of signature and IHDR, the whole first IDAT, then only the 8 bytes of the next
    // chunk's length and type.
    EXPECT_EQ(input.position, 33 + first.size() + 8);
}

TEST(LastPngError, IsKeptPerThread) {
    const Bytes good = GoodFile();
    ASSERT_NE(Decode(good), nullptr);
    // The start values are the opposite of the expected ones, so a thread read that never happened
    // cannot pass.
    PngError atStart = kPngBadData, afterFailure = kPngOk;
    std::thread([&] {
        atStart = LastPngError();
        Decode(Bytes{});
        afterFailure = LastPngError();
    }).join();
    EXPECT_EQ(atStart, kPngOk) << "a thread that decoded nothing has no reason";
    EXPECT_EQ(afterFailure, kPngNotPng);
    // The other thread's failure left this thread's kPngOk in place; the lines below check the
    // reverse.
    ExpectError(kPngOk);

    ASSERT_EQ(Decode(Bytes{}), nullptr);
    std::thread([&] { EXPECT_NE(Decode(good), nullptr); }).join();
    ExpectError(kPngNotPng);
}

TEST(PngErrorText, EveryReasonHasItsOwnTextAndOnlyKindsAreConvertible) {
    const struct {
        PngError error;
        bool convertible;
    } reasons[] = {
        {kPngOk, false},           {kPngNotPng, false},    {kPngPalette, true},
        {kPngGrey, true},          {kPngGreyAlpha, true},  {kPng16Bit, true},
        {kPngLowBitDepth, true},   {kPngInterlaced, true}, {kPngSplitStream, true},
        {kPngChunkTooLarge, true}, {kPngTooLarge, false},  {kPngBadHeader, false},
        {kPngBadChunk, false},     {kPngBadData, false},   {kPngBadFilter, false},
        {kPngOutOfMemory, false},
    };
    std::set<std::string> texts;
    for (size_t i = 0; i < std::size(reasons); ++i) {
        const PngError error = reasons[i].error;
        // Reasons must run consecutively from 0 to kPngOutOfMemory, so this table covers every
        // value and index i names reason i.
        ASSERT_EQ(error, static_cast<PngError>(i)) << "the list skips a reason";
        const char* text = PngErrorText(error);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text[0], '\0') << error;
        texts.insert(text);
        EXPECT_EQ(IsConvertiblePngError(error), reasons[i].convertible) << text;
    }
    // Texts are compared by content, so two separate literals with equal wording still count as
    // one.
    EXPECT_EQ(texts.size(), std::size(reasons)) << "two reasons share a text";
    // A value one past the last reason still gets text and is not convertible.
    const PngError outside = static_cast<PngError>(kPngOutOfMemory + 1);
    ASSERT_NE(PngErrorText(outside), nullptr);
    EXPECT_FALSE(IsConvertiblePngError(outside));
}

// Every filter on rows of several widths, bpp 3 and 4, against rows filtered
// from known pixels by the straightforward encoder in the test helper.
TEST(DecodePng, UnfiltersEveryFilterType) {
    // Sets using Average (3) or Paeth (4) start with Sub or None, since those two are refused on
    // the top row; the last set uses all five types.
    const std::vector<std::vector<unsigned char>> filterSets = {
        {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2},
        {1, 3, 3, 3, 3, 3}, {0, 4, 4, 4, 4, 4}, {1, 0, 1, 2, 3, 4},
    };
    for (uint8_t colourType : {2, 6}) {
        const uint32_t bpp = colourType == 6 ? 4 : 3;
        // At width 1 no pixel has a left neighbour, so the left-based predictors see only zeros;
        // 67 gives long rows.
        for (uint32_t width : {1u, 2u, 7u, 67u}) {
            for (const auto& filters : filterSets) {
                SCOPED_TRACE(testing::Message() << "bpp " << bpp << " width " << width
                                                << " filters " << int{filters[1]});
                const uint32_t height = static_cast<uint32_t>(filters.size());
                const Bytes px = Pixels(width, height, bpp, width * 7 + filters[1]);
                const Header h{.width = width, .height = height, .colourType = colourType};
                const ImagePtr image = Decode(
                    PngFile(h, {IdatChunk(FilterRows(px, width, bpp, filters)), IendChunk()}));
                ExpectImage(image.get(), Decoded{width, height, static_cast<uint8_t>(bpp),
                                                 RowsWithFilters(px, width, bpp, filters)});
            }
        }
    }
}

TEST(PaethPredictor, MatchesTheStandardOnEveryInput) {
    struct {
        int a, b, c, expected;
    } ties[] = {
        {0, 0, 0, 0},        // all equal: a
        {10, 10, 20, 10},    // pa == pb: a
        {100, 0, 50, 50},    // pa == pb > pc: c
        {255, 0, 255, 0},    // b
        {20, 10, 10, 20},    // a
        {0, 255, 255, 0},    // p = a exactly
        {30, 100, 200, 30},  // p negative
        {200, 250, 10, 250}  // p above 255
    };
    for (const auto& t : ties) {
        EXPECT_EQ(PaethPredictor(static_cast<unsigned char>(t.a), static_cast<unsigned char>(t.b),
                                 static_cast<unsigned char>(t.c)),
                  t.expected)
            << t.a << " " << t.b << " " << t.c;
    }
    // All 256^3 = 16,777,216 inputs are checked against ReferencePaeth. Mismatches are counted, so
    // a failure costs one assertion instead of millions.
    int mismatches = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            for (int c = 0; c < 256; ++c) {
                const int got =
                    PaethPredictor(static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                   static_cast<unsigned char>(c));
                mismatches += got != ReferencePaeth(a, b, c);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

TEST(StdioReadCallback, ReadsSkipsAndReportsShortReads) {
    FilePtr file(std::tmpfile());
    ASSERT_NE(file, nullptr);
    const Bytes content = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file.get()), content.size());
    std::rewind(file.get());

    unsigned char buf[16] = {};
    // The callback returns 1 only when every requested byte is read and 0 on a short read; a null
    // buffer means skip that many bytes.
    EXPECT_EQ(StdioReadCallback(buf, 4, file.get()), 1);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(StdioReadCallback(nullptr, 2, file.get()), 1);
    // After reading 4 bytes and skipping 2, the position is 6. That leaves 3 bytes after this one,
    // so the next 4-byte read fails.
    EXPECT_EQ(StdioReadCallback(buf, 1, file.get()), 1);
    EXPECT_EQ(buf[0], 6);
    EXPECT_EQ(StdioReadCallback(buf, 4, file.get()), 0) << "only 3 bytes are left";

    std::rewind(file.get());
    // A skip past the end still returns 1; the failure shows at the following read.
    EXPECT_EQ(StdioReadCallback(nullptr, 100, file.get()), 1) << "skip past the end";
    EXPECT_EQ(StdioReadCallback(buf, 1, file.get()), 0);

    // A skip above the largest 32-bit long must still move forwards.
    std::rewind(file.get());
    ASSERT_EQ(StdioReadCallback(buf, 5, file.get()), 1);
    // From position 5, a skip of 0xFFFFFFFF must land beyond the 10-byte end, so the read after it
    // fails.
    EXPECT_EQ(StdioReadCallback(nullptr, 0xFFFFFFFF, file.get()), 1);
    EXPECT_EQ(StdioReadCallback(buf, 1, file.get()), 0);
}

TEST(StdioReadCallback, DecodesAFile) {
    const Bytes px = Pixels(5, 4, 4);
    const Header h{.width = 5, .height = 4, .colourType = 6};
    const std::vector<unsigned char> filters = {1, 2, 3, 4};
    const Bytes png = PngFile(h, {IdatChunk(FilterRows(px, 5, 4, filters)), IendChunk()});
    FilePtr file(std::tmpfile());
    ASSERT_NE(file, nullptr);
    // The last 3 bytes, all inside IEND's CRC, are left off; as in EndsInsideIendCrc, the file
    // still decodes.
    ASSERT_EQ(std::fwrite(png.data(), 1, png.size() - 3, file.get()), png.size() - 3);
    std::rewind(file.get());
    const ImagePtr image(DecodePng(StdioReadCallback, file.get()));
    ExpectImage(image.get(), Decoded{5, 4, 4, RowsWithFilters(px, 5, 4, filters)});
}

// Reads file with libpng into width, height, channels and pixels; returns
// false if libpng refuses the file or it is not 8-bit RGB/RGBA, not interlaced.
bool ReadWithLibpng(FILE* file, uint32_t* width, uint32_t* height, int* channels, Bytes* pixels) {
    // libpng reports errors by longjmp back to the setjmp below, where the structs are destroyed
    // and false is returned.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the direct call and nonzero when libpng jumps back after an error.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    *channels = png_get_channels(png, info);
    // libpng rows are read packed, with no filter byte, unlike PngImageRows.
    const size_t rowBytes = size_t{*width} * static_cast<size_t>(*channels);
    pixels->resize(rowBytes * *height);
    for (uint32_t y = 0; y < *height; ++y)
        png_read_row(png, pixels->data() + y * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

const std::filesystem::path kFixtures = ORVIK_TEST_DATA "/png";

// The committed fixtures, then the program's pictures when they are there.
std::vector<std::filesystem::path> RealFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error_code, a missing directory yields no entries instead of throwing; the count
    // check in the test then reports it.
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures, error)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    // These two pictures are added only when present in the assets directory; their absence is not
    // an error.
    for (const char* name : {"london.png", "stamp.png"}) {
        const std::filesystem::path path = std::filesystem::path(ORVIK_ASSETS) / name;
        if (std::filesystem::exists(path)) files.push_back(path);
    }
    return files;
}

TEST(DecodePng, RealFilesMatchLibpng) {
    const std::vector<std::filesystem::path> files = RealFiles();
    // Fewer than 6 files means the fixture directory was not found or is incomplete.
    EXPECT_GE(files.size(), 6u) << "fixtures missing from " << kFixtures;
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.string());
        FilePtr file(std::fopen(path.string().c_str(), "rb"));
        ASSERT_NE(file, nullptr);
        uint32_t width = 0, height = 0;
        int channels = 0;
        Bytes pixels;
        // libpng is the reference, so a file it refuses, or one that is not 8-bit non-interlaced
        // RGB or RGBA, fails the test rather than being skipped.
        ASSERT_TRUE(ReadWithLibpng(file.get(), &width, &height, &channels, &pixels));
        std::rewind(file.get());
        const ImagePtr image(DecodePng(StdioReadCallback, file.get()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, width);
        EXPECT_EQ(image->height, height);
        // ASSERT, because the row strides below depend on it.
        ASSERT_EQ(image->bytesPerPixel, channels);
        const size_t rowBytes = size_t{width} * static_cast<size_t>(channels);
        const unsigned char* rows = PngImageRows(image.get());
        size_t mismatchedRows = 0;
        for (uint32_t y = 0; y < height; ++y) {
            // Decoded rows are rowBytes + 1 bytes long with the filter byte first, so row y's
            // samples start at y * (rowBytes + 1) + 1, while libpng's rows lie packed at y *
            // rowBytes.
            const unsigned char* samples = rows + y * (rowBytes + 1) + 1;
            mismatchedRows +=
                !std::equal(samples, samples + rowBytes, pixels.data() + y * rowBytes);
        }
        // Counting mismatched rows keeps a bad file to one failure line.
        EXPECT_EQ(mismatchedRows, 0u);
    }
}

}  // namespace
