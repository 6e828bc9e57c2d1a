// InflateBuffer against hand-made streams with known outcomes and against
// streams made by zlib.
#include "png/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Passed as capacity to call InflateBuffer with a null destination, so it only counts the output;
// the hand-made rows show such a call ignores any capacity.
constexpr int kCountOnly = -1;
// Expected length for results 1 and 2: the value passed in, untouched.
constexpr uint32_t kUnchanged = 0xFFFFFFFF;
// What destLen holds on entry in count-only mode, to see that it is untouched.
constexpr uint32_t kCountOnlyDestLen = 0xC0FFEE;
// Fill byte for the output buffer and its guard; any byte that still holds something else past
// outLen or past the capacity shows a write there.
constexpr unsigned char kCanary = 0xCC;

// The bytes of hex, two digits each, spaces ignored.
Bytes FromHex(const char* hex) {
    // Each sscanf skips spaces, takes at most two hex digits and stores in used how many
    // characters it consumed (%n does not count toward the return value). For "01 00", the first
    // pass reads 0x01 and advances 2, the second reads 0x00 from " 00" and advances 3, and the
    // third finds nothing and ends the loop.
    Bytes bytes;
    unsigned value;
    int used;
    while (std::sscanf(hex, " %2x%n", &value, &used) == 1) {
        bytes.push_back(static_cast<unsigned char>(value));
        hex += used;
    }
    return bytes;
}

// result is InflateBuffer's return; outLen and inLen are the two lengths as the call left them.
struct Outcome {
    int result;
    uint32_t outLen;
    uint32_t inLen;
    Bytes out;  // the whole buffer, canaries included; empty in count-only mode
};

// Runs one decode of input into a buffer of capacity bytes pre-filled with
// canaries, or in count-only mode, and fails when anything is written past
// the capacity. The input has a buffer of its own so that the sanitizer sees
// any read past it.
Outcome Inflate(const Bytes& input, int capacity) {
    // The copy gives the input an allocation exactly its size, so any read past its end leaves
    // that allocation.
    Bytes source(input);
    // inLen goes in as the input's size, so a call that leaves it alone reports the size back.
    Outcome o{0, 0, static_cast<uint32_t>(source.size()), {}};
    if (capacity == kCountOnly) {
        // The marker goes in as destLen so the tests can see whether a count-only call wrote to
        // it.
        o.outLen = kCountOnlyDestLen;
        o.result = InflateBuffer(nullptr, &o.outLen, source.data(), &o.inLen);
        return o;
    }
    constexpr int kGuard = 300;
    // Capacity 0 still gets a 300-byte guard, so even a decoder with no room at all is watched for
    // stray writes.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity + kGuard]);
    std::fill_n(buffer.get(), capacity + kGuard, kCanary);
    o.outLen = static_cast<uint32_t>(capacity);
    o.result = InflateBuffer(buffer.get(), &o.outLen, source.data(), &o.inLen);
    // out keeps only the first capacity bytes; the guard beyond them is checked here and dropped.
    o.out.assign(buffer.get(), buffer.get() + capacity);
    for (int i = capacity; i < capacity + kGuard; ++i) {
        if (buffer[i] != kCanary) {
            // Only the first stray byte is reported, so one overrun does not produce hundreds of
            // failures.
            ADD_FAILURE() << "byte " << i - capacity << " past the capacity written";
            break;
        }
    }
    return o;
}

// One hand-made stream and what decoding it must give; outLen and inLen may be kUnchanged, meaning
// the value passed in must come back as it was.
struct HexCase {
    const char* name;
    const char* hex;
    int capacity;  // bytes, or kCountOnly
    int result;
    uint32_t outLen;    // or kUnchanged
    uint32_t inLen;     // or kUnchanged
    std::string bytes;  // the expected output, checked for result 0 with a buffer
};

// "F:" rows are fixed-code blocks, named by their literals and
// <length,distance> matches; "D:" rows are dynamic blocks, named by what
// their header declares.
const HexCase kHexCases[] = {
    {"final empty stored block", "01 00 00 FF FF", kCountOnly, 0, 0, 5, ""},
    {"final fixed block with only end-of-block", "03 00", kCountOnly, 0, 0, 2, ""},
    {"no input at all", "", kCountOnly, 2, kUnchanged, kUnchanged, ""},
    {"no input at all, with a buffer", "", 4, 2, kUnchanged, kUnchanged, ""},
    {"stored header cut short", "01 05 00 FA", kCountOnly, 2, kUnchanged, kUnchanged, ""},
    {"stored LEN past the input", "01 05 00 FA FF 61 62", 10, 2, kUnchanged, kUnchanged, ""},
    {"stored LEN past the input, count-only", "01 05 00 FA FF 61 62", kCountOnly, 2, kUnchanged,
     kUnchanged, ""},
    {"stored NLEN low byte wrong", "01 05 00 FB FF 61 62 63 64 65", kCountOnly, -2, 0, 4, ""},
    {"stored NLEN high byte wrong", "01 05 00 FA FE 61 62 63 64 65", 10, -2, 0, 5, ""},
    {"stored block fills the buffer exactly", "01 03 00 FC FF 61 62 63", 3, 0, 3, 8, "abc"},
    {"stored block one byte too big", "01 03 00 FC FF 61 62 63", 2, 1, kUnchanged, kUnchanged, ""},
    {"stored block, count-only ignores capacity", "01 03 00 FC FF 61 62 63", kCountOnly, 0, 3, 8,
     ""},
    {"second stored block does not fit", "00 03 00 FC FF 61 62 63 01 02 00 FD FF 64 65", 4, 1,
     kUnchanged, kUnchanged, ""},
    {"two stored blocks", "00 03 00 FC FF 61 62 63 01 02 00 FD FF 64 65", 5, 0, 5, 15, "abcde"},
    {"stored then fixed: F: <3,3>", "00 03 00 FC FF 61 62 63 03 22 00", 6, 0, 6, 11, "abcabc"},
    {"bytes after a fixed block are not read", "03 00 FF FF", kCountOnly, 0, 0, 2, ""},
    {"bytes after a stored block are not read", "01 00 00 FF FF AA", 0, 0, 0, 5, ""},
    {"block type 3", "07", kCountOnly, -1, 0, 1, ""},
    {"block type 3 after a stored block", "00 00 00 FF FF 07", 0, -1, 0, 6, ""},
    {"F: a <3,1> reaches the first byte", "4B 04 02 00", 4, 0, 4, 4, "aaaa"},
    {"F: a <3,1> with a byte after it", "4B 04 02 00 FF", 4, 0, 4, 4, "aaaa"},
    {"F: a <3,2> reaches before the output", "4B 04 42 00", 10, -10, 1, 3, ""},
    {"F: a <3,2>, count-only", "4B 04 42 00", kCountOnly, -10, 1, 3, ""},
    {"F: a <3,1> with room for 3", "4B 04 02 00", 3, 1, kUnchanged, kUnchanged, ""},
    {"F: a <3,1> with room for nothing", "4B 04 02 00", 0, 1, kUnchanged, kUnchanged, ""},
    {"F: x <258,1>", "AB 18 05 00", 259, 0, 259, 4, std::string(259, 'x')},
    {"F: ab <4,2> overlaps itself", "4B 4C 02 41 00", 6, 0, 6, 5, "ababab"},
    {"F: a <12,1> with a length extra bit", "4B 44 06 00", 13, 0, 13, 4, std::string(13, 'a')},
    {"F: abcde <3,5> with a distance extra bit", "4B 4C 4A 4E 49 05 12 00", 8, 0, 8, 8, "abcdeabc"},
    {"F: abcdefgh <10,8> ends the output", "4B 4C 4A 4E 49 4D 4B CF 40 D0 00", 18, 0, 18, 11,
     "abcdefghabcdefghab"},
    {"F: abcd <5,4> ends the output", "4B 4C 4A 4E 01 63 00", 9, 0, 9, 7, "abcdabcda"},
    {"F: abcdefgh <5,8> ends the output", "4B 4C 4A 4E 49 4D 4B CF 00 D3 00", 13, 0, 13, 11,
     "abcdefghabcde"},
    {"F: abcdefgh <3,8> ends the output", "4B 4C 4A 4E 49 4D 4B CF 00 D2 00", 11, 0, 11, 11,
     "abcdefghabc"},
    {"F: abc <3,3> ends the output", "4B 4C 4A 06 22 00", 6, 0, 6, 6, "abcabc"},
    {"F: hi and 0xFF, a 9-bit literal", "CB C8 FC 0F 00", 3, 0, 3, 5, "hi\xff"},
    {"two fixed blocks: a, then b", "4A 04 2C 09 00", 2, 0, 2, 5, "ab"},
    {"F: a, length symbol 286", "4B 1C 03", 10, -9, 1, 3, ""},
    {"F: a, length, distance code 30: 15 bits searched", "4B 04 3E 00 00", 10, -9, 1, 5, ""},
    {"F: a, length, distance code 30, input ends in the search", "4B 04 3E 00", 10, 2, kUnchanged,
     kUnchanged, ""},
    {"F: cut inside the first code", "4B", kCountOnly, 2, kUnchanged, kUnchanged, ""},
    {"D: 287 literal/length codes", "F5 00 00", kCountOnly, -3, 0, 3, ""},
    {"D: 31 distance codes", "05 1E 00", kCountOnly, -3, 0, 3, ""},
    {"D: code-length code with one code", "05 00 00 04", kCountOnly, -4, 0, 4, ""},
    {"D: code-length code over-subscribed", "05 C0 01 04 00 00 00 40 10", kCountOnly, -4, 0, 9, ""},
    {"D: code-length code without codes", "05 00 00 00 00 00", kCountOnly, -9, 0, 6, ""},
    {"D: code-length code without codes, input ends in the search", "05 00 00 00", kCountOnly, 2,
     kUnchanged, kUnchanged, ""},
    {"D: repeat of the previous length first", "05 00 02 24", kCountOnly, -5, 0, 4, ""},
    {"D: zero run past the declared lengths", "05 00 80 E4 FF 1F", kCountOnly, -6, 0, 6, ""},
    {"D: literal/length code incomplete with two codes", "05 C0 01 01 00 00 00 80 90 AD FE 9F 08",
     kCountOnly, -7, 0, 13, ""},
    {"D: literal/length code over-subscribed", "05 C0 81 00 00 00 00 00 90 56 FE 23 00", kCountOnly,
     -7, 0, 13, ""},
    {"D: literal/length code with only end-of-block", "05 C0 81 00 00 00 00 00 90 FF 6B 00", 0, 0,
     0, 12, ""},
    {"D: only end-of-block has a code, then a 1 bit", "05 C0 81 00 00 00 00 00 90 FF 6B 02 00",
     kCountOnly, -9, 0, 13, ""},
    {"D: only end-of-block has a code, then a 1 bit and the end",
     "05 C0 81 00 00 00 00 00 90 FF 6B 02", kCountOnly, 2, kUnchanged, kUnchanged, ""},
    {"three empty fixed blocks, D: only end-of-block has a code, then a 1 bit",
     "02 08 20 40 01 78 20 00 00 00 00 00 04 FF D7 04 00 00", kCountOnly, -9, 0, 18, ""},
    {"D: distance lengths 1 and 2", "0D C1 01 01 00 00 00 80 90 AD FE 9F 28 01", kCountOnly, -8, 0,
     14, ""},
    {"D: distance code over-subscribed", "0D C2 01 01 00 00 00 80 90 AD FE 9F 28 00", kCountOnly,
     -8, 0, 14, ""},
    {"D: one distance code of length 1: a <3,1>", "0D C0 01 01 00 00 00 80 90 AD FE 9F 28 16", 4, 0,
     4, 14, "aaaa"},
    {"D: one distance code of length 7: aaa <3,3>",
     "0D C2 81 09 03 00 00 80 A0 5B FD FF 89 82 61 40", 6, 0, 6, 16, "aaaaaa"},
    {"D: no distance codes, literals only", "0D C0 01 09 00 00 00 80 A0 AD FE 3F 51 10", 2, 0, 2,
     14, "aa"},
    {"D: no distance codes, then a length", "0D C0 01 09 00 00 00 80 A0 AD FE 3F 51 18 00 00", 2,
     -9, 1, 16, ""},
    {"D: no distance codes, a length, input ends in the search",
     "0D C0 01 09 00 00 00 80 A0 AD FE 3F 51 18", 2, 2, kUnchanged, kUnchanged, ""},
};

// The length a row expects: its value, or the one passed in for kUnchanged.
uint32_t Expected(uint32_t value, uint32_t passedIn) {
    // For example, a row with capacity 4 and outLen kUnchanged expects 4 back.
    return value == kUnchanged ? passedIn : value;
}

TEST(InflateBufferTest, HandMadeStreams) {
    for (const HexCase& c : kHexCases) {
        SCOPED_TRACE(c.name);
        const Bytes input = FromHex(c.hex);
        const Outcome o = Inflate(input, c.capacity);
        // What destLen held going in: the count-only marker, or the capacity.
        const uint32_t passedOut =
            c.capacity == kCountOnly ? kCountOnlyDestLen : static_cast<uint32_t>(c.capacity);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.outLen, Expected(c.outLen, passedOut));
        EXPECT_EQ(o.inLen, Expected(c.inLen, static_cast<uint32_t>(input.size())));
        // A count-only run has no buffer, so there are no bytes or canaries to check.
        if (c.capacity == kCountOnly) continue;

        if (c.result == kInflateOk) {
            EXPECT_EQ(std::string(o.out.begin(), o.out.begin() + o.outLen), c.bytes);
        }
        // Only success and errors go further: for those, outLen says how far the decoder wrote, so
        // every byte after it must still be a canary, and a count-only run must give the same
        // result and lengths. A result-1 row would fail that comparison, because a count-only run
        // has no capacity to run out of.
        if (c.result > kInflateOk) continue;
        for (size_t i = o.outLen; i < o.out.size(); ++i) {
            ASSERT_EQ(o.out[i], kCanary) << "written past the output at " << i;
        }
        // Storing or not changes nothing but the stored bytes.
        const Outcome counted = Inflate(input, kCountOnly);
        EXPECT_EQ(counted.result, o.result);
        EXPECT_EQ(counted.outLen, o.outLen);
        EXPECT_EQ(counted.inLen, o.inLen);
    }
}

// The same streams with bytes after them and ample room, which lets the
// decoder take its fast road: nothing observable may change.
TEST(InflateBufferTest, HandMadeStreamsWithRoomToSpare) {
    for (const HexCase& c : kHexCases) {
        // Positive results are skipped because the padding and extra room below remove their
        // cause: the input no longer runs short and the buffer is no longer too small.
        if (c.result > kInflateOk) continue;
        SCOPED_TRACE(c.name);
        Bytes input = FromHex(c.hex);
        // Sixteen zero bytes follow the stream while the expected inLen stays the same, so the
        // decoder must stop at the stream's end without consuming them.
        input.resize(input.size() + 16, 0);
        // Count-only rows have capacity -1, so their buffered run gets 299 bytes.
        for (int capacity : {kCountOnly, c.capacity + 300}) {
            const Outcome o = Inflate(input, capacity);
            EXPECT_EQ(o.result, c.result);
            // No Expected() here: kUnchanged only appears in rows with positive results, and those
            // were skipped.
            EXPECT_EQ(o.outLen, c.outLen);
            EXPECT_EQ(o.inLen, c.inLen);
            if (capacity == kCountOnly) continue;
            // Bytes are compared only for rows that had a buffer and succeeded; a count-only row
            // such as the 3-byte stored block lists no bytes although its outLen is 3.
            if (c.capacity != kCountOnly && c.result == kInflateOk) {
                EXPECT_EQ(std::string(o.out.begin(), o.out.begin() + o.outLen), c.bytes);
            }
            for (size_t i = o.outLen; i < o.out.size(); ++i) {
                ASSERT_EQ(o.out[i], kCanary) << "written past the output at " << i;
            }
        }
    }
}

// The same fixed-code stream, the "ab <4,2>" row, decoded three times in one process: later calls
// must give the same output as the first.
TEST(InflateBufferTest, FixedTablesServeLaterCalls) {
    const Bytes stream = FromHex("4B 4C 02 41 00");
    for (int call = 0; call < 3; ++call) {
        const Outcome o = Inflate(stream, 6);
        ASSERT_EQ(o.result, kInflateOk);
        // The capacity of 6 equals the output's length, so the whole buffer is the output.
        EXPECT_EQ(std::string(o.out.begin(), o.out.end()), "ababab");
    }
}

// zlib's raw deflate of data.
Bytes Deflate(const Bytes& data, int level, int strategy) {
    z_stream zs{};
    // windowBits -15 makes zlib write a raw deflate stream with no zlib header or checksum, the
    // form InflateBuffer reads, as the hand-made streams show.
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // deflateBound is an upper bound on the output for this many input bytes, so a single Z_FINISH
    // call has room to end the stream.
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes deflate actually wrote.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Deterministic test data of a few kinds.
enum class Kind { kText, kRandom, kRuns, kImage };

Bytes MakeData(Kind kind, size_t size, uint32_t seed) {
    static const char* const kWords[] = {"the ",  "quick ", "brown ", "fox ",     "jumps ",
                                         "over ", "lazy ",  "dog ",   "inflate ", "canvas\n"};
    uint32_t state = seed * 2654435761u + 1;
    // A 32-bit xorshift step, so the same seed gives the same data on every run and platform.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    Bytes data;
    data.reserve(size);
    while (data.size() < size) {
        switch (kind) {
            case Kind::kText:
                // Appends whole words, but cuts the last one short when the size is reached.
                for (const char* w = kWords[next() % 10]; *w && data.size() < size; ++w)
                    data.push_back(static_cast<unsigned char>(*w));
                break;
            case Kind::kRandom:
                data.push_back(static_cast<unsigned char>(next()));
                break;
            case Kind::kRuns: {
                // A unit of 1 to 8 bytes repeated up to 300 bytes: overlapping matches.
                const size_t unit = next() % 8 + 1, start = data.size();
                for (size_t i = 0; i < unit; ++i)
                    data.push_back(static_cast<unsigned char>(next() % 4));
                const size_t end = std::min<size_t>(start + next() % 300 + unit, size);
                while (data.size() < end) data.push_back(data[data.size() - unit]);
                // The unit itself may have pushed past size: with size 10, 8 bytes held and a unit
                // of 5, the data reaches 13 bytes and is cut back to 10.
                data.resize(std::min(data.size(), size));
                break;
            }
            case Kind::kImage:
                // Rows of slowly varying 3-byte pixels with a little noise.
                data.push_back(static_cast<unsigned char>(data.size() % 3 * 40 +
                                                          data.size() / 97 % 64 + next() % 5));
                break;
        }
    }
    return data;
}

// Checks one valid stream: byte-exact in both modes, the input length ending
// at the stream's end although more bytes follow, nothing written past the
// output into spare room, and a buffer one byte short reported as full with
// the lengths untouched.
void CheckStream(const Bytes& data, const Bytes& stream) {
    Bytes input(stream);
    // Three bytes after the stream, which the decoder must not count in inLen.
    input.insert(input.end(), {0xA5, 0x5A, 0xFF});
    const auto streamLen = static_cast<uint32_t>(stream.size());
    const auto size = static_cast<int>(data.size());

    // The buffer is exactly the data's size, so full.out is the whole decoded output.
    const Outcome full = Inflate(input, size);
    ASSERT_EQ(full.result, kInflateOk);
    ASSERT_EQ(full.outLen, data.size());
    EXPECT_EQ(full.inLen, streamLen);
    ASSERT_TRUE(full.out == data) << "decoded bytes differ";

    const Outcome counted = Inflate(input, kCountOnly);
    EXPECT_EQ(counted.result, kInflateOk);
    EXPECT_EQ(counted.outLen, data.size());
    EXPECT_EQ(counted.inLen, streamLen);

    // With 300 spare bytes the decoder may take a different road; the output must be the same and
    // everything past it must stay canaries.
    const Outcome roomy = Inflate(input, size + 300);
    ASSERT_EQ(roomy.result, kInflateOk);
    ASSERT_EQ(roomy.outLen, data.size());
    ASSERT_TRUE(std::equal(data.begin(), data.end(), roomy.out.begin())) << "decoded bytes differ";
    for (size_t i = data.size(); i < roomy.out.size(); ++i) {
        ASSERT_EQ(roomy.out[i], kCanary) << "written past the output at " << i;
    }

    // Size 0 is skipped because size - 1 would be -1, which is kCountOnly.
    if (size > 0) {
        const Outcome shortBy1 = Inflate(input, size - 1);
        EXPECT_EQ(shortBy1.result, kInflateOutputFull);
        EXPECT_EQ(shortBy1.outLen, static_cast<uint32_t>(size - 1));
        // On output-full, both lengths come back as passed in: the shortened capacity, and the
        // whole input including the three trailing bytes.
        EXPECT_EQ(shortBy1.inLen, input.size());
    }
}

// 4 kinds, 10 sizes, 10 levels and 5 strategies make 2000 streams; level 0 gives stored blocks and
// Z_FIXED gives fixed codes, while sizes 258 and 259 sit on either side of deflate's longest
// match.
TEST(InflateBufferTest, ZlibStreamsAllLevelsAndStrategies) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const size_t sizes[] = {0, 1, 2, 3, 9, 258, 259, 1000, 5000, 40000};
    const Kind kinds[] = {Kind::kText, Kind::kRandom, Kind::kRuns, Kind::kImage};
    uint32_t seed = 1;
    for (Kind kind : kinds) {
        for (size_t size : sizes) {
            // The seed advances for each kind and size, so no two data sets are the same.
            const Bytes data = MakeData(kind, size, seed++);
            for (int level = 0; level <= 9; ++level) {
                for (int strategy : strategies) {
                    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + " size " +
                                 std::to_string(size) + " level " + std::to_string(level) +
                                 " strategy " + std::to_string(strategy));
                    CheckStream(data, Deflate(data, level, strategy));
                    // The ASSERTs inside CheckStream end only that call; this stops the whole
                    // sweep at the first fatal failure instead of repeating it for every remaining
                    // stream.
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST(InflateBufferTest, LargeZlibStreams) {
    struct Large {
        Kind kind;
        size_t size;
        int level;
        int strategy;
    };
    // Several stored blocks; many dynamic blocks; long runs; fixed codes.
    const Large cases[] = {
        {Kind::kRandom, 200000, 0, Z_DEFAULT_STRATEGY},
        {Kind::kImage, 2500000, 6, Z_DEFAULT_STRATEGY},
        {Kind::kText, 600000, 9, Z_FILTERED},
        {Kind::kRuns, 1000000, 1, Z_RLE},
        {Kind::kRandom, 200000, 6, Z_HUFFMAN_ONLY},
        {Kind::kImage, 400000, 6, Z_FIXED},
    };
    // A seed range of its own, apart from the sweep's 1 to 40.
    uint32_t seed = 100;
    for (const Large& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + " size " +
                     std::to_string(c.size));
        const Bytes data = MakeData(c.kind, c.size, seed++);
        CheckStream(data, Deflate(data, c.level, c.strategy));
    }
}

// Two decodes of fixed-code streams at once, started together, each checking
// its own output. The fixed tables are shared by every call, so this is the
// case the thread sanitizer watches; it sees the most as the first fixed-code
// decode of its process, which is how CTest runs each case.
TEST(InflateBufferTest, TwoThreadsDecodeFixedCodesAtOnce) {
    // One thread's data, its fixed-code stream, and how many of its rounds went wrong.
    struct Job {
        Bytes data;
        Bytes stream;
        int mismatches = 0;
    };
    Job jobs[2];
    for (uint32_t i = 0; i < 2; ++i) {
        jobs[i].data = MakeData(i == 0 ? Kind::kText : Kind::kImage, 20000, 40 + i);
        jobs[i].stream = Deflate(jobs[i].data, 6, Z_FIXED);
        // Bits 1 and 2 of the first byte are the first block's type, and 1 means fixed codes; >>
        // binds tighter than &, so this reads (stream[0] >> 1) & 3.
        ASSERT_EQ(jobs[i].stream[0] >> 1 & 3, 1) << "the stream must open with a fixed-code block";
    }
    std::atomic<int> ready{0};
    auto decode = [&ready](Job* job) {
        // Each thread checks in, then waits until both have, so their first decodes begin as close
        // together as possible.
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int round = 0; round < 20; ++round) {
            Bytes out(job->data.size());
            uint32_t outLen = static_cast<uint32_t>(out.size());
            uint32_t inLen = static_cast<uint32_t>(job->stream.size());
            const int result = InflateBuffer(out.data(), &outLen, job->stream.data(), &inLen);
            // Failures are counted rather than asserted on the thread, and checked after both
            // threads have joined.
            if (result != kInflateOk || out != job->data) ++job->mismatches;
        }
    };
    std::thread first(decode, &jobs[0]);
    std::thread second(decode, &jobs[1]);
    first.join();
    second.join();
    EXPECT_EQ(jobs[0].mismatches, 0);
    EXPECT_EQ(jobs[1].mismatches, 0);
}

// Every proper prefix of a valid stream must report kInflateNeedInput with both lengths unchanged,
// whether stored (level 0), dynamic or fixed blocks are cut.
TEST(InflateBufferTest, EveryProperPrefixNeedsInput) {
    const Bytes data = MakeData(Kind::kText, 3000, 7);
    for (int level : {0, 1, 6}) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
            const Bytes stream = Deflate(data, level, strategy);
            for (size_t len = 0; len < stream.size(); ++len) {
                SCOPED_TRACE("level " + std::to_string(level) + " prefix " + std::to_string(len));
                const Bytes prefix(stream.begin(), stream.begin() + len);
                // The buffered run gets room for all of the data, so running out of input, and
                // never running out of output, is what must end the decode.
                for (int capacity : {kCountOnly, static_cast<int>(data.size())}) {
                    const Outcome o = Inflate(prefix, capacity);
                    ASSERT_EQ(o.result, kInflateNeedInput);
                    EXPECT_EQ(o.outLen, capacity == kCountOnly ? kCountOnlyDestLen : data.size());
                    EXPECT_EQ(o.inLen, len);
                }
            }
        }
    }
}

}  // namespace
