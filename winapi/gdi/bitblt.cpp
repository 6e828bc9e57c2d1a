// BitBlt: copying rectangles between DCs.
#include <cstring>
#include <vector>

#include "gdi/raster.h"

using namespace winapi::gdi;

// Copies the cx x cy rectangle at (x1, y1) of hdcSrc's bitmap to (x, y) of hdc's, clipped to
// both bitmaps; pixels outside either stay as they were. Rows of the same layout are copied
// bytewise (a 32-bit source keeps its fourth byte), others go through BGRX. Overlapping
// copies within one bitmap behave as if the source were read first. Empty or negative sizes
// copy nothing and succeed. FALSE for: a rop other than SRCCOPY, an invalid DC on either side.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    auto lock = LockGdi();
    Bitmap* dst = TargetOf(hdc);
    Bitmap* src = TargetOf(hdcSrc);
    if (rop != SRCCOPY || LookupDC(hdc) == nullptr || LookupDC(hdcSrc) == nullptr) return FALSE;
    if (dst == nullptr || src == nullptr || cx <= 0 || cy <= 0) return TRUE;

    // Offsets into the rectangle that land inside both bitmaps.
    Span dxs = ClipSpan(x, int64_t{x} + cx, dst->width);
    Span sxs = ClipSpan(x1, int64_t{x1} + cx, src->width);
    Span dys = ClipSpan(y, int64_t{y} + cy, dst->height);
    Span sys = ClipSpan(y1, int64_t{y1} + cy, src->height);
    int64_t ox0 = std::max<int64_t>(int64_t{dxs.begin} - x, int64_t{sxs.begin} - x1);
    int64_t ox1 = std::min<int64_t>(int64_t{dxs.end} - x, int64_t{sxs.end} - x1);
    int64_t oy0 = std::max<int64_t>(int64_t{dys.begin} - y, int64_t{sys.begin} - y1);
    int64_t oy1 = std::min<int64_t>(int64_t{dys.end} - y, int64_t{sys.end} - y1);
    if (dxs.Empty() || sxs.Empty() || dys.Empty() || sys.Empty() || ox0 >= ox1 || oy0 >= oy1)
        return TRUE;

    int count = static_cast<int>(ox1 - ox0);
    int dx = static_cast<int>(x + ox0), sx = static_cast<int>(x1 + ox0);
    AddDamage(*LookupDC(hdc), Span{dx, dx + count},
              Span{static_cast<int>(y + oy0), static_cast<int>(y + oy1)});
    bool bytewise = SameLayout(src->format, dst->format) && src->format.bitsPerPixel >= 8;
    size_t bytesPerPixel = static_cast<size_t>(src->format.bitsPerPixel / 8);
    std::vector<uint32_t> line(bytewise ? 0 : static_cast<size_t>(count));
    // Within one bitmap, a copy downwards walks rows bottom-up so no source row is overwritten
    // before it is read.
    bool upwards = src == dst && y > y1;
    for (int64_t i = 0; i < oy1 - oy0; ++i) {
        int64_t oy = upwards ? oy1 - 1 - i : oy0 + i;
        const uint8_t* srcRow = src->Row(static_cast<int>(y1 + oy));
        uint8_t* dstRow = dst->Row(static_cast<int>(y + oy));
        if (bytewise) {
            std::memmove(dstRow + dx * bytesPerPixel, srcRow + sx * bytesPerPixel,
                         count * bytesPerPixel);
        } else {
            DecodeRow(src->format, srcRow, sx, count, line.data());
            EncodeRow(dst->format, line.data(), count, dstRow, dx);
        }
    }
    return TRUE;
}
