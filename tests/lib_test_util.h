// Helpers for the library's tests on the headless display. Each test case runs
// in its own process under CTest, so the process-wide canvas, queues and flags
// start fresh in every case.
#pragma once

#include <winapi_testing.h>
#include <windows.h>

#include <cstdint>

#include "canvas/simple_canvas_app.h"
#include "orviklib.h"

// The canvas window (made if needed).
inline HWND CanvasWindow() {
    return GetCanvas()->GetHandle();
}

// A pixel of a bitmap as 0x00RRGGBB.
inline uint32_t BitmapPixel(HBITMAP bitmap, int x, int y) {
    return winapi::testing::ReadGdiPixels(bitmap).At(x, y) & 0xFFFFFF;
}

// A COLORREF (0x00BBGGRR) as 0x00RRGGBB, to compare with bitmap pixels.
inline uint32_t Rgb(COLORREF colour) {
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}
