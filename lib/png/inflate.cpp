// Raw deflate decoding by canonical Huffman codes, whole buffers in memory.
#include "png/inflate.h"

#include <csetjmp>
#include <cstring>

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodes = 286;
constexpr int kMaxDistanceCodes = 30;
constexpr int kFixedLengthCodes = 288;
constexpr int kCodeLengthCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kLengthSymbols = 29;
constexpr uint32_t kMaxMatch = 258;
// Bits the fast loop keeps ready before a literal/length code (the code and
// a length's extra bits) and before a distance code (the code and its extra
// bits), and the input it needs in hand for the two refills of one round.
constexpr int kLengthCodeBits = 15 + 5;
constexpr int kDistanceCodeBits = 15 + 13;
constexpr uint32_t kFastInput = 16;

// DecodeBlockCodes' fast loop stopped near an input or output limit; the
// careful loop finishes the block. Never returned by InflateBuffer.
constexpr int kNearLimit = 3;

// RFC 1951 section 3.2.5: base length and extra bits of length symbols 257..285.
constexpr int16_t kLengthBase[kLengthSymbols] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int16_t kLengthExtra[kLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// RFC 1951 section 3.2.5: base distance and extra bits of distance symbols 0..29.
constexpr int16_t kDistanceBase[kMaxDistanceCodes] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int16_t kDistanceExtra[kMaxDistanceCodes] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                       4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                       9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951 section 3.2.7: the order of the code-length code lengths in a header.
constexpr int16_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

// One decode's progress; lives in InflateBuffer's frame for one call.
struct InflateState {
    unsigned char* out;  // null: count only
    uint32_t outLimit;
    uint32_t outCount;
    const unsigned char* in;
    uint32_t inLimit;
    uint32_t inCount;  // bytes moved into the bit buffer, compared or copied
    int32_t bitBuf;    // next bit is the least significant
    int32_t bitCount;  // 0..7 between operations
    std::jmp_buf escape;
};

// A canonical code: count[0] symbols without a code, count[L] codes of length
// L; symbol lists the coded symbols by code length, then by value.
struct HuffmanTable {
    const int16_t* count;
    const int16_t* symbol;
};

// Returns the next n (0..13) bits, first bit lowest; escapes with result 2
// when a needed byte lies past the input.
uint32_t ReadBits(InflateState* s, int n) {
    uint32_t buf = static_cast<uint32_t>(s->bitBuf);
    while (s->bitCount < n) {
        if (s->inCount == s->inLimit) std::longjmp(s->escape, 1);
        buf |= static_cast<uint32_t>(s->in[s->inCount++]) << s->bitCount;
        s->bitCount += 8;
    }
    s->bitBuf = static_cast<int32_t>(buf >> n);
    s->bitCount -= n;
    return buf & ((1u << n) - 1);
}

// Returns the symbol of the code that comes next, taking exactly its bits and
// fetching input bytes only as bits are needed; -9 after 15 unmatched bits.
int DecodeSymbol(InflateState* s, const HuffmanTable* table) {
    int code = 0;   // bits read so far, first one highest
    int first = 0;  // first code of the current length
    int index = 0;  // symbol index of that first code
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        if (s->bitCount == 0) {
            if (s->inCount == s->inLimit) std::longjmp(s->escape, 1);
            s->bitBuf = s->in[s->inCount++];
            s->bitCount = 8;
        }
        code |= s->bitBuf & 1;
        s->bitBuf >>= 1;
        --s->bitCount;
        const int count = table->count[len];
        if (code - first < count) return table->symbol[index + code - first];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return kInflateBadCode;
}

// Fills the count and symbol arrays of a table from n code lengths (0..15).
// Returns 0 for a complete code or one with no codes at all, the number of
// unused 15-bit codes for an incomplete one, and the (negative) overshoot for
// an over-subscribed one, in which case the symbol array is left unfilled.
constexpr int BuildHuffmanTable(int16_t* count, int16_t* symbol, const int16_t* lengths, int n) {
    for (int len = 0; len <= kMaxCodeBits; ++len) count[len] = 0;
    for (int sym = 0; sym < n; ++sym) ++count[lengths[sym]];
    if (count[0] == n) return 0;

    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left = 2 * left - count[len];
        if (left < 0) return left;
    }

    int16_t offset[kMaxCodeBits + 1];
    offset[1] = 0;
    for (int len = 1; len < kMaxCodeBits; ++len) {
        offset[len + 1] = static_cast<int16_t>(offset[len] + count[len]);
    }
    for (int sym = 0; sym < n; ++sym) {
        if (lengths[sym] != 0) symbol[offset[lengths[sym]]++] = static_cast<int16_t>(sym);
    }
    return left;
}

// The tables of the fixed codes: constant data, so that any number of threads
// may decode with them at once.
struct FixedCodes {
    int16_t lengthCount[kMaxCodeBits + 1];
    int16_t lengthSymbol[kFixedLengthCodes];
    int16_t distanceCount[kMaxCodeBits + 1];
    int16_t distanceSymbol[kMaxDistanceCodes];
};

// Returns the fixed codes' tables, built as BuildHuffmanTable builds any code.
constexpr FixedCodes MakeFixedCodes() {
    FixedCodes codes{};
    int16_t lengths[kFixedLengthCodes]{};
    int sym = 0;
    for (; sym < 144; ++sym) lengths[sym] = 8;
    for (; sym < 256; ++sym) lengths[sym] = 9;
    for (; sym < 280; ++sym) lengths[sym] = 7;
    for (; sym < kFixedLengthCodes; ++sym) lengths[sym] = 8;
    BuildHuffmanTable(codes.lengthCount, codes.lengthSymbol, lengths, kFixedLengthCodes);
    for (sym = 0; sym < kMaxDistanceCodes; ++sym) lengths[sym] = 5;
    BuildHuffmanTable(codes.distanceCount, codes.distanceSymbol, lengths, kMaxDistanceCodes);
    return codes;
}

constexpr FixedCodes kFixedCodes = MakeFixedCodes();

// Copies one stored block whole or not at all. Returns 0, 1 (no room), 2
// (header or data past the input) or -2 (NLEN mismatch).
int CopyStoredBlock(InflateState* s) {
    s->bitBuf = 0;
    s->bitCount = 0;
    if (s->inLimit - s->inCount < 4) return kInflateNeedInput;
    const unsigned char* header = s->in + s->inCount;
    const uint32_t len = header[0] | (header[1] << 8);
    s->inCount += 3;
    if (header[2] != (~len & 0xff)) return kInflateBadStoredLength;
    s->inCount += 1;
    if (header[3] != ((~len >> 8) & 0xff)) return kInflateBadStoredLength;

    if (s->inLimit - s->inCount < len) return kInflateNeedInput;
    if (s->out != nullptr) {
        if (s->outLimit - s->outCount < len) return kInflateOutputFull;
        std::memcpy(s->out + s->outCount, s->in + s->inCount, len);
    }
    s->outCount += len;
    s->inCount += len;
    return kInflateOk;
}

// Value of the 8 bytes at p, p[0] lowest.
inline uint64_t LoadLittleEndian64(const unsigned char* p) {
    return static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 |
           static_cast<uint64_t>(p[2]) << 16 | static_cast<uint64_t>(p[3]) << 24 |
           static_cast<uint64_t>(p[4]) << 32 | static_cast<uint64_t>(p[5]) << 40 |
           static_cast<uint64_t>(p[6]) << 48 | static_cast<uint64_t>(p[7]) << 56;
}

// The 64 stream bits of the 8 bytes at p in reading order, first bit highest.
inline uint64_t LoadStreamOrder64(const unsigned char* p) {
    uint64_t v = static_cast<uint64_t>(p[0]) << 56 | static_cast<uint64_t>(p[1]) << 48 |
                 static_cast<uint64_t>(p[2]) << 40 | static_cast<uint64_t>(p[3]) << 32 |
                 static_cast<uint64_t>(p[4]) << 24 | static_cast<uint64_t>(p[5]) << 16 |
                 static_cast<uint64_t>(p[6]) << 8 | static_cast<uint64_t>(p[7]);
    v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
    v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
    return ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Code lengths whose ends the fast loop compares without a loop, in two
// groups of four; longer codes go on one length at a time.
constexpr int kUnrolledLengths = 8;

// A code prepared for the fast loop. The canonical walk compares the code
// read so far with first + count of its length, then moves first and index
// on; both depend on the code alone, so they are worked out once per block
// here rather than once per symbol.
struct FastCode {
    // The first code after those of each length, as a 15-bit prefix.
    uint32_t end[kMaxCodeBits + 1];
    // Index in symbol minus code, for each length.
    int32_t offset[kMaxCodeBits + 1];
    const int16_t* symbol;
    // The shortest used length, but low enough for the unrolled comparisons
    // to stay within 15; shorter unused lengths end at 0 and pass.
    int startLength;
};

// Fills fast from table, which must not be over-subscribed.
void PrepareFastCode(const HuffmanTable* table, FastCode* fast) {
    fast->symbol = table->symbol;
    fast->startLength = kMaxCodeBits + 1 - kUnrolledLengths;
    fast->end[0] = 0;
    fast->offset[0] = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        const int count = table->count[len];
        if (count != 0 && index == 0 && len < fast->startLength) fast->startLength = len;
        fast->end[len] = static_cast<uint32_t>((first + count) << (kMaxCodeBits - len));
        fast->offset[len] = index - first;
        index += count;
        first = (first + count) << 1;
    }
}

// Returns the symbol whose code begins the 15-bit prefix (first stream bit
// highest) and sets *length to the code's length; -9 when no code of up to
// 15 bits matches. The codes are canonical, so the ends grow with the length
// and each group of comparisons needs no branch.
inline int DecodeFast(const FastCode& code, uint32_t prefix, int* length) {
    const uint32_t* end = code.end + code.startLength;
    int len = code.startLength;
    len += prefix >= end[0];
    len += prefix >= end[1];
    len += prefix >= end[2];
    len += prefix >= end[3];
    if (prefix >= end[3]) {
        len += prefix >= end[4];
        len += prefix >= end[5];
        len += prefix >= end[6];
        len += prefix >= end[7];
        if (prefix >= end[7]) {
            while (len <= kMaxCodeBits && prefix >= code.end[len]) ++len;
            if (len > kMaxCodeBits) return kInflateBadCode;
        }
    }
    *length = len;
    return code.symbol[code.offset[len] + static_cast<int>(prefix >> (kMaxCodeBits - len))];
}

// Copies a match of len (3..258) bytes from dist bytes back, byte for byte in
// effect, writing nothing past out + len. A block move of k bytes is exact
// when dist >= k and every byte it reads is already final; overlapping moves
// rewrite bytes with the values they already hold.
inline void CopyMatch(unsigned char* out, uint32_t dist, uint32_t len) {
    const unsigned char* src = out - dist;
    if (dist >= 8) {
        if (len >= 8) {
            unsigned char* const end = out + len;
            do {
                std::memcpy(out, src, 8);
                out += 8;
                src += 8;
            } while (end - out >= 8);
            std::memcpy(end - 8, end - 8 - dist, 8);
        } else if (len >= 4) {
            std::memcpy(out, src, 4);
            std::memcpy(out + len - 4, src + len - 4, 4);
        } else {
            out[0] = src[0];
            out[1] = src[1];
            out[2] = src[2];
        }
    } else if (dist == 1) {
        std::memset(out, src[0], len);
    } else {
        for (uint32_t i = 0; i < len; ++i) out[i] = src[i];
    }
}

// Decodes codes while at least kFastInput input bytes and (when storing) a
// whole match of output room remain, keeping the bits in 64-bit registers.
// Leaves the state exactly as the careful loop would and returns 0, -9, -10
// or kNearLimit.
template <bool kStore>
int DecodeCodesFast(InflateState* s, const HuffmanTable* lengthCode,
                    const HuffmanTable* distanceCode) {
    if (s->inLimit - s->inCount < kFastInput) return kNearLimit;
    if (kStore && s->outLimit - s->outCount < kMaxMatch) return kNearLimit;
    FastCode lengths;
    FastCode distances;
    PrepareFastCode(lengthCode, &lengths);
    PrepareFastCode(distanceCode, &distances);

    const unsigned char* const inBegin = s->in;
    const unsigned char* const inLast = s->in + s->inLimit - kFastInput;
    const unsigned char* in = s->in + s->inCount;
    int bitCount = s->bitCount;
    // The same stream bits twice: first bit lowest for extra bits, first bit
    // highest for codes. Bits past bitCount are stream bits or zero.
    uint64_t low = static_cast<uint32_t>(s->bitBuf);
    uint64_t high = bitCount == 0 ? 0 : LoadStreamOrder64(in - 1) << (8 - bitCount);

    unsigned char* const outBegin = s->out;
    unsigned char* const outLast = kStore ? s->out + s->outLimit - kMaxMatch : nullptr;
    unsigned char* out = kStore ? s->out + s->outCount : nullptr;
    uint32_t outCount = s->outCount;  // count-only mode

    // Each refill reads 8 bytes and moves in on by at most 7, so the two of
    // one round stay within the kFastInput bytes checked at its start.
    auto refill = [&] {
        low |= LoadLittleEndian64(in) << bitCount;
        high |= LoadStreamOrder64(in) >> bitCount;
        in += (63 - bitCount) >> 3;
        bitCount |= 56;
    };
    auto take = [&](int n) {
        low >>= n;
        high <<= n;
        bitCount -= n;
    };
    int result = kNearLimit;
    while (in <= inLast && (!kStore || out <= outLast)) {
        if (bitCount < kLengthCodeBits) refill();
        int codeLen;
        const int sym = DecodeFast(lengths, static_cast<uint32_t>(high >> 49), &codeLen);
        if (static_cast<unsigned>(sym) < kEndOfBlock) {
            take(codeLen);
            if (kStore) {
                *out++ = static_cast<unsigned char>(sym);
            } else {
                ++outCount;
            }
            continue;
        }
        if (sym < 0) {
            take(kMaxCodeBits);
            result = sym;
            break;
        }
        const int lengthIndex = sym - (kEndOfBlock + 1);
        if (lengthIndex < 0 || lengthIndex >= kLengthSymbols) {
            take(codeLen);
            result = lengthIndex < 0 ? kInflateOk : kInflateBadCode;
            break;
        }
        const int lengthExtra = kLengthExtra[lengthIndex];
        const uint32_t matchLen =
            kLengthBase[lengthIndex] +
            (static_cast<uint32_t>(low >> codeLen) & ((1u << lengthExtra) - 1));
        take(codeLen + lengthExtra);

        if (bitCount < kDistanceCodeBits) refill();
        const int dsym = DecodeFast(distances, static_cast<uint32_t>(high >> 49), &codeLen);
        if (dsym < 0) {
            take(kMaxCodeBits);
            result = dsym;
            break;
        }
        const int distExtra = kDistanceExtra[dsym];
        const uint32_t dist =
            kDistanceBase[dsym] + (static_cast<uint32_t>(low >> codeLen) & ((1u << distExtra) - 1));
        take(codeLen + distExtra);
        if (dist > (kStore ? static_cast<uint32_t>(out - outBegin) : outCount)) {
            result = kInflateDistanceTooFar;
            break;
        }
        if (kStore) {
            CopyMatch(out, dist, matchLen);
            out += matchLen;
        } else {
            outCount += matchLen;
        }
    }

    // Give back whole unused bytes so that the input count is what reading
    // byte by byte would have taken.
    s->inCount = static_cast<uint32_t>(in - inBegin) - static_cast<uint32_t>(bitCount >> 3);
    s->bitCount = bitCount & 7;
    s->bitBuf = static_cast<int32_t>(low & ((1u << s->bitCount) - 1));
    s->outCount = kStore ? static_cast<uint32_t>(out - outBegin) : outCount;
    return result;
}

// Decodes literals and matches up to the end of the block. Returns 0, 1 (a
// literal or match does not fit), -9 or -10; escapes when input runs out.
int DecodeBlockCodes(InflateState* s, const HuffmanTable* lengthCode,
                     const HuffmanTable* distanceCode) {
    const int fast = s->out != nullptr ? DecodeCodesFast<true>(s, lengthCode, distanceCode)
                                       : DecodeCodesFast<false>(s, lengthCode, distanceCode);
    if (fast != kNearLimit) return fast;

    for (;;) {
        int sym = DecodeSymbol(s, lengthCode);
        if (sym < 0) return sym;
        if (sym < kEndOfBlock) {
            if (s->out != nullptr) {
                if (s->outCount == s->outLimit) return kInflateOutputFull;
                s->out[s->outCount] = static_cast<unsigned char>(sym);
            }
            ++s->outCount;
            continue;
        }
        if (sym == kEndOfBlock) return kInflateOk;

        sym -= kEndOfBlock + 1;
        if (sym >= kLengthSymbols) return kInflateBadCode;
        const uint32_t len = kLengthBase[sym] + ReadBits(s, kLengthExtra[sym]);
        const int dsym = DecodeSymbol(s, distanceCode);
        if (dsym < 0) return dsym;
        const uint32_t dist = kDistanceBase[dsym] + ReadBits(s, kDistanceExtra[dsym]);
        if (dist > s->outCount) return kInflateDistanceTooFar;
        if (s->out != nullptr) {
            if (s->outLimit - s->outCount < len) return kInflateOutputFull;
            unsigned char* out = s->out + s->outCount;
            const unsigned char* src = out - dist;
            for (uint32_t i = 0; i < len; ++i) out[i] = src[i];
        }
        s->outCount += len;
    }
}

// Decodes a block with the fixed codes; writes no shared state.
int InflateFixedBlock(InflateState* s) {
    const HuffmanTable lengthCode{kFixedCodes.lengthCount, kFixedCodes.lengthSymbol};
    const HuffmanTable distanceCode{kFixedCodes.distanceCount, kFixedCodes.distanceSymbol};
    return DecodeBlockCodes(s, &lengthCode, &distanceCode);
}

// Reads a dynamic block's code description, builds its tables in this frame
// and decodes the block. Returns -3 to -9 for a bad description, otherwise
// the result of DecodeBlockCodes.
int InflateDynamicBlock(InflateState* s) {
    int16_t lengthCount[kMaxCodeBits + 1];
    int16_t lengthSymbol[kMaxLengthCodes];
    int16_t distanceCount[kMaxCodeBits + 1];
    int16_t distanceSymbol[kMaxDistanceCodes];
    int16_t lengths[kMaxLengthCodes + kMaxDistanceCodes];
    const HuffmanTable lengthCode{lengthCount, lengthSymbol};
    const HuffmanTable distanceCode{distanceCount, distanceSymbol};

    const int nlen = static_cast<int>(ReadBits(s, 5)) + 257;
    const int ndist = static_cast<int>(ReadBits(s, 5)) + 1;
    const int ncode = static_cast<int>(ReadBits(s, 4)) + 4;
    if (nlen > kMaxLengthCodes || ndist > kMaxDistanceCodes) return kInflateTooManyCodes;

    int index = 0;
    for (; index < ncode; ++index) {
        lengths[kCodeLengthOrder[index]] = static_cast<int16_t>(ReadBits(s, 3));
    }
    for (; index < kCodeLengthCodes; ++index) lengths[kCodeLengthOrder[index]] = 0;
    // The code-length code must be complete; one with no codes builds as 0
    // and fails at its first symbol.
    if (BuildHuffmanTable(lengthCount, lengthSymbol, lengths, kCodeLengthCodes) != 0) {
        return kInflateBadCodeLengthCode;
    }

    const int total = nlen + ndist;
    index = 0;
    while (index < total) {
        const int sym = DecodeSymbol(s, &lengthCode);
        if (sym < 0) return sym;
        if (sym < 16) {
            lengths[index++] = static_cast<int16_t>(sym);
            continue;
        }
        int16_t value = 0;
        int repeat;
        if (sym == 16) {
            if (index == 0) return kInflateRepeatFirst;
            value = lengths[index - 1];
            repeat = 3 + static_cast<int>(ReadBits(s, 2));
        } else if (sym == 17) {
            repeat = 3 + static_cast<int>(ReadBits(s, 3));
        } else {
            repeat = 11 + static_cast<int>(ReadBits(s, 7));
        }
        if (index + repeat > total) return kInflateRepeatOverrun;
        while (repeat-- > 0) lengths[index++] = value;
    }

    // An incomplete code is allowed only when it has a single code.
    int built = BuildHuffmanTable(lengthCount, lengthSymbol, lengths, nlen);
    if (built < 0 || (built > 0 && nlen - lengthCount[0] != 1)) {
        return kInflateBadLiteralLengths;
    }
    built = BuildHuffmanTable(distanceCount, distanceSymbol, lengths + nlen, ndist);
    if (built < 0 || (built > 0 && ndist - distanceCount[0] != 1)) {
        return kInflateBadDistanceLengths;
    }
    return DecodeBlockCodes(s, &lengthCode, &distanceCode);
}

}  // namespace

// Runs the block loop with the escape point armed; a read past the input
// comes back here as result 2 with nothing written back.
int InflateBuffer(unsigned char* dest, uint32_t* destLen, const unsigned char* source,
                  uint32_t* sourceLen) {
    InflateState s;
    s.out = dest;
    s.outLimit = dest != nullptr ? *destLen : 0;
    s.outCount = 0;
    s.in = source;
    s.inLimit = *sourceLen;
    s.inCount = 0;
    s.bitBuf = 0;
    s.bitCount = 0;
    if (setjmp(s.escape) != 0) return kInflateNeedInput;

    int result;
    uint32_t last;
    do {
        last = ReadBits(&s, 1);
        switch (ReadBits(&s, 2)) {
            case 0:
                result = CopyStoredBlock(&s);
                break;
            case 1:
                result = InflateFixedBlock(&s);
                break;
            case 2:
                result = InflateDynamicBlock(&s);
                break;
            default:
                result = kInflateBadBlockType;
                break;
        }
    } while (result == kInflateOk && last == 0);

    if (result <= kInflateOk) {
        *destLen = s.outCount;
        *sourceLen = s.inCount;
    }
    return result;
}
