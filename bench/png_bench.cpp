// InflateBuffer against zlib's raw inflate on the same deflate streams, and
// DecodePng against libpng decoding the same file from memory.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "bench_common.h"
#include "png/inflate.h"
#include "png/png_reader.h"

namespace {

// A PNG input with its one IDAT's deflate data (zlib header and Adler-32 cut off).
struct Input {
    std::string name;
    std::vector<unsigned char> file;
    std::vector<unsigned char> deflate;
    uint32_t rowBytesTotal = 0;  // the inflated size: rows with their filter bytes
};

// The big-endian 32-bit value at p.
uint32_t BigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Fills deflate and rowBytesTotal from the file's IHDR and single IDAT; false
// when the file is not an 8-bit RGB(A) PNG with exactly one IDAT.
bool SplitPng(Input& in) {
    const std::vector<unsigned char>& f = in.file;
    if (f.size() < 33 || BigEndian(&f[8]) != 13 || std::memcmp(&f[12], "IHDR", 4) != 0)
        return false;
    const uint32_t width = BigEndian(&f[16]), height = BigEndian(&f[20]);
    if (f[24] != 8 || (f[25] != 2 && f[25] != 6)) return false;
    in.rowBytesTotal = (width * (f[25] == 6 ? 4 : 3) + 1) * height;
    int idats = 0;
    for (size_t p = 33; p + 12 <= f.size();) {
        const uint32_t len = BigEndian(&f[p]);
        if (len > f.size() - p - 12) return false;
        if (std::memcmp(&f[p + 4], "IDAT", 4) == 0) {
            if (len < 6) return false;
            in.deflate.assign(f.begin() + p + 8 + 2, f.begin() + p + 8 + len - 4);
            ++idats;
        }
        p += 12 + len;
    }
    return idats == 1;
}

// zlib's raw inflate of in.deflate into out; false unless the stream ends exactly.
bool ZlibInflate(z_stream& zs, const Input& in, std::vector<unsigned char>& out) {
    if (inflateReset(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.deflate.data());
    zs.avail_in = uInt(in.deflate.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    return inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.avail_out == 0;
}

// InflateBuffer of in.deflate into out; false unless it fills out from the whole input.
bool OursInflate(const Input& in, std::vector<unsigned char>& out) {
    uint32_t destLen = uint32_t(out.size()), sourceLen = uint32_t(in.deflate.size());
    return InflateBuffer(out.data(), &destLen, in.deflate.data(), &sourceLen) == kInflateOk &&
           destLen == out.size() && sourceLen == in.deflate.size();
}

struct MemorySource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// PngReadCallback over the file in memory; skips may pass the end, as fseek's do.
int ReadFromMemory(void* buffer, uint32_t count, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    if (buffer) {
        if (src->size - std::min(src->pos, src->size) < count) return 0;
        std::memcpy(buffer, src->data + src->pos, count);
    }
    src->pos += count;
    return 1;
}

// DecodePng of the whole file; null on failure.
PngImage* OursDecode(const Input& in) {
    MemorySource src{in.file.data(), in.file.size(), 0};
    return DecodePng(ReadFromMemory, &src);
}

// libpng's read function over the file in memory.
void LibpngRead(png_structp png, png_bytep out, size_t count) {
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (src->size - src->pos < count) png_error(png, "read past the end");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

// libpng's decode state; it lives outside the frame that calls setjmp.
struct LibpngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    unsigned char* pixels = nullptr;
    size_t rowBytes = 0;
    uint32_t height = 0;
};

// Decodes the whole file with libpng into d.pixels (malloc'd, rows without
// filter bytes); false on failure, with everything released.
bool LibpngDecodeInto(LibpngDecode& d, const Input& in) {
    MemorySource src{in.file.data(), in.file.size(), 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!d.png) return false;
    d.info = png_create_info_struct(d.png);
    if (!d.info || setjmp(png_jmpbuf(d.png))) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        std::free(d.rows);
        std::free(d.pixels);
        d.rows = nullptr;
        d.pixels = nullptr;
        return false;
    }
    png_set_read_fn(d.png, &src, LibpngRead);
    png_read_info(d.png, d.info);
    d.height = png_get_image_height(d.png, d.info);
    d.rowBytes = png_get_rowbytes(d.png, d.info);
    d.pixels = static_cast<unsigned char*>(std::malloc(d.rowBytes * d.height));
    d.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * d.height));
    if (!d.pixels || !d.rows) png_error(d.png, "out of memory");
    for (uint32_t y = 0; y < d.height; ++y) d.rows[y] = d.pixels + y * d.rowBytes;
    png_read_image(d.png, d.rows);
    png_read_end(d.png, nullptr);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    std::free(d.rows);
    d.rows = nullptr;
    return true;
}

// Checks once, before timing, that both sides produce the same bytes; returns
// an error text for the benchmark to report, or empty.
std::string Verify(const Input& in) {
    std::vector<unsigned char> ours(in.rowBytesTotal), theirs(in.rowBytesTotal);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return "inflateInit2 failed";
    const bool zlibOk = ZlibInflate(zs, in, theirs);
    inflateEnd(&zs);
    if (!zlibOk) return "zlib cannot inflate the input";
    if (!OursInflate(in, ours) || ours != theirs) return "InflateBuffer output differs from zlib's";

    LibpngDecode d;
    if (!LibpngDecodeInto(d, in)) return "libpng cannot decode the input";
    PngImage* image = OursDecode(in);
    bool same = image && image->height == d.height;
    for (uint32_t y = 0; same && y < d.height; ++y) {
        const unsigned char* row = PngImageRows(image) + y * (d.rowBytes + 1) + 1;
        same = std::memcmp(row, d.pixels + y * d.rowBytes, d.rowBytes) == 0;
    }
    std::free(image);
    std::free(d.pixels);
    return same ? "" : "DecodePng output differs from libpng's";
}

// The subject's and the reference's timed loops; each reports the inflated bytes.
void BenchInflateBuffer(benchmark::State& state, const Input* in) {
    std::vector<unsigned char> out(in->rowBytesTotal);
    for (auto _ : state) {
        if (!OursInflate(*in, out)) {
            state.SkipWithError("InflateBuffer failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in->rowBytesTotal);
}

// The reference at its cheapest: one inflate state, reset for every run.
void BenchZlib(benchmark::State& state, const Input* in) {
    std::vector<unsigned char> out(in->rowBytesTotal);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) {
        state.SkipWithError("inflateInit2 failed");
        return;
    }
    for (auto _ : state) {
        if (!ZlibInflate(zs, *in, out)) {
            state.SkipWithError("zlib inflate failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    inflateEnd(&zs);
    state.SetBytesProcessed(int64_t(state.iterations()) * in->rowBytesTotal);
}

// The whole decode per run, result freed.
void BenchDecodePng(benchmark::State& state, const Input* in) {
    for (auto _ : state) {
        PngImage* image = OursDecode(*in);
        if (!image) {
            state.SkipWithError("DecodePng failed");
            break;
        }
        benchmark::DoNotOptimize(image);
        std::free(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in->rowBytesTotal);
}

// Everything included: structs, row pointers and pixel buffer made and freed per run.
void BenchLibpng(benchmark::State& state, const Input* in) {
    for (auto _ : state) {
        LibpngDecode d;
        if (!LibpngDecodeInto(d, *in)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(d.pixels);
        std::free(d.pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in->rowBytesTotal);
}

// Registers one benchmark, reported in milliseconds.
template <class Fn, class Arg>
void Register(const std::string& name, Fn fn, Arg arg) {
    benchmark::RegisterBenchmark(name.c_str(), fn, arg)->Unit(benchmark::kMillisecond);
}

// Stands in for a subject whose output differs from the reference's.
void Fail(benchmark::State& state, const std::string* error) {
    state.SkipWithError(error->c_str());
}

// Inputs: the program's picture, a sprite and two photographs prepared by scripts/bench.
void RegisterPngBenchmarks() {
    struct Source {
        const char* name;
        bool prepared;  // in the bench data folder rather than in the assets
        const char* file;
    };
    static const Source sources[] = {
        {"london", false, "london.png"},
        {"sprite128", true, "sprite128.png"},
        {"photo1024", true, "photo1024x768.png"},
        {"photo2048", true, "photo2048.png"},
    };
    static std::deque<Input> inputs;
    static std::deque<std::string> errors;
    for (const Source& s : sources) {
        const std::string path = (s.prepared ? BenchDataDir() : AssetsDir()) + "/" + s.file;
        Input in{s.name, ReadWholeFile(path), {}, 0};
        if (in.file.empty()) {
            std::fprintf(stderr, "png_bench: no %s (scripts/bench prepares it); %s skipped\n",
                         path.c_str(), s.name);
            continue;
        }
        if (!SplitPng(in)) {
            std::fprintf(stderr,
                         "png_bench: %s is not an 8-bit RGB(A) PNG with one IDAT; skipped\n",
                         path.c_str());
            continue;
        }
        const Input* input = &inputs.emplace_back(std::move(in));
        const std::string error = Verify(*input);
        const std::string suffix = "/" + input->name;
        if (error.empty()) {
            Register("InflateBuffer" + suffix, BenchInflateBuffer, input);
            Register("DecodePng" + suffix, BenchDecodePng, input);
        } else {
            const std::string* text = &errors.emplace_back(error);
            Register("InflateBuffer" + suffix, Fail, text);
            Register("DecodePng" + suffix, Fail, text);
        }
        Register("zlib" + suffix, BenchZlib, input);
        Register("libpng" + suffix, BenchLibpng, input);
    }
}

[[maybe_unused]] const bool kRegistered = AddBenchmarkSetup(RegisterPngBenchmarks) &&
                                          AddRatioTarget("InflateBuffer", "zlib", 1.8) &&
                                          AddRatioTarget("DecodePng", "libpng", 1.5);

}  // namespace
