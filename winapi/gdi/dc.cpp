// Memory DCs and the state every DC carries (selections, text colour).
#include "gdi/device_context.h"

namespace winapi::gdi {

// Selects the stock defaults into a new DC.
void SelectDefaults(DeviceContext& dc) {
    Exchange(dc.brush, StockObject(WHITE_BRUSH));
    Exchange(dc.pen, StockObject(BLACK_PEN));
    Exchange(dc.font, StockObject(SYSTEM_FONT));
    if (dc.kind == Kind::MemoryDC) {
        dc.bitmapHandle = DefaultBitmap();
        dc.bitmap = LookupAs<Bitmap>(dc.bitmapHandle, Kind::Bitmap);
    }
}

// Deselects everything from a DC about to be destroyed.
void ReleaseSelections(DeviceContext& dc) {
    Exchange(dc.brush, nullptr);
    Exchange(dc.pen, nullptr);
    Exchange(dc.font, nullptr);
    if (dc.kind == Kind::MemoryDC && dc.bitmap != nullptr) {
        // The stock bitmap sits in every fresh memory DC at once; only others track their DC.
        if (!dc.bitmap->stock) dc.bitmap->selectedInto = nullptr;
        dc.bitmap = nullptr;
        dc.bitmapHandle = nullptr;
    }
}

}  // namespace winapi::gdi

using namespace winapi::gdi;

// A new memory DC holding the stock defaults. Null for a non-null handle that is not a DC.
HDC CreateCompatibleDC(HDC hdc) {
    auto lock = LockGdi();
    if (hdc != nullptr && LookupDC(hdc) == nullptr) return nullptr;
    auto dc = std::make_unique<DeviceContext>(Kind::MemoryDC);
    DeviceContext* raw = dc.get();
    HDC handle = static_cast<HDC>(InsertObject(std::move(dc)));
    if (handle != nullptr) SelectDefaults(*raw);
    return handle;
}

// Deletes a memory DC; its selected objects stay alive and become deletable. FALSE for an
// invalid handle and for window DCs (they go with their window).
BOOL DeleteDC(HDC hdc) {
    auto lock = LockGdi();
    DeviceContext* dc = LookupAs<DeviceContext>(hdc, Kind::MemoryDC);
    if (dc == nullptr) return FALSE;
    ReleaseSelections(*dc);
    EraseObject(hdc);
    return TRUE;
}

// Sets the DC's text colour and returns the previous one; CLR_INVALID for an invalid DC.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto lock = LockGdi();
    DeviceContext* dc = LookupDC(hdc);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

// The DC's text colour (black at first); CLR_INVALID for an invalid DC.
COLORREF GetTextColor(HDC hdc) {
    auto lock = LockGdi();
    DeviceContext* dc = LookupDC(hdc);
    return dc == nullptr ? CLR_INVALID : dc->textColor;
}
