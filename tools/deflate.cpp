#include "deflate.h"

#include <algorithm>
#include <queue>

namespace {

constexpr int kWindowSize = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 256;
constexpr int kNiceMatch = 160;       // long enough: stop searching and skip the lazy look-ahead
constexpr int kFarShortMatch = 4096;  // a 3-byte match further back costs more than 3 literals
constexpr size_t kBlockSymbols = 16384;
constexpr size_t kMaxStored = 65535;

constexpr int kLiteralCodes = 286;  // 0-255 literals, 256 end of block, 257-285 lengths
constexpr int kEndOfBlock = 256;
constexpr int kDistanceCodes = 30;
constexpr int kCodeLengthCodes = 19;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;

// RFC 1951 section 3.2.5: base values and extra bits of the length and distance codes.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951 section 3.2.7: the order of the code-length code lengths in a dynamic header.
constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

// One LZ77 output item: a literal byte when length is 0, else a match.
struct Symbol {
    uint16_t length;
    uint16_t value;  // the literal byte or the match distance
};

// Returns the length code index 0..28 for a match length 3..258.
int LengthIndex(int length) {
    return int(std::upper_bound(std::begin(kLengthBase), std::end(kLengthBase), length) -
               std::begin(kLengthBase)) -
           1;
}

// Returns the distance code 0..29 for a distance 1..32768.
int DistanceIndex(int distance) {
    return int(std::upper_bound(std::begin(kDistanceBase), std::end(kDistanceBase), distance) -
               std::begin(kDistanceBase)) -
           1;
}

// Appends bits least significant first, as deflate packs them.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    // Appends the low count bits of bits (count <= 32).
    void Put(uint32_t bits, int count) {
        accumulator_ |= uint64_t(bits) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.push_back(uint8_t(accumulator_));
            accumulator_ >>= 8;
            filled_ -= 8;
        }
    }

    // Pads with zero bits up to the next byte boundary.
    void AlignToByte() {
        if (filled_ > 0) Put(0, 8 - filled_);
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t accumulator_ = 0;
    int filled_ = 0;
};

// Code lengths of an optimal prefix code for freqs, none longer than maxBits.
// The code is always complete: with fewer than two used symbols, dummies are
// added so that two symbols get length 1.
std::vector<uint8_t> BuildLengths(std::vector<uint32_t> freqs, int maxBits) {
    const int n = int(freqs.size());
    int used = int(std::count_if(freqs.begin(), freqs.end(), [](uint32_t f) { return f > 0; }));
    for (int s = 0; used < 2 && s < n; ++s) {
        if (freqs[s] == 0) {
            freqs[s] = 1;
            ++used;
        }
    }
    std::vector<uint8_t> lengths(n);
    for (;;) {
        // Tree nodes: leaves first, then internal nodes; parent links give the depths.
        std::vector<int> parent(2 * n, -1);
        using Entry = std::pair<uint64_t, int>;  // (weight, node), lightest first
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int s = 0; s < n; ++s) {
            if (freqs[s] > 0) queue.push({freqs[s], s});
        }
        int next = n;
        while (queue.size() > 1) {
            Entry a = queue.top();
            queue.pop();
            Entry b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        int longest = 0;
        for (int s = 0; s < n; ++s) {
            int depth = 0;
            if (freqs[s] > 0) {
                for (int node = s; parent[node] >= 0; node = parent[node]) ++depth;
            }
            lengths[s] = uint8_t(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= maxBits) return lengths;
        // Flattening the weights shortens the deepest branches; all-equal weights
        // give depth ceil(log2(n)), which fits every limit used here.
        for (uint32_t& f : freqs) {
            if (f > 0) f = std::max<uint32_t>(1, f >> 1);
        }
    }
}

// A prefix code ready for BitWriter: codes bit-reversed, with their lengths.
struct Code {
    std::vector<uint16_t> bits;
    std::vector<uint8_t> lengths;
};

// Assigns the canonical codes of RFC 1951 section 3.2.2 to lengths.
Code CanonicalCode(const std::vector<uint8_t>& lengths) {
    int count[kMaxCodeBits + 1] = {};
    for (uint8_t len : lengths) ++count[len];
    count[0] = 0;
    uint16_t next[kMaxCodeBits + 2] = {};
    uint16_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        code = uint16_t((code + count[bits - 1]) << 1);
        next[bits] = code;
    }
    Code out{std::vector<uint16_t>(lengths.size()), lengths};
    for (size_t s = 0; s < lengths.size(); ++s) {
        int len = lengths[s];
        if (len == 0) continue;
        uint16_t value = next[len]++;
        uint16_t reversed = 0;
        for (int i = 0; i < len; ++i)
            reversed = uint16_t(reversed | (((value >> i) & 1) << (len - 1 - i)));
        out.bits[s] = reversed;
    }
    return out;
}

// The fixed literal/length code of RFC 1951 section 3.2.6.
const Code& FixedLiteralCode() {
    static const Code code = [] {
        std::vector<uint8_t> lengths(288);
        for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        return CanonicalCode(lengths);
    }();
    return code;
}

// The fixed distance code: 30 codes of 5 bits.
const Code& FixedDistanceCode() {
    static const Code code = CanonicalCode(std::vector<uint8_t>(kDistanceCodes, 5));
    return code;
}

// One item of the run-length coded code lengths: symbol 0-18 and its extra bits.
struct LengthItem {
    uint8_t symbol;
    uint8_t extra;
};

// Run-length codes the concatenated code lengths with symbols 16, 17 and 18.
std::vector<LengthItem> RunLengthCode(const std::vector<uint8_t>& lengths) {
    std::vector<LengthItem> items;
    for (size_t i = 0; i < lengths.size();) {
        const uint8_t len = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == len) ++run;
        size_t left = run;
        if (len == 0) {
            while (left >= 11) {
                size_t take = std::min<size_t>(left, 138);
                items.push_back({18, uint8_t(take - 11)});
                left -= take;
            }
            if (left >= 3) {
                items.push_back({17, uint8_t(left - 3)});
                left = 0;
            }
        } else {
            items.push_back({len, 0});
            --left;
            while (left >= 3) {
                size_t take = std::min<size_t>(left, 6);
                items.push_back({16, uint8_t(take - 3)});
                left -= take;
            }
        }
        for (; left > 0; --left) items.push_back({len, 0});
        i += run;
    }
    return items;
}

// Extra bits after a code-length symbol: 2, 3 and 7 for the repeats 16, 17, 18.
int CodeLengthExtraBits(int symbol) {
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

// Bits the block's symbols take with the given codes (end of block included).
uint64_t DataBits(const std::vector<Symbol>& symbols, const Code& literal, const Code& distance) {
    uint64_t bits = literal.lengths[kEndOfBlock];
    for (const Symbol& s : symbols) {
        if (s.length == 0) {
            bits += literal.lengths[s.value];
        } else {
            int li = LengthIndex(s.length);
            int di = DistanceIndex(s.value);
            bits += literal.lengths[257 + li] + kLengthExtra[li] + distance.lengths[di] +
                    kDistanceExtra[di];
        }
    }
    return bits;
}

// Writes the symbols and the end-of-block code.
void WriteData(BitWriter& out, const std::vector<Symbol>& symbols, const Code& literal,
               const Code& distance) {
    for (const Symbol& s : symbols) {
        if (s.length == 0) {
            out.Put(literal.bits[s.value], literal.lengths[s.value]);
            continue;
        }
        int li = LengthIndex(s.length);
        out.Put(literal.bits[257 + li], literal.lengths[257 + li]);
        out.Put(s.length - kLengthBase[li], kLengthExtra[li]);
        int di = DistanceIndex(s.value);
        out.Put(distance.bits[di], distance.lengths[di]);
        out.Put(s.value - kDistanceBase[di], kDistanceExtra[di]);
    }
    out.Put(literal.bits[kEndOfBlock], literal.lengths[kEndOfBlock]);
}

// A dynamic block's codes and its header, built from the block's symbols.
struct DynamicHeader {
    Code literal;
    Code distance;
    Code codeLengths;
    std::vector<LengthItem> items;
    int literalCount;
    int distanceCount;
    int codeLengthCount;

    // Bits of the header after BTYPE: counts, code-length code, coded lengths.
    uint64_t HeaderBits() const {
        uint64_t bits = 5 + 5 + 4 + 3 * uint64_t(codeLengthCount);
        for (const LengthItem& item : items) {
            bits += codeLengths.lengths[item.symbol] + CodeLengthExtraBits(item.symbol);
        }
        return bits;
    }
};

// Optimal complete codes for the block's symbols, with trailing unused codes trimmed.
DynamicHeader BuildDynamicHeader(const std::vector<Symbol>& symbols) {
    std::vector<uint32_t> literalFreqs(kLiteralCodes), distanceFreqs(kDistanceCodes);
    literalFreqs[kEndOfBlock] = 1;
    for (const Symbol& s : symbols) {
        if (s.length == 0) {
            ++literalFreqs[s.value];
        } else {
            ++literalFreqs[257 + LengthIndex(s.length)];
            ++distanceFreqs[DistanceIndex(s.value)];
        }
    }
    DynamicHeader h;
    h.literal = CanonicalCode(BuildLengths(literalFreqs, kMaxCodeBits));
    h.distance = CanonicalCode(BuildLengths(distanceFreqs, kMaxCodeBits));
    h.literalCount = kLiteralCodes;
    while (h.literalCount > 257 && h.literal.lengths[h.literalCount - 1] == 0) --h.literalCount;
    h.distanceCount = kDistanceCodes;
    while (h.distanceCount > 1 && h.distance.lengths[h.distanceCount - 1] == 0) --h.distanceCount;

    std::vector<uint8_t> all(h.literal.lengths.begin(), h.literal.lengths.begin() + h.literalCount);
    all.insert(all.end(), h.distance.lengths.begin(), h.distance.lengths.begin() + h.distanceCount);
    h.items = RunLengthCode(all);
    std::vector<uint32_t> itemFreqs(kCodeLengthCodes);
    for (const LengthItem& item : h.items) ++itemFreqs[item.symbol];
    h.codeLengths = CanonicalCode(BuildLengths(itemFreqs, kMaxCodeLengthBits));
    h.codeLengthCount = kCodeLengthCodes;
    while (h.codeLengthCount > 4 &&
           h.codeLengths.lengths[kCodeLengthOrder[h.codeLengthCount - 1]] == 0) {
        --h.codeLengthCount;
    }
    return h;
}

// Writes HLIT, HDIST, HCLEN, the code-length code and the coded lengths.
void WriteDynamicHeader(BitWriter& out, const DynamicHeader& h) {
    out.Put(h.literalCount - 257, 5);
    out.Put(h.distanceCount - 1, 5);
    out.Put(h.codeLengthCount - 4, 4);
    for (int i = 0; i < h.codeLengthCount; ++i)
        out.Put(h.codeLengths.lengths[kCodeLengthOrder[i]], 3);
    for (const LengthItem& item : h.items) {
        out.Put(h.codeLengths.bits[item.symbol], h.codeLengths.lengths[item.symbol]);
        out.Put(item.extra, CodeLengthExtraBits(item.symbol));
    }
}

// Writes one block holding symbols, which encode raw (the same bytes), in the
// shortest of the three block forms.
void WriteBlock(BitWriter& out, const std::vector<Symbol>& symbols, const uint8_t* raw,
                size_t rawSize, bool final) {
    const DynamicHeader dynamic = BuildDynamicHeader(symbols);
    const uint64_t dynamicBits =
        3 + dynamic.HeaderBits() + DataBits(symbols, dynamic.literal, dynamic.distance);
    const uint64_t fixedBits = 3 + DataBits(symbols, FixedLiteralCode(), FixedDistanceCode());
    const size_t storedBlocks = std::max<size_t>(1, (rawSize + kMaxStored - 1) / kMaxStored);
    // Each stored block: 3 header bits, at most 7 padding bits, LEN and NLEN.
    const uint64_t storedBits = storedBlocks * (3 + 7 + 32) + 8 * uint64_t(rawSize);

    if (storedBits < dynamicBits && storedBits < fixedBits) {
        size_t done = 0;
        for (size_t b = 0; b < storedBlocks; ++b) {
            const size_t len = std::min(kMaxStored, rawSize - done);
            out.Put((final && b + 1 == storedBlocks) ? 1 : 0, 1);
            out.Put(0, 2);
            out.AlignToByte();
            out.Put(uint32_t(len), 16);
            out.Put(uint32_t(~len) & 0xFFFF, 16);
            for (size_t i = 0; i < len; ++i) out.Put(raw[done + i], 8);
            done += len;
        }
    } else if (fixedBits <= dynamicBits) {
        out.Put(final ? 1 : 0, 1);
        out.Put(1, 2);
        WriteData(out, symbols, FixedLiteralCode(), FixedDistanceCode());
    } else {
        out.Put(final ? 1 : 0, 1);
        out.Put(2, 2);
        WriteDynamicHeader(out, dynamic);
        WriteData(out, symbols, dynamic.literal, dynamic.distance);
    }
}

// Finds LZ77 matches through hash chains over the last 32 KiB.
class Matcher {
  public:
    Matcher(const uint8_t* data, size_t size)
        : data_(data), size_(size), head_(size_t(1) << kHashBits, -1), prev_(kWindowSize, -1) {}

    // Makes pos findable by later searches; positions must be inserted in order.
    void Insert(size_t pos) {
        if (pos + kMinMatch > size_) return;
        const uint32_t h = Hash(pos);
        prev_[pos % kWindowSize] = head_[h];
        head_[h] = int32_t(pos);
    }

    // Longest match for pos among the inserted positions within the window;
    // length 0 when none of at least kMinMatch bytes is worth sending.
    Symbol Longest(size_t pos) const {
        Symbol best{0, 0};
        if (pos + kMinMatch > size_) return best;
        const int limit = int(std::min<size_t>(kMaxMatch, size_ - pos));
        const uint8_t* here = data_ + pos;
        int bestLength = kMinMatch - 1;
        int chain = kMaxChain;
        for (int32_t cand = head_[Hash(pos)]; cand >= 0 && chain-- > 0;
             cand = prev_[cand % kWindowSize]) {
            const size_t distance = pos - size_t(cand);
            if (distance > size_t(kWindowSize)) break;
            const uint8_t* there = data_ + cand;
            if (there[bestLength] != here[bestLength] || there[0] != here[0]) continue;
            int length = 0;
            while (length < limit && there[length] == here[length]) ++length;
            if (length > bestLength &&
                !(length == kMinMatch && distance > size_t(kFarShortMatch))) {
                bestLength = length;
                best = {uint16_t(length), uint16_t(distance)};
                if (length >= kNiceMatch || length == limit) break;
            }
        }
        return best;
    }

  private:
    // Multiplicative hash of the 3 bytes at pos into kHashBits bits.
    uint32_t Hash(size_t pos) const {
        const uint32_t v =
            uint32_t(data_[pos]) | uint32_t(data_[pos + 1]) << 8 | uint32_t(data_[pos + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<int32_t> head_;
    std::vector<int32_t> prev_;
};

}  // namespace

std::vector<uint8_t> DeflateRaw(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    BitWriter writer(out);
    Matcher matcher(data, size);
    std::vector<Symbol> symbols;
    size_t blockStart = 0;
    size_t pos = 0;
    Symbol pending = matcher.Longest(0);  // the match at pos, searched before pos was inserted
    while (pos < size) {
        const Symbol match = pending;
        matcher.Insert(pos);
        // Lazy step: a longer match one byte later wins over this one.
        Symbol next{0, 0};
        bool deferred = false;
        if (match.length > 0 && match.length < kNiceMatch) {
            next = matcher.Longest(pos + 1);
            deferred = next.length > match.length;
        }
        if (match.length == 0 || deferred) {
            symbols.push_back({0, data[pos]});
            ++pos;
            pending = deferred ? next : matcher.Longest(pos);
        } else {
            symbols.push_back(match);
            for (size_t i = 1; i < match.length; ++i) matcher.Insert(pos + i);
            pos += match.length;
            pending = matcher.Longest(pos);
        }
        if (symbols.size() >= kBlockSymbols) {
            WriteBlock(writer, symbols, data + blockStart, pos - blockStart, false);
            symbols.clear();
            blockStart = pos;
        }
    }
    WriteBlock(writer, symbols, data + blockStart, size - blockStart, true);
    writer.AlignToByte();
    return out;
}

uint32_t Adler32(const uint8_t* data, size_t size) {
    constexpr uint32_t kModulus = 65521;
    uint32_t a = 1, b = 0;
    while (size > 0) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
        const size_t run = std::min<size_t>(size, 5552);
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
        data += run;
        size -= run;
    }
    return b << 16 | a;
}

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size) {
    const uint8_t cmf = 0x78;  // method 8 (deflate), 32 KiB window
    uint8_t flg = 3 << 6;      // level: maximum compression
    flg = uint8_t(flg + 31 - (cmf * 256 + flg) % 31);
    std::vector<uint8_t> out{cmf, flg};
    const std::vector<uint8_t> body = DeflateRaw(data, size);
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t adler = Adler32(data, size);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(adler >> shift));
    return out;
}
