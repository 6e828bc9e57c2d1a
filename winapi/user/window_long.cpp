// Window data: the procedure, styles, identifier, user data and the class's extra bytes.
#include <cstring>

#include "user/internal.h"

using namespace winapi::user;

namespace {

// An offset into the window's extra bytes that holds size bytes.
bool IsExtraSlot(const Window& window, int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) + size <= window.extra.size();
}

template <typename T>
T ReadExtra(const Window& window, int index) {
    T value;
    std::memcpy(&value, window.extra.data() + index, sizeof(T));
    return value;
}

template <typename T>
T SwapExtra(Window& window, int index, T value) {
    T old = ReadExtra<T>(window, index);
    std::memcpy(window.extra.data() + index, &value, sizeof(T));
    return old;
}

LONG_PTR FailIndex() {
    SetLastError(kErrorInvalidIndex);
    return 0;
}

// Changes GWL_STYLE or GWL_EXSTYLE between WM_STYLECHANGING (which may rewrite the new
// value) and WM_STYLECHANGED; returns the old value. The frame follows only with
// SetWindowPos(SWP_FRAMECHANGED).
DWORD ChangeStyle(Window& window, int index, DWORD value) {
    DWORD& field = index == GWL_STYLE ? window.style : window.exStyle;
    STYLESTRUCT change = {field, value};
    Send(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    DWORD old = field;
    if (window.destroyed) return old;
    DWORD next = change.styleNew;
    // Visibility changes only through ShowWindow and SetWindowPos, which keep the surface,
    // the update region and the driver in step.
    if (index == GWL_STYLE) next = (next & ~WS_VISIBLE) | (old & WS_VISIBLE);
    {
        auto lock = LockUser();  // Reorder reads other windows' WS_EX_TOPMOST under it
        field = next;
    }
    change = STYLESTRUCT{old, next};
    Send(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return old;
}

}  // namespace

// Reads GWLP_WNDPROC, GWLP_HINSTANCE, GWLP_ID, GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA or
// the pointer-sized extra bytes at a non-negative offset. 0 with ERROR_INVALID_INDEX for
// any other index, 0 for a window that is not the calling thread's.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return 0;
    switch (nIndex) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->instance);
        case GWLP_ID:
            return window->id;
        case GWL_STYLE:
            return static_cast<LONG>(window->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(window->exStyle);
        case GWLP_USERDATA:
            return window->userData;
        default:
            if (IsExtraSlot(*window, nIndex, sizeof(LONG_PTR))) {
                return ReadExtra<LONG_PTR>(*window, nIndex);
            }
            return FailIndex();
    }
}

// Writes one of the values GetWindowLongPtrW reads and returns the previous one: for
// GWLP_WNDPROC the procedure that was in place (the class procedure on a window never
// subclassed). Style changes send WM_STYLECHANGING and WM_STYLECHANGED; WS_VISIBLE is left
// as it was. Errors as GetWindowLongPtrW.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return 0;
    LONG_PTR old;
    switch (nIndex) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(window->proc);
            window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(window->instance);
            window->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return old;
        case GWLP_ID:
            old = window->id;
            window->id = dwNewLong;
            return old;
        case GWL_STYLE:
        case GWL_EXSTYLE:
            return static_cast<LONG>(ChangeStyle(*window, nIndex, static_cast<DWORD>(dwNewLong)));
        case GWLP_USERDATA:
            old = window->userData;
            window->userData = dwNewLong;
            return old;
        default:
            if (IsExtraSlot(*window, nIndex, sizeof(LONG_PTR))) {
                return SwapExtra<LONG_PTR>(*window, nIndex, dwNewLong);
            }
            return FailIndex();
    }
}

// The 32-bit form: extra bytes are read 4 at a time; GWLP_WNDPROC and GWLP_HINSTANCE do
// not fit and fail with ERROR_INVALID_INDEX, as on 64-bit Windows.
LONG GetWindowLongW(HWND hWnd, int nIndex) {
    if (nIndex == GWLP_WNDPROC || nIndex == GWLP_HINSTANCE) return static_cast<LONG>(FailIndex());
    if (nIndex >= 0) {
        auto window = OwnWindow(hWnd);
        if (window == nullptr) return 0;
        if (!IsExtraSlot(*window, nIndex, sizeof(LONG))) return static_cast<LONG>(FailIndex());
        return ReadExtra<LONG>(*window, nIndex);
    }
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

// The 32-bit form of SetWindowLongPtrW, with GetWindowLongW's limits.
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex == GWLP_WNDPROC || nIndex == GWLP_HINSTANCE) return static_cast<LONG>(FailIndex());
    if (nIndex >= 0) {
        auto window = OwnWindow(hWnd);
        if (window == nullptr) return 0;
        if (!IsExtraSlot(*window, nIndex, sizeof(LONG))) return static_cast<LONG>(FailIndex());
        return SwapExtra<LONG>(*window, nIndex, dwNewLong);
    }
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}
