// InflateBuffer on arbitrary data: the first two bytes are an output capacity
// (little-endian), the rest is the deflate data. Every input is decoded in
// count-only mode and into buffers of that capacity, of the counted size and
// one byte less, and the outcomes must agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "png/inflate.h"

namespace {

constexpr uint32_t kGuard = 64;
constexpr unsigned char kCanary = 0xA5;

void Fail(const char* what, int result) {
    std::fprintf(stderr, "inflate_fuzzer: %s (result %d)\n", what, result);
    std::abort();
}

void Check(bool ok, const char* what, int result) {
    if (!ok) Fail(what, result);
}

struct Outcome {
    int result;
    uint32_t outLen;
    uint32_t inLen;
    std::unique_ptr<unsigned char[]> out;  // null in count-only mode
};

// Decodes into capacity bytes followed by a guard that must stay untouched
// (count-only when capacity is negative), and checks the written-back lengths.
Outcome Decode(const unsigned char* data, uint32_t size, int64_t capacity) {
    Outcome o{0, 0, size, nullptr};
    const uint32_t passedOut = capacity < 0 ? 12345u : static_cast<uint32_t>(capacity);
    o.outLen = passedOut;
    if (capacity < 0) {
        o.result = InflateBuffer(nullptr, &o.outLen, data, &o.inLen);
    } else {
        o.out.reset(new unsigned char[capacity + kGuard]);
        std::memset(o.out.get(), kCanary, capacity + kGuard);
        o.result = InflateBuffer(o.out.get(), &o.outLen, data, &o.inLen);
        for (uint32_t i = 0; i < kGuard; ++i) {
            Check(o.out[capacity + i] == kCanary, "wrote past the capacity", o.result);
        }
    }
    Check(o.result >= kInflateDistanceTooFar && o.result <= kInflateNeedInput, "unknown result",
          o.result);
    if (o.result > kInflateOk) {
        Check(o.outLen == passedOut && o.inLen == size, "lengths written back for 1 or 2",
              o.result);
    } else {
        Check(o.inLen <= size, "took more input than given", o.result);
        Check(capacity < 0 || o.outLen <= passedOut, "produced more than the capacity", o.result);
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2 || size - 2 > UINT32_MAX) return 0;
    const uint32_t capacity = bytes[0] | bytes[1] << 8;
    const unsigned char* data = bytes + 2;
    const auto dataSize = static_cast<uint32_t>(size - 2);

    const Outcome counted = Decode(data, dataSize, -1);
    Check(counted.result != kInflateOutputFull, "output full in count-only mode", counted.result);

    const Outcome stored = Decode(data, dataSize, capacity);
    if (stored.result <= kInflateOk) {
        Check(stored.result == counted.result && stored.outLen == counted.outLen &&
                  stored.inLen == counted.inLen,
              "storing changed the outcome", stored.result);
    } else if (stored.result == kInflateOutputFull && counted.result <= kInflateOk) {
        Check(counted.outLen > capacity, "output full below the counted size", counted.result);
    }
    if (counted.result > kInflateOk) return 0;
    if (counted.outLen <= capacity) {
        Check(stored.result == counted.result, "room enough yet a different result", stored.result);
    }

    // The counted size is enough, one byte less is not.
    const Outcome exact = Decode(data, dataSize, counted.outLen);
    Check(exact.result == counted.result && exact.outLen == counted.outLen &&
              exact.inLen == counted.inLen,
          "exact capacity changed the outcome", exact.result);
    if (stored.result <= kInflateOk) {
        Check(std::memcmp(exact.out.get(), stored.out.get(), counted.outLen) == 0,
              "different bytes at different capacities", stored.result);
    }
    if (counted.outLen > 0) {
        const Outcome shortBy1 = Decode(data, dataSize, counted.outLen - 1);
        Check(shortBy1.result == kInflateOutputFull, "one byte short yet not full",
              shortBy1.result);
    }
    return 0;
}
