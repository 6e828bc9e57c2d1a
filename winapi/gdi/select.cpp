// Selecting bitmaps, brushes, pens and fonts into DCs.
#include "gdi/device_context.h"

using namespace winapi::gdi;

// Selects h into hdc and returns the object of the same kind it displaces. A bitmap goes
// into one memory DC at a time (reselecting it into its own DC returns it); the stock bitmap
// may sit in any number. Null for: an invalid DC or object, a DC handle as the object, a
// bitmap into a window DC, and a bitmap already selected into another DC.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto lock = LockGdi();
    DeviceContext* dc = LookupDC(hdc);
    GdiObject* o = LookupObject(h);
    if (dc == nullptr || o == nullptr) return nullptr;
    switch (o->kind) {
        case Kind::Brush:
            return Exchange(dc->brush, h);
        case Kind::Pen:
            return Exchange(dc->pen, h);
        case Kind::Font:
            return Exchange(dc->font, h);
        case Kind::Bitmap: {
            auto* bitmap = static_cast<Bitmap*>(o);
            if (dc->kind != Kind::MemoryDC) return nullptr;
            if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) return nullptr;
            HGDIOBJ previous = dc->bitmapHandle;
            if (dc->bitmap != nullptr && !dc->bitmap->stock) dc->bitmap->selectedInto = nullptr;
            if (!bitmap->stock) bitmap->selectedInto = dc;
            dc->bitmap = bitmap;
            dc->bitmapHandle = static_cast<HBITMAP>(h);
            return previous;
        }
        default:
            return nullptr;
    }
}
