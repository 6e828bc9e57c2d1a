// Message boxes, shown by the display driver.
#include "drivers/driver.h"
#include "user/internal.h"

using namespace winapi::user;

// Shows a modal box through the driver and returns the button chosen. A null caption
// shows "Error", a null text an empty one. 0 with ERROR_INVALID_WINDOW_HANDLE for an owner
// that is not a window.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (hWnd != nullptr && !IsWindow(hWnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    return winapi::CurrentDriver().ShowMessageBox(
        hWnd, lpText != nullptr ? lpText : "", lpCaption != nullptr ? lpCaption : "Error", uType);
}

// The wide form: the driver takes UTF-8, as for window titles.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    const std::string text = lpText != nullptr ? ToUtf8(lpText) : std::string();
    const std::string caption = lpCaption != nullptr ? ToUtf8(lpCaption) : std::string();
    return MessageBoxA(hWnd, text.c_str(), lpCaption != nullptr ? caption.c_str() : nullptr, uType);
}
