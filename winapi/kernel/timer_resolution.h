// The timer periods asked for and not yet given back, for the test hooks.
#pragma once

namespace winapi::kernel {

int TimerPeriodsHeld();

}  // namespace winapi::kernel
