// Choice of the process's display driver.
#include "drivers/driver.h"

#include <cstdlib>
#include <cstring>

#include "drivers/headless/headless_driver.h"
#ifdef ORVIK_X11
#include "drivers/x11/open.h"
#endif

namespace winapi {

namespace {

// ORVIK_DRIVER=headless chooses the in-memory driver (tests run on it whatever display
// there is); otherwise the X11 display of $DISPLAY, where this build has a driver for it.
// Without a display the process ends, telling how to get one.
DisplayDriver* SelectDriver() {
    const char* forced = std::getenv("ORVIK_DRIVER");
    if (forced != nullptr && std::strcmp(forced, "headless") == 0) return &headless::Driver();
#ifdef ORVIK_X11
    if (DisplayDriver* driver = x11::OpenDriver()) return driver;
    x11::ExitWithoutDisplay();
#else
    return &headless::Driver();
#endif
}

}  // namespace

// The driver chosen on first use; it stays for the life of the process.
DisplayDriver& CurrentDriver() {
    static DisplayDriver* const driver = SelectDriver();
    return *driver;
}

}  // namespace winapi
