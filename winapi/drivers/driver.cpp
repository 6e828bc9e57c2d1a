// Choice of the process's display driver.
#include "drivers/driver.h"

#include "drivers/headless/headless_driver.h"

namespace winapi {

namespace {

// The driver for this process: the headless one, the only driver built into it.
DisplayDriver* SelectDriver() {
    return &headless::Driver();
}

}  // namespace

// The driver chosen on first use; it stays for the life of the process.
DisplayDriver& CurrentDriver() {
    static DisplayDriver* const driver = SelectDriver();
    return *driver;
}

}  // namespace winapi
