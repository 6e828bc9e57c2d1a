// Keyboard focus: one window per thread.
#include "user/internal.h"

namespace winapi::user {

// Takes the focus away silently when it lies in the window's tree (which is going away).
void DropFocusWithin(Window& window) {
    ThreadState& thread = CurrentThread();
    if (thread.focus != nullptr && IsSelfOrDescendant(window.handle, thread.focus)) {
        thread.focus = nullptr;
    }
}

}  // namespace winapi::user

using namespace winapi::user;

// The calling thread's focus window, or NULL.
HWND GetFocus(void) {
    return CurrentThread().focus;
}

// Gives the focus to a window of the calling thread (NULL: to none): the old window gets
// WM_KILLFOCUS (wParam the new one), then the new one WM_SETFOCUS (wParam the old one).
// Returns the old focus window; NULL, changing nothing, for a window that is not the
// calling thread's. Asking for the current focus window sends nothing.
HWND SetFocus(HWND hWnd) {
    ThreadState& thread = CurrentThread();
    if (hWnd != nullptr && OwnWindow(hWnd) == nullptr) return nullptr;
    HWND old = thread.focus;
    if (hWnd == old) return old;
    if (auto losing = LookupWindow(old)) {
        Send(*losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    auto gaining = LookupWindow(hWnd);
    thread.focus = gaining != nullptr ? hWnd : nullptr;
    if (gaining != nullptr) Send(*gaining, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}
