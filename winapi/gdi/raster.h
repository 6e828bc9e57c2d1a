// What the raster operations share: finding a DC's pixels and clipping rectangles.
#pragma once

#include <algorithm>

#include "gdi/gdi_objects.h"
#include "gdi/handle_table.h"

namespace winapi::gdi {

// The bitmap drawing through hdc lands in (a memory DC's selection, a window DC's surface);
// null for an invalid DC.
inline Bitmap* TargetOf(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc == nullptr ? nullptr : dc->bitmap;
}

// A half-open span [begin, end) of pixels on one axis.
struct Span {
    int begin;
    int end;
    bool Empty() const { return begin >= end; }
};

// The part of [begin, end) inside [0, limit); empty when end <= begin.
inline Span ClipSpan(int64_t begin, int64_t end, int limit) {
    int64_t b = std::max<int64_t>(begin, 0);
    int64_t e = std::min<int64_t>(end, limit);
    return b >= e ? Span{0, 0} : Span{static_cast<int>(b), static_cast<int>(e)};
}

// Adds the pixels [xs) x [ys) that drawing wrote to a window DC's damage, so USER presents
// them; other DCs keep none.
inline void AddDamage(DeviceContext& dc, Span xs, Span ys) {
    if (dc.kind != Kind::WindowDC || xs.Empty() || ys.Empty()) return;
    RECT written = {xs.begin, ys.begin, xs.end, ys.end};
    if (dc.damage.left >= dc.damage.right || dc.damage.top >= dc.damage.bottom) {
        dc.damage = written;
        return;
    }
    dc.damage.left = std::min(dc.damage.left, written.left);
    dc.damage.top = std::min(dc.damage.top, written.top);
    dc.damage.right = std::max(dc.damage.right, written.right);
    dc.damage.bottom = std::max(dc.damage.bottom, written.bottom);
}

}  // namespace winapi::gdi
