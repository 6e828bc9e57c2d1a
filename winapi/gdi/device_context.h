// What memory and window DCs share: their default selections and releasing them.
#pragma once

#include "gdi/gdi_objects.h"
#include "gdi/handle_table.h"

namespace winapi::gdi {

// Puts a live object (or null) into a DC's brush, pen or font slot, keeping the selection
// counts that stop DeleteObject; returns the handle it displaced.
template <class Handle>
Handle Exchange(Handle& slot, HGDIOBJ object) {
    if (GdiObject* old = LookupObject(slot)) --old->selections;
    if (GdiObject* added = LookupObject(object)) ++added->selections;
    Handle previous = slot;
    slot = static_cast<Handle>(object);
    return previous;
}

// Selects the stock defaults into a new DC: white brush, black pen, system font, and for a
// memory DC the stock 1 x 1 bitmap.
void SelectDefaults(DeviceContext& dc);

// Deselects everything from a DC about to be destroyed, so those objects become deletable.
void ReleaseSelections(DeviceContext& dc);

}  // namespace winapi::gdi
