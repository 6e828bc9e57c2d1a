// CopyImage: new DIB sections copied from bitmaps.
//
// The one request served: IMAGE_BITMAP, size 0 x 0 (the source's own), flags exactly
// LR_CREATEDIBSECTION. Null is returned for every other request, for a handle that is
// not a bitmap, for a source already selected into a DC (as on the real system, whose copy
// reads it through a DC of its own), and when GDI cannot make the copy or the DCs.
//
// Sections of 16 and 32 bits are copied row by row in GDI, with no DCs: this is the copy
// every drawing of a picture makes. The others go through BitBlt, which carries rows of 8
// bits byte for byte, but 1- and 4-bit pixels by their colour: an index whose colour also
// sits at a lower index comes back as the lower one.
#include <windows.h>

#include <cstring>

#include "gdi/dib_section.h"

namespace {

// Selects a bitmap into a new memory DC for as long as it lives.
class SelectedBitmap {
  public:
    explicit SelectedBitmap(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_ != nullptr) old_ = SelectObject(dc_, bitmap);
    }
    ~SelectedBitmap() {
        if (old_ != nullptr) SelectObject(dc_, old_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;

    bool ok() const { return old_ != nullptr; }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// The BITMAPINFO of a bottom-up DIB section in the source's format: its depth, masks
// and colour table; a device bitmap (no DIB description) becomes 32-bit BGRX.
struct CopyFormat {
    DWORD storage[(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)) / sizeof(DWORD)] = {};
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(storage); }
};

}  // namespace

// Copies h into a new bottom-up DIB section holding the same picture in the same
// format; a device bitmap gives a 32-bit section. h itself is left as it was. Returns the
// new bitmap, or null on any of the failures listed above.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
    if (h == nullptr || type != IMAGE_BITMAP || cx != 0 || cy != 0 ||
        flags != LR_CREATEDIBSECTION) {
        return nullptr;
    }
    DIBSECTION ds{};
    const int described = GetObjectW(h, sizeof ds, &ds);
    if (described != sizeof ds && described != sizeof(BITMAP)) return nullptr;
    const auto source = static_cast<HBITMAP>(h);
    CopyFormat format;
    BITMAPINFOHEADER& header = format.info()->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = ds.dsBm.bmWidth;
    header.biHeight = ds.dsBm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    if (described == sizeof ds) {
        header.biBitCount = ds.dsBmih.biBitCount;
        header.biCompression = ds.dsBmih.biCompression;
        header.biXPelsPerMeter = ds.dsBmih.biXPelsPerMeter;
        header.biYPelsPerMeter = ds.dsBmih.biYPelsPerMeter;
        if (header.biCompression == BI_BITFIELDS) {
            std::memcpy(format.info()->bmiColors, ds.dsBitfields, sizeof ds.dsBitfields);
        }
        if (header.biBitCount > 8) return winapi::gdi::CreateDIBSectionCopy(format.info(), source);
    }

    SelectedBitmap from(source);
    if (!from.ok()) return nullptr;
    if (described == sizeof ds) {
        header.biClrUsed =
            GetDIBColorTable(from.dc(), 0, 1u << header.biBitCount, format.info()->bmiColors);
        if (header.biClrUsed == 0) return nullptr;
    }

    HBITMAP copy = CreateDIBSection(nullptr, format.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (copy == nullptr) return nullptr;
    bool copied = false;
    {
        // BitBlt works on the picture, so a top-down source lands upright in the copy.
        SelectedBitmap to(copy);
        copied = to.ok() &&
                 BitBlt(to.dc(), 0, 0, header.biWidth, header.biHeight, from.dc(), 0, 0, SRCCOPY);
    }
    if (!copied) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}
