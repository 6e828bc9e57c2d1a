// GDI services for USER: the device context and pixel surface of a window.
#pragma once

#include <windows.h>

namespace winapi {

// A window's client surface: 32 bits per pixel (blue, green, red, unused), top row first.
struct SurfaceView {
    uint8_t* bits;
    int width;
    int height;
    int stride;  // bytes from one row to the next
};

// Makes a window DC drawing into a new surface of width x height, all black.
// Bitmaps cannot be selected into it; DeleteDC refuses it.
HDC CreateWindowDC(int width, int height);

// Gives the window DC's surface a new size; the old pixels stay at the top-left
// and uncovered pixels are black. Returns false for a DC that is not a window DC.
bool ResizeWindowDC(HDC dc, int width, int height);

// The current surface of a window DC (bits null for any other handle).
SurfaceView GetWindowDCSurface(HDC dc);

// Takes the bounds of the surface pixels drawing wrote (or a resize renewed) since the last
// call, leaving none behind: true with *rect set when there are any, false with *rect
// emptied when there are none or dc is not a window DC.
bool TakeWindowDCDamage(HDC dc, RECT* rect);

// Releases a window DC and its surface, when its window is destroyed.
void DeleteWindowDC(HDC dc);

}  // namespace winapi
