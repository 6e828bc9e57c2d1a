// The calling thread's last-error code.
#include <windows.h>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

// Returns the code last set on the calling thread; other threads never see it.
DWORD GetLastError(void) {
    return lastError;
}

// Sets the calling thread's last-error code.
void SetLastError(DWORD dwErrCode) {
    lastError = dwErrCode;
}
