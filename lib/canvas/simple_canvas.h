// A window that shows an off-screen bitmap, into which all drawing goes.
#pragma once

#include "canvas/window.h"

class SimpleCanvas : public Window {
  public:
    SimpleCanvas();
    ~SimpleCanvas() override;

    void FillWindowClass(WNDCLASSW& windowClass) override;
    bool OnMouseDown(int x, int y, int button) override;
    bool OnPaint() override;

    // The window's own DC, fetched once (CS_OWNDC keeps it private to the window).
    HDC GetOnscreenDC();
    // The memory DC holding the drawing surface; made, with a client-sized
    // surface when there is none, on first use.
    HDC GetOffscreenDC();
    // Replaces the surface by one of the given size, keeping the picture at the top-left.
    void SetOffscreenSize(int width, int height);
    void SetDrawColor(COLORREF colour);
    // Fills canvas coordinates [left, right) x [top, bottom) and invalidates them.
    void FillRectangle(int left, int top, int right, int bottom);

    // Canvas to device coordinates: y flipped when the sign is negative, then the origin added.
    RECT MapRect(RECT rect) const;

    HDC onscreenDC = nullptr;
    HDC offscreenDC = nullptr;
    HBITMAP offscreenBitmap = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t yAxisSign = 1;
};
