// Thread identity and sleeping.
#include <windows.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<DWORD> nextThreadId{1};
// Assigned on a thread's first call; a forked child keeps its parent's value.
thread_local DWORD currentThreadId = 0;

// Linux lets a sleep end up to the thread's timer slack (50 us by default) late; the
// smallest slack keeps Sleep(1) close to 1 ms. Set once per thread.
void TightenTimerSlack() {
#if defined(__linux__)
    thread_local bool tightened = false;
    if (tightened) return;
    tightened = true;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

}  // namespace

// Returns a non-zero identifier, distinct for every thread of the process.
DWORD GetCurrentThreadId(void) {
    if (currentThreadId == 0) currentThreadId = nextThreadId.fetch_add(1);
    return currentThreadId;
}

// Suspends the calling thread for at least the given number of milliseconds.
void Sleep(DWORD dwMilliseconds) {
    TightenTimerSlack();
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
