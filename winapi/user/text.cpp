// Window titles: storage, the WM_SETTEXT and WM_GETTEXT calls, and their UTF-8 form for
// the driver.
#include "drivers/driver.h"
#include "user/internal.h"

namespace winapi::user {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    const int units = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    out.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, out.data(), size, nullptr, nullptr);
    return out;
}

// Stores a title (null: empty) and hands it to the driver.
void StoreTitle(Window& window, LPCWSTR text) {
    window.title = text != nullptr ? text : u"";
    CurrentDriver().SetTitle(window.handle, ToUtf8(window.title));
}

}  // namespace winapi::user

using namespace winapi::user;

// Sends WM_SETTEXT; the default procedure stores the title. FALSE for a window that is not
// the calling thread's or a procedure that refuses the text.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (OwnWindow(hWnd) == nullptr) return FALSE;
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

// Copies the title through WM_GETTEXT into a buffer of nMaxCount units, cut to fit and
// terminated; returns the units copied (0 for no buffer or no window).
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0 || OwnWindow(hWnd) == nullptr) return 0;
    lpString[0] = 0;
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString)));
}

// The title's length in UTF-16 units, through WM_GETTEXTLENGTH.
int GetWindowTextLengthW(HWND hWnd) {
    if (OwnWindow(hWnd) == nullptr) return 0;
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}
