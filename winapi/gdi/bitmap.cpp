// Device-compatible bitmaps and the size a program may record on any bitmap.
#include "gdi/gdi_objects.h"
#include "gdi/handle_table.h"

namespace winapi::gdi {

// Makes a bitmap of the given geometry, zeroed unless asked not to; null when the size
// overflows or memory runs out.
std::unique_ptr<Bitmap> AllocateBitmap(int width, int height, const PixelFormat& format,
                                       bool topDown, bool zeroed) {
    int64_t stride = RowStride(width, format.bitsPerPixel);
    if (width <= 0 || height <= 0 || stride < 0 || stride * height > INT32_MAX) return nullptr;
    auto b = std::make_unique<Bitmap>();
    // calloc: large surfaces get zero pages from the system without a clearing pass.
    const size_t size = static_cast<size_t>(stride * height);
    b->pixels.reset(static_cast<uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
    if (!b->pixels) return nullptr;
    b->width = width;
    b->height = height;
    b->topDown = topDown;
    b->stride = static_cast<int>(stride);
    b->format = format;
    if (format.colorCount > 0) {
        b->palette.assign(format.colors, format.colors + format.colorCount);
        b->format.colors = b->palette.data();
    }
    return b;
}

}  // namespace winapi::gdi

using namespace winapi::gdi;

// A black 32-bit bitmap of cx x cy whatever the DC (null, memory or window DC). A zero size
// gives the stock 1 x 1 bitmap, as the real one does. Null for: a non-null handle that is
// not a DC, a negative size, or a size too large to allocate.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto lock = LockGdi();
    if (hdc != nullptr && LookupDC(hdc) == nullptr) return nullptr;
    if (cx < 0 || cy < 0) return nullptr;
    if (cx == 0 || cy == 0) return DefaultBitmap();
    auto bitmap = AllocateBitmap(cx, cy, PixelFormat{}, true);
    if (!bitmap) return nullptr;
    return static_cast<HBITMAP>(InsertObject(std::move(bitmap)));
}

// Records a size on the bitmap, giving the previous one through lpsz. FALSE for a handle
// that is not a bitmap, or the stock bitmap.
BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz) {
    auto lock = LockGdi();
    Bitmap* b = LookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (b == nullptr || b->stock) return FALSE;
    if (lpsz != nullptr) *lpsz = b->dimension;
    b->dimension = SIZE{w, h};
    return TRUE;
}

// Gives the size recorded by SetBitmapDimensionEx (0 x 0 before any). FALSE for a handle
// that is not a bitmap or a null lpsize.
BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize) {
    auto lock = LockGdi();
    Bitmap* b = LookupAs<Bitmap>(hbit, Kind::Bitmap);
    if (b == nullptr || lpsize == nullptr) return FALSE;
    *lpsize = b->dimension;
    return TRUE;
}
