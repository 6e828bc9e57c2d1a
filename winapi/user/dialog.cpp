// Dialog keyboard handling for a window that acts as a dialog.
#include "user/internal.h"

using namespace winapi::user;

// For a message of hDlg or a window below it: WM_KEYDOWN of Enter or Escape is swallowed
// and sends WM_COMMAND IDOK or IDCANCEL (lParam 0) to hDlg, as for a dialog without a
// default button; any other message is translated and dispatched. Returns TRUE for these.
// FALSE, doing nothing, for a null hDlg or a message of any other window.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    if (hDlg == nullptr || lpMsg == nullptr || lpMsg->hwnd == nullptr) return FALSE;
    if (OwnWindow(hDlg) == nullptr || !IsSelfOrDescendant(hDlg, lpMsg->hwnd)) return FALSE;
    if (lpMsg->message == WM_KEYDOWN &&
        (lpMsg->wParam == VK_RETURN || lpMsg->wParam == VK_ESCAPE)) {
        SendMessageW(hDlg, WM_COMMAND, lpMsg->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
        return TRUE;
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}
