// The one table behind every GDI handle: bitmaps, DCs, brushes, pens, fonts, stock objects.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>

#include "gdi/gdi_objects.h"

namespace winapi::gdi {

// Holds the table's lock; every call below needs it held by the caller.
std::unique_lock<std::mutex> LockGdi();

// Adds an object and returns its new handle; null when the table is full.
HGDIOBJ InsertObject(std::unique_ptr<GdiObject> object);

// The live object of a handle; null for null, forged, stale or deleted handles.
GdiObject* LookupObject(HGDIOBJ handle);

// The object of a handle when it is of the given kind, else null.
template <class T>
T* LookupAs(HGDIOBJ handle, Kind kind) {
    GdiObject* o = LookupObject(handle);
    return o != nullptr && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

// A memory or window DC.
DeviceContext* LookupDC(HDC handle);

// Destroys the object of a live, non-stock handle; the handle goes stale.
void EraseObject(HGDIOBJ handle);

// The stock object of a GetStockObject index; null for unknown indices.
HGDIOBJ StockObject(int index);

// The 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP DefaultBitmap();

// Live objects of one kind, stock objects excluded.
int LiveObjects(Kind kind);

}  // namespace winapi::gdi
