// GDI raster operations against pixman on the same pixel buffers: AlphaBlend against
// pixman's OVER, BitBlt against pixman's SRC and against memcpy of the same rows.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "bench_common.h"
#include "pixman_surface.h"

namespace {

constexpr int kSurface = 2048;

// A premultiplied pixel from straight colour and alpha.
uint32_t Premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// A stamp: an opaque disc with a soft 6-pixel rim, transparent corners.
void PaintSprite(Surface& s) {
    double c = (s.width - 1) / 2.0, radius = s.width / 2.0 - 2;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            double d = std::hypot(x - c, y - c);
            double a = std::clamp((radius - d) / 6.0, 0.0, 1.0);
            s.At(x, y) = Premultiplied(200, 40 + x, 90 + y, static_cast<uint32_t>(a * 255));
        }
    }
}

// A photo: noisy colours, opaque except a soft 24-pixel border fading out.
void PaintPhoto(Surface& s) {
    std::mt19937 rng(1);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            int edge = std::min({x, y, s.width - 1 - x, s.height - 1 - y});
            uint32_t a = edge >= 24 ? 255 : static_cast<uint32_t>(edge * 255 / 24);
            s.At(x, y) = Premultiplied(rng() & 0xFF, (x + y) & 0xFF, (x * 3) & 0xFF, a);
        }
    }
}

// A destination with something on it.
void PaintBackground(Surface& s) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.At(x, y) = 0xFF000000u | (x * 7 + y * 13);
}

struct BlendInput {
    const char* name;
    int width, height, x, y;
    void (*paint)(Surface&);
};

const BlendInput kBlendInputs[] = {
    {"sprite96", 96, 96, 700, 500, PaintSprite},
    {"photo1024x768", 1024, 768, 300, 200, PaintPhoto},
};

// Reports pixels per second as the items rate.
void SetPixels(benchmark::State& state, int64_t pixels) {
    state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_AlphaBlend(benchmark::State& state, const BlendInput* in) {
    Surface dst(kSurface, kSurface), src(in->width, in->height);
    PaintBackground(dst);
    in->paint(src);
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state) {
        AlphaBlend(dst.dc, in->x, in->y, in->width, in->height, src.dc, 0, 0, in->width, in->height,
                   over);
        benchmark::ClobberMemory();
    }
    SetPixels(state, int64_t{in->width} * in->height);
}

void BM_PixmanOver(benchmark::State& state, const BlendInput* in) {
    Surface dst(kSurface, kSurface), src(in->width, in->height);
    PaintBackground(dst);
    in->paint(src);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, in->x,
                                 in->y, in->width, in->height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, int64_t{in->width} * in->height);
}

// BitBlt of a 640 x 480 window's worth out of a 2048 x 2048 surface, as a repaint does.
constexpr int kBlitW = 640, kBlitH = 480;

void BM_BitBlt(benchmark::State& state) {
    Surface src(kSurface, kSurface), dst(kBlitW, kBlitH);
    PaintBackground(src);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kBlitW, kBlitH, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    SetPixels(state, int64_t{kBlitW} * kBlitH);
}

void BM_PixmanSrc(benchmark::State& state) {
    Surface src(kSurface, kSurface), dst(kBlitW, kBlitH);
    PaintBackground(src);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 kBlitW, kBlitH);
        benchmark::ClobberMemory();
    }
    SetPixels(state, int64_t{kBlitW} * kBlitH);
}

void BM_Memcpy(benchmark::State& state) {
    Surface src(kSurface, kSurface), dst(kBlitW, kBlitH);
    PaintBackground(src);
    for (auto _ : state) {
        for (int y = 0; y < kBlitH; ++y) std::memcpy(&dst.At(0, y), &src.At(0, y), kBlitW * 4);
        benchmark::ClobberMemory();
    }
    SetPixels(state, int64_t{kBlitW} * kBlitH);
}

void Register() {
    for (const BlendInput& in : kBlendInputs) {
        benchmark::RegisterBenchmark((std::string("AlphaBlend/") + in.name).c_str(), BM_AlphaBlend,
                                     &in);
        benchmark::RegisterBenchmark((std::string("PixmanOver/") + in.name).c_str(), BM_PixmanOver,
                                     &in);
    }
    benchmark::RegisterBenchmark("BitBlt/640x480", BM_BitBlt);
    benchmark::RegisterBenchmark("PixmanSrc/640x480", BM_PixmanSrc);
    benchmark::RegisterBenchmark("Memcpy/640x480", BM_Memcpy);
}

// AlphaBlend at 0.8 times pixman's speed or better is at most 1.25 times its time.
const bool registered = AddBenchmarkSetup(Register);
const bool blendTarget = AddRatioTarget("AlphaBlend", "PixmanOver", 1.25);
const bool blitTarget = AddRatioTarget("BitBlt", "Memcpy", 1.2);
const bool blitPixmanTarget = AddRatioTarget("BitBlt", "PixmanSrc", 1.2);

}  // namespace
