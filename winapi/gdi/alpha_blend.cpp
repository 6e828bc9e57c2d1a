// AlphaBlend: premultiplied source-over between DCs, stretched nearest-neighbour.
#include <vector>

#include "gdi/blend_kernel.h"
#include "gdi/raster.h"

using namespace winapi::gdi;

namespace {

// True when [a0, a0 + aSize) and [b0, b0 + bSize) share a point.
bool Overlap(int64_t a0, int64_t aSize, int64_t b0, int64_t bSize) {
    return a0 < b0 + bSize && b0 < a0 + aSize;
}

// A source row as the kernel wants it: with a constant alpha below 255 every byte becomes
// round(byte x constant / 255); without per-pixel alpha (AlphaFormat 0) the pixel's alpha
// is taken as 255 first, so the constant alone weighs source against destination.
void ApplyConstantAlpha(uint32_t* row, int count, uint32_t constant, bool perPixel) {
    for (int i = 0; i < count; ++i) {
        uint32_t p = perPixel ? row[i] : row[i] | 0xFF000000u;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= Div255Round(((p >> shift) & 0xFF) * constant) << shift;
        row[i] = out;
    }
}

}  // namespace

// Blends the wSrc x hSrc rectangle at (xoriginSrc, yoriginSrc) of hdcSrc's bitmap over the
// wDest x hDest rectangle at (xoriginDest, yoriginDest) of hdcDest's, clipped to the
// destination; each byte becomes s + round(d x (255 - sa) / 255) (see blend_kernel.h for
// the rounding and the clamp of badly premultiplied sources). Differing sizes sample the
// source pixel under each destination pixel's centre. A zero-size rectangle draws nothing
// and succeeds. FALSE for: an invalid DC, a BlendOp other than AC_SRC_OVER, non-zero
// BlendFlags, an unknown AlphaFormat, AC_SRC_ALPHA with a source that is not 32-bit, a
// negative size, a source rectangle not inside the source bitmap, and overlapping rectangles
// in one bitmap.
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
    auto lock = LockGdi();
    Bitmap* dst = TargetOf(hdcDest);
    Bitmap* src = TargetOf(hdcSrc);
    if (dst == nullptr || src == nullptr) return FALSE;
    if (ftn.BlendOp != AC_SRC_OVER || ftn.BlendFlags != 0 ||
        (ftn.AlphaFormat != 0 && ftn.AlphaFormat != AC_SRC_ALPHA))
        return FALSE;
    bool perPixel = ftn.AlphaFormat == AC_SRC_ALPHA;
    if (perPixel && src->format.bitsPerPixel != 32) return FALSE;
    if (wSrc < 0 || hSrc < 0 || wDest < 0 || hDest < 0) return FALSE;
    if (xoriginSrc < 0 || yoriginSrc < 0 || int64_t{xoriginSrc} + wSrc > src->width ||
        int64_t{yoriginSrc} + hSrc > src->height)
        return FALSE;
    if (wSrc == 0 || hSrc == 0 || wDest == 0 || hDest == 0) return TRUE;
    if (src == dst && Overlap(xoriginDest, wDest, xoriginSrc, wSrc) &&
        Overlap(yoriginDest, hDest, yoriginSrc, hSrc))
        return FALSE;

    Span xs = ClipSpan(xoriginDest, int64_t{xoriginDest} + wDest, dst->width);
    Span ys = ClipSpan(yoriginDest, int64_t{yoriginDest} + hDest, dst->height);
    if (xs.Empty() || ys.Empty()) return TRUE;
    AddDamage(*LookupDC(hdcDest), xs, ys);

    int count = xs.end - xs.begin;
    bool straight = wSrc == wDest && hSrc == hDest;
    bool direct = straight && perPixel && ftn.SourceConstantAlpha == 255 && src->format.IsBgrx();
    bool dstDirect = dst->format.IsBgrx();
    std::vector<uint32_t> srcLine(direct ? 0 : static_cast<size_t>(wSrc));
    std::vector<uint32_t> sampled(direct || straight ? 0 : static_cast<size_t>(count));
    std::vector<uint32_t> dstLine(dstDirect ? 0 : static_cast<size_t>(count));
    std::vector<int> columns;
    if (!straight) {
        for (int x = xs.begin; x < xs.end; ++x)
            columns.push_back(static_cast<int>((2 * (int64_t{x} - xoriginDest) + 1) * wSrc /
                                               (2 * int64_t{wDest})));
    }
    int firstColumn = xs.begin - xoriginDest;  // of the source rectangle, when straight

    for (int y = ys.begin; y < ys.end; ++y) {
        int64_t oy = int64_t{y} - yoriginDest;
        int sy = yoriginSrc +
                 static_cast<int>(straight ? oy : (2 * oy + 1) * hSrc / (2 * int64_t{hDest}));
        const uint32_t* s;
        if (direct) {
            s = reinterpret_cast<const uint32_t*>(src->Row(sy)) + xoriginSrc + firstColumn;
        } else {
            DecodeRow(src->format, src->Row(sy), xoriginSrc, wSrc, srcLine.data());
            if (ftn.SourceConstantAlpha != 255 || !perPixel)
                ApplyConstantAlpha(srcLine.data(), wSrc, ftn.SourceConstantAlpha, perPixel);
            if (straight) {
                s = srcLine.data() + firstColumn;
            } else {
                for (int i = 0; i < count; ++i) sampled[i] = srcLine[columns[i]];
                s = sampled.data();
            }
        }
        uint8_t* row = dst->Row(y);
        if (dstDirect) {
            BlendRowFast(reinterpret_cast<uint32_t*>(row) + xs.begin, s, count);
        } else {
            DecodeRow(dst->format, row, xs.begin, count, dstLine.data());
            BlendRowFast(dstLine.data(), s, count);
            EncodeRow(dst->format, dstLine.data(), count, row, xs.begin);
        }
    }
    return TRUE;
}
