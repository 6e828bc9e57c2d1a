// Painting: update regions, WM_PAINT, window DCs and what reaches the screen.
// Every window draws into its own window DC, whose surface GDI keeps. The update region
// is kept as its bounding box. Pixels reach the driver when EndPaint or ReleaseDC ends
// drawing, and at every pump for a window whose DC GetDC handed out and that is still in
// use (always so for CS_OWNDC, whose DC is never given back): then only what GDI says
// drawing wrote since the last present goes, so an idle pump sends nothing.
#include <algorithm>
#include <cstring>

#include "drivers/driver.h"
#include "gdi/window_dc.h"
#include "user/internal.h"

namespace winapi::user {

namespace {

RECT ClientBounds(const Window& window) {
    SIZE size = ClientSize(window);
    return RECT{0, 0, size.cx, size.cy};
}

// GDI makes no empty surface; one pixel stands in for an empty client area.
SIZE SurfaceSize(const Window& window) {
    SIZE size = ClientSize(window);
    return SIZE{std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)};
}

// Sends WM_ERASEBKGND for the area; true when the procedure erased it.
bool EraseBackground(Window& window, HDC dc, const RECT& area) {
    window.eraseArea = area;
    LRESULT erased = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    window.eraseArea = RECT{};
    return erased != 0;
}

// Takes r out of the bounding box as far as a rectangle remains: a strip across the
// whole box shortens it, a hole in its middle leaves it as it was.
void Subtract(RECT& box, const RECT& r) {
    if (IsRectEmpty(&box) || IsRectEmpty(&r)) return;
    bool fullWidth = r.left <= box.left && r.right >= box.right;
    bool fullHeight = r.top <= box.top && r.bottom >= box.bottom;
    if (fullWidth && fullHeight) {
        SetRectEmpty(&box);
    } else if (fullWidth && r.top <= box.top && r.bottom > box.top) {
        box.top = r.bottom;
    } else if (fullWidth && r.bottom >= box.bottom && r.top < box.bottom) {
        box.bottom = r.top;
    } else if (fullHeight && r.left <= box.left && r.right > box.left) {
        box.left = r.right;
    } else if (fullHeight && r.right >= box.right && r.left < box.right) {
        box.right = r.left;
    }
}

}  // namespace

// The window's DC, made at the client size on first need; null when GDI cannot make it.
HDC WindowDC(Window& window) {
    if (window.dc == nullptr) {
        SIZE size = SurfaceSize(window);
        window.dc = CreateWindowDC(size.cx, size.cy);
    }
    return window.dc;
}

// Follows a change of client size; the surface keeps its old pixels at the top-left.
void ResizeSurface(Window& window) {
    if (window.dc == nullptr) return;
    SIZE size = SurfaceSize(window);
    ResizeWindowDC(window.dc, size.cx, size.cy);
}

// Adds a client rectangle (all of the client area for null) to the update region.
void InvalidateClient(Window& window, const RECT* rect, bool erase) {
    RECT area = ClientBounds(window);
    if (rect != nullptr && !IntersectRect(&area, rect, &area)) return;
    if (IsRectEmpty(&area)) return;
    UnionRect(&window.update, &window.update, &area);
    if (erase) window.eraseDue = true;
}

// Hands a client rectangle of the window's surface to the driver, if the window is shown
// and has ever been drawn on.
void Present(Window& window, const RECT& rect) {
    if (window.dc == nullptr || !IsShown(window)) return;
    SurfaceView surface = GetWindowDCSurface(window.dc);
    if (surface.bits == nullptr) return;
    RECT area = ClientBounds(window);
    RECT bounds = {0, 0, surface.width, surface.height};
    if (!IntersectRect(&area, &area, &rect) || !IntersectRect(&area, &area, &bounds)) return;
    CurrentDriver().Present(window.handle, surface, area);
}

// Presents what drawing changed since the last pump in every shown window of the thread
// whose DC is in use; a hidden window keeps its damage for when it is shown.
void PresentHeldSurfaces() {
    for (const WindowPtr& window : ThreadWindows(GetCurrentThreadId())) {
        RECT damage;
        if (window->dcHeld && IsShown(*window) && TakeWindowDCDamage(window->dc, &damage))
            Present(*window, damage);
    }
}

// The first shown window of the thread (parents first, in Z order) with something to
// paint; with a filter, only that window.
HWND NextWindowToPaint(DWORD thread, HWND filter) {
    for (const WindowPtr& window : ThreadWindows(thread)) {
        if (filter != nullptr && window->handle != filter) continue;
        if (!IsRectEmpty(&window->update) && IsShown(*window)) return window->handle;
    }
    return nullptr;
}

// Frees the window's DC and surface, when the window goes.
void ReleaseSurface(Window& window) {
    if (window.dc != nullptr) DeleteWindowDC(window.dc);
    window.dc = nullptr;
    window.dcHeld = false;
}

}  // namespace winapi::user

using namespace winapi::user;

// Adds a rectangle (the whole client area for null) to the update region; bErase makes
// the next BeginPaint send WM_ERASEBKGND. A null window means every top-level window of
// the calling thread. FALSE for a window that is not the calling thread's.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    if (hWnd == nullptr) {
        for (HWND top : TopLevelWindows(GetCurrentThreadId())) {
            if (auto window = LookupWindow(top)) InvalidateClient(*window, lpRect, bErase != 0);
        }
        return TRUE;
    }
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    InvalidateClient(*window, lpRect, bErase != 0);
    return TRUE;
}

// Takes a rectangle (everything for null) out of the update region, as far as the region
// stays a rectangle. FALSE for no window of the calling thread, a null one included.
BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (lpRect == nullptr) {
        SetRectEmpty(&window->update);
    } else {
        Subtract(window->update, *lpRect);
    }
    if (IsRectEmpty(&window->update)) window->eraseDue = false;
    return TRUE;
}

// Reports the update region's bounding box (empty when there is none) and whether it is
// non-empty; with bErase a pending erase is done now.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    bool pending = !IsRectEmpty(&window->update);
    if (bErase && pending && window->eraseDue) {
        if (HDC dc = WindowDC(*window)) {
            window->eraseDue = false;
            EraseBackground(*window, dc, window->update);
        }
    }
    if (lpRect != nullptr) {
        *lpRect = window->update;
        if (!pending) SetRectEmpty(lpRect);
    }
    return pending ? TRUE : FALSE;
}

// Sends WM_PAINT at once when a shown window has something to paint.
BOOL UpdateWindow(HWND hWnd) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (!IsRectEmpty(&window->update) && IsShown(*window)) Send(*window, WM_PAINT, 0, 0);
    return TRUE;
}

// Starts painting: returns the window DC, reports the update region in rcPaint and
// validates it; when an erase is due, sends WM_ERASEBKGND and sets fErase if the procedure
// left it undone. Drawing is not clipped to rcPaint. NULL when the DC cannot be made.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr || lpPaint == nullptr) return nullptr;
    HDC dc = WindowDC(*window);
    if (dc == nullptr) return nullptr;
    std::memset(lpPaint, 0, sizeof(*lpPaint));
    lpPaint->hdc = dc;
    lpPaint->rcPaint = window->update;
    bool erase = window->eraseDue;
    SetRectEmpty(&window->update);
    window->eraseDue = false;
    if (erase) lpPaint->fErase = EraseBackground(*window, dc, lpPaint->rcPaint) ? FALSE : TRUE;
    return dc;
}

// Ends painting and presents the painted rectangle.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr || lpPaint == nullptr) return FALSE;
    Present(*window, lpPaint->rcPaint);
    ++window->paintsEnded;
    return TRUE;
}

// The window's own DC: the same one every time, drawing into the window's surface. Until
// ReleaseDC (for ever with CS_OWNDC) the window is presented at every pump. NULL for a null
// window: there is no screen DC here.
HDC GetDC(HWND hWnd) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return nullptr;
    HDC dc = WindowDC(*window);
    if (dc != nullptr) window->dcHeld = true;
    return dc;
}

// Presents the whole client area; 1 when hDC is the window's DC, 0 otherwise. A CS_OWNDC
// window's DC stays valid and in use.
int ReleaseDC(HWND hWnd, HDC hDC) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr || hDC == nullptr || hDC != window->dc) return 0;
    SIZE size = ClientSize(*window);
    winapi::TakeWindowDCDamage(hDC, nullptr);  // all of it is presented now
    Present(*window, RECT{0, 0, size.cx, size.cy});
    if ((window->windowClass->info.style & CS_OWNDC) == 0) window->dcHeld = false;
    return 1;
}
