// Choice of the process's display driver.
#include "drivers/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "drivers/headless/headless_driver.h"
#include "drivers/headless/script.h"
#ifdef ORVIK_X11
#include "drivers/x11/open.h"
#endif

namespace winapi {

namespace {

enum class Choice { Default, Headless, X11 };

[[noreturn]] void Refuse(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

// ORVIK_DRIVER names the driver: headless (in memory; tests run on it whatever display
// there is), x11, or nothing for the build's default. ORVIK_SCRIPT names a script to
// play into the program on the headless driver. A value that cannot be followed ends the
// process with status 2 before the program's main starts.
Choice ReadEnvironment() {
    const char* forced = std::getenv("ORVIK_DRIVER");
    std::string_view name = forced == nullptr ? "" : forced;
    Choice choice = Choice::Default;
    if (name == "headless") {
        choice = Choice::Headless;
#ifdef ORVIK_X11
    } else if (name == "x11") {
        choice = Choice::X11;
#endif
    } else if (!name.empty()) {
        Refuse("ORVIK_DRIVER=" + std::string(name) +
               " is not a display driver. The drivers are:\n"
               "  headless  in memory, without a display (for tests and scripted runs)\n"
#ifdef ORVIK_X11
               "  x11       the X display named by DISPLAY (the default)\n"
#endif
               "Leave ORVIK_DRIVER unset for the default.");
    }
    const char* script = std::getenv("ORVIK_SCRIPT");
    if (script == nullptr || *script == '\0') return choice;
    if (choice == Choice::X11) {
        Refuse("ORVIK_SCRIPT plays its input on the headless driver, not on ORVIK_DRIVER=x11.");
    }
    if (auto fault = headless::StartScriptedRun(script, std::getenv("ORVIK_SCRIPT_SHOT"))) {
        Refuse(*fault);
    }
    return Choice::Headless;
}

const Choice& Environment() {
    static const Choice choice = ReadEnvironment();
    return choice;
}

// Read while the program starts, before its main: USER's use of CurrentDriver links this
// file into every program, static builds included.
[[maybe_unused]] const Choice& startupChoice = Environment();

DisplayDriver* SelectDriver() {
    if (Environment() == Choice::Headless) return &headless::Driver();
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
