// Test-only views into GDI (gdi_testing.h).
#include <gdi_testing.h>

#include "gdi/blend_kernel.h"
#include "gdi/raster.h"

namespace winapi::testing {

using namespace gdi;

// Live GDI objects by kind; stock objects are not counted.
GdiObjectCounts CountGdiObjects() {
    auto lock = LockGdi();
    GdiObjectCounts counts{LiveObjects(Kind::Bitmap),   LiveObjects(Kind::MemoryDC),
                           LiveObjects(Kind::WindowDC), LiveObjects(Kind::Brush),
                           LiveObjects(Kind::Pen),      LiveObjects(Kind::Font)};
    counts.total = counts.bitmaps + counts.memoryDCs + counts.windowDCs + counts.brushes +
                   counts.pens + counts.fonts;
    return counts;
}

// Reads a bitmap, or the bitmap selected into a DC; empty for anything else.
GdiPixels ReadGdiPixels(HGDIOBJ bitmapOrDC) {
    auto lock = LockGdi();
    const Bitmap* b = LookupAs<Bitmap>(bitmapOrDC, Kind::Bitmap);
    if (b == nullptr) b = TargetOf(static_cast<HDC>(bitmapOrDC));
    GdiPixels out;
    if (b == nullptr) return out;
    out.width = b->width;
    out.height = b->height;
    out.pixels.resize(static_cast<size_t>(b->width) * b->height);
    for (int y = 0; y < b->height; ++y)
        DecodeRow(b->format, b->Row(y), 0, b->width,
                  &out.pixels[static_cast<size_t>(y) * b->width]);
    return out;
}

// The AlphaBlend row kernel's roads, slowest first.
std::vector<BlendRowRoad> BlendRowRoads() {
    std::vector<BlendRowRoad> roads;
    for (const BlendRoad& road : BlendRoads()) roads.push_back({road.name, road.row});
    return roads;
}

}  // namespace winapi::testing
