// Describing GDI objects: BITMAP, DIBSECTION, LOGBRUSH, LOGPEN, LOGFONTW.
#include <cstring>

#include "gdi/gdi_objects.h"
#include "gdi/handle_table.h"

namespace {

using namespace winapi::gdi;

// The BITMAP of any bitmap.
BITMAP DescribeBitmap(const Bitmap& b) {
    BITMAP bm{};
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b.format.bitsPerPixel);
    // Device bitmaps report rows padded to 2 bytes and no pixel pointer, as real ones do.
    bm.bmWidthBytes = b.dibSection ? b.stride : (b.width * b.format.bitsPerPixel + 15) / 16 * 2;
    bm.bmBits = b.dibSection ? b.pixels.get() : nullptr;
    return bm;
}

// Heights are positive whatever the row order; small tables are reported at full size and
// 16-bit sections as BI_BITFIELDS with their masks, as the real system describes them.
DIBSECTION DescribeSection(const Bitmap& b) {
    DIBSECTION ds{};
    ds.dsBm = DescribeBitmap(b);
    BITMAPINFOHEADER& h = ds.dsBmih;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = b.width;
    h.biHeight = b.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b.format.bitsPerPixel);
    h.biCompression = b.format.bitsPerPixel == 16 ? BI_BITFIELDS : b.format.compression;
    h.biSizeImage = static_cast<DWORD>(b.stride) * static_cast<DWORD>(b.height);
    h.biXPelsPerMeter = b.header.biXPelsPerMeter;
    h.biYPelsPerMeter = b.header.biYPelsPerMeter;
    h.biClrUsed = static_cast<DWORD>(b.palette.size());
    if (h.biCompression == BI_BITFIELDS) std::memcpy(ds.dsBitfields, b.format.masks, 12);
    return ds;
}

// Copies size bytes into pv when c allows; returns what GetObjectW returns.
int Fill(const void* data, int size, int c, LPVOID pv) {
    if (pv == nullptr) return size;
    if (c < size) return 0;
    std::memcpy(pv, data, static_cast<size_t>(size));
    return size;
}

}  // namespace

// Describes h into pv and returns the bytes written. A DIB section fills a DIBSECTION when c
// allows, else a BITMAP; a device bitmap only ever a BITMAP; brushes, pens and fonts their
// LOG structure. A null pv returns the size that would be written. 0 for: an invalid
// handle, a DC, or c too small for a BITMAP (bitmaps) or the whole structure (others).
int GetObjectW(HANDLE h, int c, LPVOID pv) {
    auto lock = LockGdi();
    GdiObject* o = LookupObject(h);
    if (o == nullptr) return 0;
    switch (o->kind) {
        case Kind::Bitmap: {
            const auto& b = *static_cast<const Bitmap*>(o);
            if (b.dibSection && (pv == nullptr || c >= static_cast<int>(sizeof(DIBSECTION)))) {
                DIBSECTION ds = DescribeSection(b);
                return Fill(&ds, sizeof ds, c, pv);
            }
            BITMAP bm = DescribeBitmap(b);
            return Fill(&bm, sizeof bm, c, pv);
        }
        case Kind::Brush:
            return Fill(&static_cast<const Brush*>(o)->log, sizeof(LOGBRUSH), c, pv);
        case Kind::Pen:
            return Fill(&static_cast<const Pen*>(o)->log, sizeof(LOGPEN), c, pv);
        case Kind::Font:
            return Fill(&static_cast<const Font*>(o)->log, sizeof(LOGFONTW), c, pv);
        default:
            return 0;
    }
}
