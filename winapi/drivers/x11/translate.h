// How X11 input maps onto the Win32 side: pointer buttons and keysyms. Pure tables, so
// they can be checked without a display.
#pragma once

#include "drivers/driver.h"

#include <X11/X.h>

#include <optional>

namespace winapi::x11 {

// What one X11 pointer button is on the Win32 side: a mouse button, a wheel notch, or
// nothing we report.
struct PointerButton {
    std::optional<input::Button> button;
    int wheelDelta = 0;  // multiples of WHEEL_DELTA, away from the user positive
};

PointerButton TranslateButton(unsigned int xButton);

// The virtual-key code of a key, from the keysyms its key carries: `plain` is the
// keysym without modifiers (index 0), `shifted` the one with Shift (index 1) and
// `lookedUp` the one the modifiers in force give. 0 for keys without a code.
UINT VirtualKeyFor(KeySym plain, KeySym shifted, KeySym lookedUp);

// The UTF-16 unit a key press types, for WM_CHAR: the Latin-1 text the key looked up
// (`text`, `length` bytes) or the keysym's own character; 0 to leave it to USER's layout
// (control keys such as Return, and keys that type nothing).
char16_t TextFor(KeySym lookedUp, const char* text, int length);

}  // namespace winapi::x11
