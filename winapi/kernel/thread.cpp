// Thread identity and sleeping.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<DWORD> nextThreadId{1};
// Assigned on a thread's first call; a forked child keeps its parent's value.
thread_local DWORD currentThreadId = 0;

}  // namespace

// Returns a non-zero identifier, distinct for every thread of the process.
DWORD GetCurrentThreadId(void) {
    if (currentThreadId == 0) currentThreadId = nextThreadId.fetch_add(1);
    return currentThreadId;
}

// Suspends the calling thread for at least the given number of milliseconds.
void Sleep(DWORD dwMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
