// gdi_testing.h on the real Win32: the process's GDI total, and pixels through GetDIBits.
#include <gdi_testing.h>

namespace winapi::testing {

namespace {

// A bitmap's pixels as 32-bit words, top row first.
GdiPixels ReadBitmap(HBITMAP bitmap) {
    GdiPixels out;
    BITMAP bm{};
    if (GetObjectW(bitmap, sizeof bm, &bm) == 0) return out;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, bm.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != bm.bmHeight) return out;
    // Only a 32-bit bitmap has a fourth byte of its own.
    if (bm.bmBitsPixel != 32) {
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.pixels = std::move(pixels);
    return out;
}

// A window DC has no bitmap of its own to read: its client area is copied out.
GdiPixels ReadWindowDC(HDC dc) {
    RECT client{};
    HWND hwnd = WindowFromDC(dc);
    if (hwnd == nullptr || !GetClientRect(hwnd, &client)) return {};
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP copy = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    GdiPixels out = ReadBitmap(copy);
    DeleteObject(copy);
    return out;
}

}  // namespace

GdiObjectCounts CountGdiObjects() {
    GdiObjectCounts counts;
    counts.total = static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    return counts;
}

GdiPixels ReadGdiPixels(HGDIOBJ bitmapOrDC) {
    switch (GetObjectType(bitmapOrDC)) {
        case OBJ_BITMAP:
            return ReadBitmap(static_cast<HBITMAP>(bitmapOrDC));
        case OBJ_MEMDC:
            return ReadBitmap(
                static_cast<HBITMAP>(GetCurrentObject(static_cast<HDC>(bitmapOrDC), OBJ_BITMAP)));
        case OBJ_DC:
            return ReadWindowDC(static_cast<HDC>(bitmapOrDC));
        default:
            return {};
    }
}

}  // namespace winapi::testing
