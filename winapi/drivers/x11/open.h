// Opening the X11 driver, for the driver choice; keeps Xlib's names out of its users.
#pragma once

#include "drivers/driver.h"

namespace winapi::x11 {

// The driver for $DISPLAY; null when no display can be opened.
DisplayDriver* OpenDriver();

// Tells on standard error which display could not be opened and how to get one, then
// ends the process with status 1.
[[noreturn]] void ExitWithoutDisplay();

}  // namespace winapi::x11
