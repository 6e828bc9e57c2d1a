// Window DCs: each owns the pixel surface of one window's client area.
#include "gdi/window_dc.h"

#include <algorithm>
#include <cstring>

#include "gdi/device_context.h"

namespace winapi {

using namespace gdi;

// Makes a window DC drawing into a new black surface; null for a non-positive size or
// when memory runs out.
HDC CreateWindowDC(int width, int height) {
    auto lock = LockGdi();
    auto surface = AllocateBitmap(width, height, PixelFormat{}, true);
    if (!surface) return nullptr;
    auto dc = std::make_unique<DeviceContext>(Kind::WindowDC);
    dc->bitmap = surface.get();
    dc->surface = std::move(surface);
    DeviceContext* raw = dc.get();
    HDC handle = static_cast<HDC>(InsertObject(std::move(dc)));
    if (handle != nullptr) SelectDefaults(*raw);
    return handle;
}

// Gives the surface a new size keeping the old pixels at the top-left. False for a DC that
// is not a window DC, a non-positive size, or no memory (the old surface then stays).
bool ResizeWindowDC(HDC hdc, int width, int height) {
    auto lock = LockGdi();
    auto* dc = LookupAs<DeviceContext>(hdc, Kind::WindowDC);
    if (dc == nullptr) return false;
    auto surface = AllocateBitmap(width, height, PixelFormat{}, true);
    if (!surface) return false;
    const Bitmap& old = *dc->surface;
    size_t rowBytes = static_cast<size_t>(std::min(width, old.width)) * 4;
    for (int y = 0; y < std::min(height, old.height); ++y)
        std::memcpy(surface->Row(y), old.Row(y), rowBytes);
    dc->bitmap = surface.get();
    dc->surface = std::move(surface);
    dc->damage = RECT{0, 0, width, height};
    return true;
}

// The current surface of a window DC; bits null for any other handle.
SurfaceView GetWindowDCSurface(HDC hdc) {
    auto lock = LockGdi();
    auto* dc = LookupAs<DeviceContext>(hdc, Kind::WindowDC);
    if (dc == nullptr) return SurfaceView{nullptr, 0, 0, 0};
    const Bitmap& s = *dc->surface;
    return SurfaceView{s.pixels.get(), s.width, s.height, s.stride};
}

// Takes and clears the window DC's damage; false with an empty rect when there is none or
// hdc is not a window DC.
bool TakeWindowDCDamage(HDC hdc, RECT* rect) {
    auto lock = LockGdi();
    auto* dc = LookupAs<DeviceContext>(hdc, Kind::WindowDC);
    RECT damage = dc == nullptr ? RECT{} : dc->damage;
    if (dc != nullptr) dc->damage = RECT{};
    if (rect != nullptr) *rect = damage;
    return damage.left < damage.right && damage.top < damage.bottom;
}

// Releases a window DC and its surface; other handles are ignored.
void DeleteWindowDC(HDC hdc) {
    auto lock = LockGdi();
    auto* dc = LookupAs<DeviceContext>(hdc, Kind::WindowDC);
    if (dc == nullptr) return;
    ReleaseSelections(*dc);
    EraseObject(hdc);
}

}  // namespace winapi
