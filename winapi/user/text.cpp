// Window titles: storage, the WM_SETTEXT and WM_GETTEXT calls, and their UTF-8 form for
// the driver.
#include "drivers/driver.h"
#include "user/internal.h"

namespace winapi::user {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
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
