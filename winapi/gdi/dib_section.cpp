// DIB sections: bitmaps whose pixel memory the program reads and writes directly.
#include <algorithm>
#include <cstring>

#include "gdi/dib_section.h"
#include "gdi/gdi_objects.h"
#include "gdi/handle_table.h"

namespace winapi::gdi {

// Copies rows bytewise; sections without padding in the same row order go in one block.
HBITMAP CreateDIBSectionCopy(const BITMAPINFO* info, HBITMAP source) {
    DibHeader dib;
    if (!ParseBitmapInfo(info, &dib) || dib.format.bitsPerPixel <= 8) return nullptr;
    auto lock = LockGdi();
    const Bitmap* from = LookupAs<Bitmap>(source, Kind::Bitmap);
    if (from == nullptr || from->selectedInto != nullptr || from->width != dib.width ||
        from->height != dib.height || !SameLayout(from->format, dib.format))
        return nullptr;
    auto bitmap = AllocateBitmap(dib.width, dib.height, dib.format, dib.topDown, false);
    if (!bitmap) return nullptr;
    bitmap->dibSection = true;
    bitmap->header = info->bmiHeader;
    const size_t stride = static_cast<size_t>(bitmap->stride);
    const size_t used = static_cast<size_t>(dib.width) * (dib.format.bitsPerPixel / 8);
    if (used == stride && from->stride == bitmap->stride && from->topDown == bitmap->topDown) {
        std::memcpy(bitmap->pixels.get(), from->pixels.get(), stride * dib.height);
    } else {
        for (int y = 0; y < dib.height; ++y) {
            uint8_t* row = bitmap->Row(y);
            std::memcpy(row, from->Row(y), used);
            std::memset(row + used, 0, stride - used);
        }
    }
    return static_cast<HBITMAP>(InsertObject(std::move(bitmap)));
}

}  // namespace winapi::gdi

using namespace winapi::gdi;

// A zeroed DIB section laid out as pbmi says (row order, depth, masks, colour table of
// 2^bits entries for 8 bits or fewer, unlisted entries black); *ppvBits gets its pixels.
// Null (and *ppvBits null) for: a header ParseBitmapInfo refuses, usage other than
// DIB_RGB_COLORS, a file-mapping section (not supported), or no memory.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits,
                         HANDLE hSection, DWORD offset) {
    (void)hdc;  // only DIB_PAL_COLORS would need the DC's palette
    (void)offset;
    if (ppvBits != nullptr) *ppvBits = nullptr;
    DibHeader dib;
    if (usage != DIB_RGB_COLORS || hSection != nullptr || !ParseBitmapInfo(pbmi, &dib))
        return nullptr;

    auto lock = LockGdi();
    PixelFormat format = dib.format;
    std::vector<RGBQUAD> table;
    if (format.bitsPerPixel <= 8) {
        table.assign(size_t{1} << format.bitsPerPixel, RGBQUAD{});
        std::memcpy(table.data(), format.colors, sizeof(RGBQUAD) * format.colorCount);
        format.colors = table.data();
        format.colorCount = static_cast<int>(table.size());
    }
    auto bitmap = AllocateBitmap(dib.width, dib.height, format, dib.topDown);
    if (!bitmap) return nullptr;
    bitmap->dibSection = true;
    bitmap->header = pbmi->bmiHeader;
    uint8_t* bits = bitmap->pixels.get();
    HGDIOBJ handle = InsertObject(std::move(bitmap));
    if (handle != nullptr && ppvBits != nullptr) *ppvBits = bits;
    return static_cast<HBITMAP>(handle);
}

// Copies up to cEntries colour-table entries from iStart of the DIB section selected into
// hdc and returns how many it copied. 0 for: an invalid DC, a DC without a DIB section of
// 8 bits or fewer, iStart past the table, or a null prgbq.
UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq) {
    auto lock = LockGdi();
    DeviceContext* dc = LookupDC(hdc);
    if (dc == nullptr || prgbq == nullptr) return 0;
    const Bitmap* b = dc->bitmap;
    if (b == nullptr || !b->dibSection || b->palette.empty() || iStart >= b->palette.size())
        return 0;
    UINT n = std::min<UINT>(cEntries, static_cast<UINT>(b->palette.size()) - iStart);
    std::memcpy(prgbq, b->palette.data() + iStart, sizeof(RGBQUAD) * n);
    return n;
}
