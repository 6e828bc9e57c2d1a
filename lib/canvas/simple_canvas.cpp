/*
 * Keeps all drawing in an off-screen memory DC and bitmap, and copies that surface to the window
 * on WM_PAINT. The window's own DC is fetched once, and the memory DC is made from it on first
 * use. The surface bitmap then stays selected into that memory DC; resizing swaps in a new bitmap
 * after copying the old picture across. Drawing calls map canvas coordinates through MapRect,
 * paint the surface and invalidate the mapped area, so the next OnPaint puts it on screen.
 */
#include "canvas/simple_canvas.h"

#include <algorithm>
#include <stdexcept>

// No parent, so Create makes a top-level window.
SimpleCanvas::SimpleCanvas() : Window(nullptr, "main") {}

// The memory DC is deleted first, so the surface bitmap is no longer selected into any DC when it
// is deleted. onscreenDC is the window's own class DC and is not freed here.
SimpleCanvas::~SimpleCanvas() {
    if (offscreenDC != nullptr) DeleteDC(offscreenDC);
    if (offscreenBitmap != nullptr) DeleteObject(offscreenBitmap);
    if (brush != nullptr) DeleteObject(brush);
    if (pen != nullptr) DeleteObject(pen);
}

void SimpleCanvas::FillWindowClass(WNDCLASSW& windowClass) {
    Window::FillWindowClass(windowClass);
    windowClass.style |= CS_OWNDC;
}

bool SimpleCanvas::OnMouseDown(int, int, int) {
    SetFocus(GetHandle());
    return true;
}

// GetHandle creates the window if needed, and CS_OWNDC lets the one handle be kept instead of
// released after each use.
HDC SimpleCanvas::GetOnscreenDC() {
    if (onscreenDC == nullptr) {
        onscreenDC = GetDC(GetHandle());
        if (onscreenDC == nullptr) throw std::runtime_error("GetDC failed");
    }
    return onscreenDC;
}

// With no surface yet, SetOffscreenSize is called after offscreenDC is stored, so its own
// GetOffscreenDC call returns at once instead of recursing. A first call that starts in
// SetOffscreenSize therefore makes a client-sized surface in here, then replaces it with the
// requested size.
HDC SimpleCanvas::GetOffscreenDC() {
    if (offscreenDC == nullptr) {
        offscreenDC = CreateCompatibleDC(GetOnscreenDC());
        if (offscreenDC == nullptr) throw std::runtime_error("CreateCompatibleDC failed");
        if (offscreenBitmap == nullptr) {
            RECT client = {};
            GetClientRect(GetHandle(), &client);
            SetOffscreenSize(client.right, client.bottom);
        }
        SelectObject(offscreenDC, DefaultFont);
    }
    return offscreenDC;
}

// Only the old bitmap's recorded dimensions are copied. For example, growing 640 x 480 to 2048 x
// 2048 fills the top-left 640 x 480 of the new bitmap and leaves the rest untouched by the copy.
void SimpleCanvas::SetOffscreenSize(int width, int height) {
    HDC dc = GetOnscreenDC();
    HBITMAP replacement = CreateCompatibleBitmap(dc, width, height);
    if (replacement == nullptr) throw std::runtime_error("CreateCompatibleBitmap failed.");
    // The size is stored in the bitmap because both this copy and OnPaint read it back with
    // GetBitmapDimensionEx.
    SetBitmapDimensionEx(replacement, width, height, nullptr);
    HDC mem = GetOffscreenDC();
    if (offscreenBitmap != nullptr) {
        HDC temp = CreateCompatibleDC(GetOnscreenDC());
        HGDIOBJ saved = SelectObject(temp, replacement);
        SIZE size = {};
        GetBitmapDimensionEx(offscreenBitmap, &size);
        BitBlt(temp, 0, 0, size.cx, size.cy, mem, 0, 0, SRCCOPY);
        SelectObject(temp, saved);
        DeleteDC(temp);
        // Swapping in the replacement returns the bitmap it displaced, which must be the current
        // surface before that surface is deleted.
        if (SelectObject(mem, replacement) != offscreenBitmap) {
            throw std::runtime_error("Unexpected HGDIOBJ was selected for off-screen bitmap.");
        }
        DeleteObject(offscreenBitmap);
    } else {
        // The first selection displaces the DC's initial bitmap, which is not ours to delete.
        SelectObject(mem, replacement);
        // Selecting it again returns what was selected, which must be the replacement if the first
        // selection worked.
        if (SelectObject(mem, replacement) != replacement) {
            throw std::runtime_error("SelectObject failed to select new off-screen bitmap.");
        }
    }
    offscreenBitmap = replacement;
}

void SimpleCanvas::SetDrawColor(COLORREF colour) {
    DeleteObject(pen);
    DeleteObject(brush);
    brush = CreateSolidBrush(colour);
    pen = CreatePen(PS_SOLID, 1, colour);
    SetTextColor(GetOffscreenDC(), colour);
}

// With a negative sign, rows [0, 10) become [-9, 1): canvas y maps to device -y, and bottom stays
// exclusive. originX and originY are then added.
RECT SimpleCanvas::MapRect(RECT rect) const {
    if (yAxisSign < 0) {
        LONG top = rect.top;
        rect.top = 1 - rect.bottom;
        rect.bottom = 1 - top;
    }
    OffsetRect(&rect, originX, originY);
    return rect;
}

void SimpleCanvas::FillRectangle(int left, int top, int right, int bottom) {
    RECT mapped = MapRect(RECT{left, top, right, bottom});
    FillRect(GetOffscreenDC(), &mapped, brush);
    // A null window would invalidate every window of the thread.
    if (HWND window = GetHandle()) InvalidateRect(window, &mapped, FALSE);
}

// Returning true lets the default handling validate the window, so WM_PAINT does not keep coming
// back. The strips are empty while the surface (2048 x 2048 for the canvas) is larger than the
// client area.
bool SimpleCanvas::OnPaint() {
    HDC dc = GetOnscreenDC();
    HDC mem = GetOffscreenDC();
    SIZE size = {};
    GetBitmapDimensionEx(offscreenBitmap, &size);
    BitBlt(dc, 0, 0, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    RECT client = {};
    GetClientRect(GetHandle(), &client);
    RECT rightStrip = {size.cx, 0, std::max<LONG>(size.cx, client.right), client.bottom};
    RECT bottomStrip = {0, size.cy, client.right, std::max<LONG>(size.cy, client.bottom)};
    // A null brush paints with the DC's selected one: the window DC's default white.
    FillRect(dc, &rightStrip, nullptr);
    FillRect(dc, &bottomStrip, nullptr);
    return true;
}
