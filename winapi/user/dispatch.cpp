// Handing messages to window procedures: translation of keys, dispatch, procedure calls.
#include "user/internal.h"

using namespace winapi::user;

// For WM_KEYDOWN (WM_SYSKEYDOWN) of a key that types a character, posts WM_CHAR
// (WM_SYSCHAR) with the same lParam to the same window. Nonzero for every key message,
// translated or not; 0 for anything else.
BOOL TranslateMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr) return FALSE;
    switch (lpMsg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            char16_t text = CharForKey(static_cast<UINT>(lpMsg->wParam));
            if (text != 0) {
                UINT charMessage = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
                PostMessageW(lpMsg->hwnd, charMessage, text, lpMsg->lParam);
            }
            return TRUE;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            return FALSE;
    }
}

// Calls the procedure of the message's window and returns its result; 0 for a message
// without a window or for a window that is not the calling thread's. After WM_PAINT the
// region that was to be painted is presented, however the procedure painted it, unless
// EndPaint already did.
LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
    auto window = OwnWindow(lpMsg->hwnd);
    if (window == nullptr) return 0;
    RECT due = window->update;
    unsigned ended = window->paintsEnded;
    LRESULT result = Send(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    if (lpMsg->message == WM_PAINT && !window->destroyed && window->paintsEnded == ended)
        Present(*window, due);
    return result;
}

// Calls a window procedure, typically the one a subclassing procedure replaced; 0 for a
// null procedure.
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (lpPrevWndFunc == nullptr) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
