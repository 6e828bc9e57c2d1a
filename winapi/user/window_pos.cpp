// Window placement: frames, SetWindowPos, ShowWindow and the window's rectangles.
#include <algorithm>

#include "drivers/driver.h"
#include "user/internal.h"

namespace winapi::user {

namespace {

// The one set of frame metrics: a captioned window's sides, caption and bottom edge, a
// sizing frame without a caption, and a thin border.
constexpr RECT kCaptionFrame = {8, 31, 8, 8};
constexpr RECT kSizingFrame = {8, 8, 8, 8};
constexpr RECT kBorderFrame = {1, 1, 1, 1};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// After a change of client size: the whole area is redrawn when the class asks for it
// (CS_HREDRAW for width, CS_VREDRAW for height); otherwise only what was uncovered.
void RedrawAfterResize(Window& window, SIZE before, SIZE after) {
    RECT client = {0, 0, after.cx, after.cy};
    IntersectRect(&window.update, &window.update, &client);
    UINT classStyle = window.windowClass->info.style;
    if ((after.cx != before.cx && (classStyle & CS_HREDRAW) != 0) ||
        (after.cy != before.cy && (classStyle & CS_VREDRAW) != 0)) {
        InvalidateClient(window, nullptr, true);
        return;
    }
    RECT right = {before.cx, 0, after.cx, after.cy};
    RECT bottom = {0, before.cy, after.cx, after.cy};
    InvalidateClient(window, &right, true);
    InvalidateClient(window, &bottom, true);
}

}  // namespace

// Frame thickness (left, top, right, bottom) for a style; child windows have none.
RECT FrameFor(DWORD style) {
    if ((style & WS_CHILD) != 0) return RECT{0, 0, 0, 0};
    if ((style & WS_CAPTION) == WS_CAPTION) return kCaptionFrame;
    if ((style & WS_THICKFRAME) != 0) return kSizingFrame;
    if ((style & (WS_BORDER | WS_DLGFRAME)) != 0) return kBorderFrame;
    return RECT{0, 0, 0, 0};
}

// The client area in the same coordinates as the window's outer rectangle.
RECT ClientRectInParent(const Window& window) {
    const RECT& r = window.rect;
    const RECT& f = window.frame;
    RECT client = {r.left + f.left, r.top + f.top, r.right - f.right, r.bottom - f.bottom};
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

SIZE ClientSize(const Window& window) {
    RECT client = ClientRectInParent(window);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

// The top-left corner of the client area in screen coordinates.
POINT ClientScreenOrigin(const Window& window) {
    RECT client = ClientRectInParent(window);
    POINT origin = {client.left, client.top};
    if (auto parent = LookupWindow(window.parent)) {
        POINT base = ClientScreenOrigin(*parent);
        origin.x += base.x;
        origin.y += base.y;
    }
    return origin;
}

// True when the window and all its ancestors have WS_VISIBLE.
bool IsShown(const Window& window) {
    if ((window.style & WS_VISIBLE) == 0) return false;
    auto parent = LookupWindow(window.parent);
    return parent == nullptr || IsShown(*parent);
}

// SetWindowPos's work. WM_WINDOWPOSCHANGING may rewrite the request; the outer size never
// falls below the frame. A change of client size resizes the window's surface (old
// pixels at the top-left) and invalidates per the class styles; showing invalidates the
// whole client area; hiding takes the focus from the window's tree; a top-level window
// placed without SWP_NOACTIVATE, the focus not already in its tree, is activated:
// WM_ACTIVATE (WA_ACTIVE), whose default handling gives it the focus. The driver is told unless the
// change came from it. WM_WINDOWPOSCHANGED carries the result, with the client-unchanged flags that
// make DefWindowProcW skip WM_SIZE or WM_MOVE.
BOOL PlaceWindow(const WindowPtr& window, HWND insertAfter, int x, int y, int cx, int cy,
                 UINT flags, bool fromDriver) {
    Window& w = *window;
    WINDOWPOS pos = {w.handle, insertAfter, x, y, cx, cy, flags};
    if ((flags & SWP_NOMOVE) != 0) {
        pos.x = w.rect.left;
        pos.y = w.rect.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        pos.cx = w.rect.right - w.rect.left;
        pos.cy = w.rect.bottom - w.rect.top;
    }
    Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (w.destroyed) return FALSE;
    flags = pos.flags;

    RECT oldRect = w.rect;
    RECT oldClient = ClientRectInParent(w);
    SIZE oldSize = ClientSize(w);
    bool wasVisible = (w.style & WS_VISIBLE) != 0;
    if ((flags & SWP_FRAMECHANGED) != 0) w.frame = FrameFor(w.style);
    int left = (flags & SWP_NOMOVE) != 0 ? oldRect.left : pos.x;
    int top = (flags & SWP_NOMOVE) != 0 ? oldRect.top : pos.y;
    int width = (flags & SWP_NOSIZE) != 0 ? oldRect.right - oldRect.left : pos.cx;
    int height = (flags & SWP_NOSIZE) != 0 ? oldRect.bottom - oldRect.top : pos.cy;
    width = std::max<int>(width, w.frame.left + w.frame.right);
    height = std::max<int>(height, w.frame.top + w.frame.bottom);
    w.rect = RECT{left, top, left + width, top + height};
    if ((flags & SWP_NOZORDER) == 0) Reorder(w, pos.hwndInsertAfter);
    if ((flags & SWP_SHOWWINDOW) != 0) {
        w.style |= WS_VISIBLE;
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        w.style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    bool visible = (w.style & WS_VISIBLE) != 0;

    RECT newClient = ClientRectInParent(w);
    SIZE newSize = ClientSize(w);
    bool resized = newSize.cx != oldSize.cx || newSize.cy != oldSize.cy;
    bool moved = newClient.left != oldClient.left || newClient.top != oldClient.top;
    bool placed = !SameRect(oldRect, w.rect) || resized || moved;
    if (resized) {
        ResizeSurface(w);
        if ((flags & SWP_NOREDRAW) == 0) RedrawAfterResize(w, oldSize, newSize);
    }
    if (placed && !fromDriver) CurrentDriver().SetPlacement(w.handle, w.rect, newClient);
    if (visible != wasVisible) CurrentDriver().SetVisible(w.handle, visible);
    if (visible && !wasVisible) InvalidateClient(w, nullptr, true);
    if (!visible && wasVisible && IsSelfOrDescendant(w.handle, GetFocus())) SetFocus(nullptr);
    if (w.destroyed) return FALSE;
    if ((flags & SWP_NOACTIVATE) == 0 && w.parent == nullptr && visible &&
        !IsSelfOrDescendant(w.handle, GetFocus())) {
        Send(w, WM_ACTIVATE, WA_ACTIVE, 0);
        if (w.destroyed) return FALSE;
    }

    pos.x = w.rect.left;
    pos.y = w.rect.top;
    pos.cx = w.rect.right - w.rect.left;
    pos.cy = w.rect.bottom - w.rect.top;
    pos.flags = flags | (resized ? 0 : kNoClientSize) | (moved ? 0 : kNoClientMove);
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

}  // namespace winapi::user

using namespace winapi::user;

// Moves, sizes (outer size) and reorders a window; see PlaceWindow. FALSE for a window that
// is not the calling thread's.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    return PlaceWindow(window, hWndInsertAfter, X, Y, cx, cy, uFlags, false);
}

// SW_HIDE hides, any other command shows; returns whether the window was visible before.
// A change sends WM_SHOWWINDOW and goes through SetWindowPos; showing a top-level window
// brings it to the top and gives it the focus. The first show sends WM_SIZE and WM_MOVE.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    bool wasVisible = (window->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    if (show == wasVisible) return wasVisible;
    Send(*window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (window->destroyed) return wasVisible;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE;
    if (show) {
        flags |= SWP_SHOWWINDOW;
        if (window->parent != nullptr) flags |= SWP_NOZORDER | SWP_NOACTIVATE;
    } else {
        flags |= SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
    }
    PlaceWindow(window, HWND_TOP, 0, 0, 0, 0, flags, false);
    if (show && !window->shownOnce && !window->destroyed) {
        window->shownOnce = true;
        Send(*window, WM_SIZE, SIZE_RESTORED,
             PackPair(ClientSize(*window).cx, ClientSize(*window).cy));
        if (window->destroyed) return wasVisible;
        RECT client = ClientRectInParent(*window);
        Send(*window, WM_MOVE, 0, PackPair(client.left, client.top));
    }
    return wasVisible;
}

// The client area: (0, 0) to its width and height.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr || lpRect == nullptr) return FALSE;
    SIZE size = ClientSize(*window);
    *lpRect = RECT{0, 0, size.cx, size.cy};
    return TRUE;
}

// The outer rectangle, frame included, in screen coordinates.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr || lpRect == nullptr) return FALSE;
    *lpRect = window->rect;
    if (auto parent = LookupWindow(window->parent)) {
        POINT base = ClientScreenOrigin(*parent);
        OffsetRect(lpRect, base.x, base.y);
    }
    return TRUE;
}
