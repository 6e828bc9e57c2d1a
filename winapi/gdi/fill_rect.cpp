// Filling rectangles with a brush.
#include <vector>

#include "gdi/raster.h"

using namespace winapi::gdi;

// Paints the part of *lprc inside the DC's bitmap with hbr, or with the DC's selected brush
// (white by default) when hbr is null; a null-style brush paints nothing. Empty or inverted
// rectangles paint nothing and still succeed. Returns nonzero; 0 for: an invalid DC, a null
// rectangle, a non-null hbr that is not a brush.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto lock = LockGdi();
    DeviceContext* dc = LookupDC(hDC);
    if (dc == nullptr || lprc == nullptr) return 0;
    Brush* brush = LookupAs<Brush>(hbr != nullptr ? hbr : dc->brush, Kind::Brush);
    if (brush == nullptr) return 0;
    Bitmap* b = dc->bitmap;
    if (brush->log.lbStyle == BS_NULL || b == nullptr) return 1;
    Span xs = ClipSpan(lprc->left, lprc->right, b->width);
    Span ys = ClipSpan(lprc->top, lprc->bottom, b->height);
    if (xs.Empty() || ys.Empty()) return 1;
    AddDamage(*dc, xs, ys);

    uint32_t colour = BgrxFromColorref(brush->log.lbColor);
    int count = xs.end - xs.begin;
    if (b->format.IsBgrx()) {
        for (int y = ys.begin; y < ys.end; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(b->Row(y)) + xs.begin;
            std::fill_n(row, count, colour);
        }
        return 1;
    }
    std::vector<uint32_t> line(static_cast<size_t>(count), colour);
    for (int y = ys.begin; y < ys.end; ++y)
        EncodeRow(b->format, line.data(), count, b->Row(y), xs.begin);
    return 1;
}
