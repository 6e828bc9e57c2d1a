// StretchDIBits: drawing a DIB held in program memory, scaled nearest-neighbour.
#include <cstring>
#include <vector>

#include "gdi/raster.h"

using namespace winapi::gdi;

// Draws the SrcWidth x SrcHeight rectangle at (xSrc, ySrc) of the DIB (lpbmi, lpBits) into
// the DestWidth x DestHeight rectangle at (xDest, yDest), clipped to the destination bitmap.
// ySrc counts from the DIB's first row in memory: the bottom row of a bottom-up DIB, the
// top row of a top-down one. Equal sizes copy straight; otherwise destination pixel i takes
// source pixel floor((2i + 1) x Src / (2 x Dest)), the one under its centre. Source pixels
// outside the DIB are not drawn. Returns SrcHeight, the scan lines used. 0 for: a rop other
// than SRCCOPY, usage other than DIB_RGB_COLORS, no bits, a header ParseBitmapInfo refuses,
// an invalid DC or one without a bitmap, a non-positive size (mirroring is not supported).
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi,
                  UINT iUsage, DWORD rop) {
    DibHeader dib;
    if (rop != SRCCOPY || iUsage != DIB_RGB_COLORS || lpBits == nullptr ||
        !ParseBitmapInfo(lpbmi, &dib))
        return 0;
    if (DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0) return 0;
    auto lock = LockGdi();
    Bitmap* dst = TargetOf(hdc);
    if (dst == nullptr) return 0;

    // The source rectangle's top row counted from the picture's top.
    int64_t top = dib.topDown ? int64_t{ySrc} : int64_t{dib.height} - ySrc - SrcHeight;
    auto bits = static_cast<const uint8_t*>(lpBits);
    auto sourceRow = [&](int64_t pictureRow) {
        int64_t memoryRow = dib.topDown ? pictureRow : dib.height - 1 - pictureRow;
        return bits + memoryRow * dib.stride;
    };
    auto nearest = [](int64_t i, int src, int dest) {
        return src == dest ? i : (2 * i + 1) * src / (2 * int64_t{dest});
    };

    Span xs = ClipSpan(xDest, int64_t{xDest} + DestWidth, dst->width);
    Span ys = ClipSpan(yDest, int64_t{yDest} + DestHeight, dst->height);
    if (xs.Empty() || ys.Empty()) return SrcHeight;

    // Destination columns whose source column lies inside the DIB, as runs of their sources.
    std::vector<int> columns;
    int first = -1, last = -1;
    for (int x = xs.begin; x < xs.end; ++x) {
        int64_t sx = xSrc + nearest(x - int64_t{xDest}, SrcWidth, DestWidth);
        bool inside = sx >= 0 && sx < dib.width;
        columns.push_back(inside ? static_cast<int>(sx) : -1);
        if (inside) {
            if (first < 0) first = x;
            last = x;
        }
    }
    if (first < 0) return SrcHeight;
    // Columns inside the DIB are contiguous; decode the source span they read once per row.
    int spanBegin = columns[first - xs.begin];
    int spanEnd = columns[last - xs.begin] + 1;
    int count = last - first + 1;
    std::vector<uint32_t> decoded(static_cast<size_t>(spanEnd - spanBegin));
    std::vector<uint32_t> line(static_cast<size_t>(count));
    bool straight = SrcWidth == DestWidth;
    // Rows whose source row lies inside the DIB are contiguous too; they bound the damage.
    Span written{0, 0};
    for (int y = ys.begin; y < ys.end; ++y) {
        int64_t sy = top + nearest(y - int64_t{yDest}, SrcHeight, DestHeight);
        if (sy < 0 || sy >= dib.height) continue;
        if (written.Empty()) written.begin = y;
        written.end = y + 1;
        const uint8_t* row = sourceRow(sy);
        uint8_t* out = dst->Row(y);
        if (straight) {
            if (dib.format.IsBgrx() && dst->format.IsBgrx()) {
                std::memcpy(out + first * 4, row + spanBegin * 4, static_cast<size_t>(count) * 4);
                continue;
            }
            DecodeRow(dib.format, row, spanBegin, count, line.data());
        } else {
            DecodeRow(dib.format, row, spanBegin, spanEnd - spanBegin, decoded.data());
            for (int i = 0; i < count; ++i)
                line[i] = decoded[columns[first - xs.begin + i] - spanBegin];
        }
        EncodeRow(dst->format, line.data(), count, out, first);
    }
    AddDamage(*LookupDC(hdc), Span{first, last + 1}, written);
    return SrcHeight;
}
