// Common controls.
#include <commctrl.h>

#include "user/internal.h"

using namespace winapi::user;

// Checks the request; no control classes exist here, so there is nothing to register.
// FALSE with ERROR_INVALID_PARAMETER for a missing record or a wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
