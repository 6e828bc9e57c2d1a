// Timer resolution requests. Sleeps and waits here are as fine as the kernel makes them,
// so a request changes nothing; each is counted, to be given back by a matching end.
#include "kernel/timer_resolution.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace {

std::mutex requestsLock;
std::map<UINT, int> requests;  // period -> begins not yet ended

}  // namespace

MMRESULT timeBeginPeriod(UINT uPeriod) {
    if (uPeriod == 0) return TIMERR_NOCANDO;
    std::lock_guard<std::mutex> hold(requestsLock);
    ++requests[uPeriod];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT uPeriod) {
    std::lock_guard<std::mutex> hold(requestsLock);
    auto found = requests.find(uPeriod);
    if (found == requests.end()) return TIMERR_NOCANDO;
    if (--found->second == 0) requests.erase(found);
    return TIMERR_NOERROR;
}

namespace winapi::kernel {

int TimerPeriodsHeld() {
    std::lock_guard<std::mutex> hold(requestsLock);
    int held = 0;
    for (const auto& [period, count] : requests) held += count;
    return held;
}

}  // namespace winapi::kernel
