// The default window procedure.
#include <algorithm>

#include "user/internal.h"

using namespace winapi::user;

namespace {

// The context bit of a key message's lParam: Alt was down.
constexpr LPARAM kAltDown = LPARAM{1} << 29;

// Erases with the class brush; false when the class has none.
bool EraseWithClassBrush(Window& window, HDC dc) {
    HBRUSH brush = window.windowClass->info.hbrBackground;
    if (brush == nullptr) return false;
    RECT area = window.eraseArea;
    if (IsRectEmpty(&area)) GetClientRect(window.handle, &area);
    FillRect(dc, &area, brush);
    return true;
}

// Copies the title into a buffer of capacity units, cut to fit and terminated; returns
// the units copied.
LRESULT CopyTitle(const Window& window, WPARAM capacity, LPWSTR buffer) {
    if (capacity == 0 || buffer == nullptr) return 0;
    size_t count = std::min<size_t>(window.title.size(), capacity - 1);
    std::copy_n(window.title.data(), count, buffer);
    buffer[count] = 0;
    return static_cast<LRESULT>(count);
}

}  // namespace

// What a window does with a message its procedure leaves alone:
// WM_NCCREATE stores the creation title and returns TRUE; WM_ACTIVATE of an activation
// gives the window the focus; WM_PAINT validates the update
// region through BeginPaint and EndPaint; WM_ERASEBKGND fills with the class brush
// (returning 1) or, without one, erases nothing (0); WM_CLOSE destroys the window;
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE; WM_SYSKEYDOWN of VK_F4 with Alt down posts
// WM_SYSCOMMAND SC_CLOSE to the top-level window; WM_SETTEXT stores the title and tells
// the driver (TRUE); WM_GETTEXT and WM_GETTEXTLENGTH read it; WM_WINDOWPOSCHANGED sends
// WM_MOVE and WM_SIZE for a client area that moved or changed size. Everything else, and
// any message for a window that is not the calling thread's, returns 0.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (create != nullptr && create->lpszName != nullptr) {
                StoreTitle(*window, create->lpszName);
            }
            return TRUE;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hWnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            if (BeginPaint(hWnd, &paint) != nullptr) EndPaint(hWnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return EraseWithClassBrush(*window, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kAltDown) != 0) {
                PostMessageW(RootOf(hWnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SETTEXT:
            StoreTitle(*window, reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        case WM_GETTEXT:
            return CopyTitle(*window, wParam, reinterpret_cast<LPWSTR>(lParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(window->title.size());
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (pos == nullptr) return 0;
            RECT client = ClientRectInParent(*window);
            if ((pos->flags & kNoClientMove) == 0) {
                SendMessageW(hWnd, WM_MOVE, 0, PackPair(client.left, client.top));
            }
            if ((pos->flags & kNoClientSize) == 0 && !window->destroyed) {
                SIZE size = ClientSize(*window);
                SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, PackPair(size.cx, size.cy));
            }
            return 0;
        }
        default:
            return 0;
    }
}
