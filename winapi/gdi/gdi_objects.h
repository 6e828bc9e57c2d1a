// The objects behind GDI handles. Every field is guarded by the handle table's lock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gdi/pixel_format.h"

namespace winapi::gdi {

enum class Kind : uint8_t { Bitmap, MemoryDC, WindowDC, Brush, Pen, Font };
inline constexpr int kKindCount = 6;

struct DeviceContext;

struct GdiObject {
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    bool stock = false;
    int selections = 0;  // DCs this brush, pen or font is selected into
};

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

// Pixels of a device-compatible bitmap, a DIB section or a window surface.
struct Bitmap : GdiObject {
    Bitmap() : GdiObject(Kind::Bitmap) {}
    int width = 0;
    int height = 0;  // always positive; topDown gives the row order
    bool topDown = true;
    bool dibSection = false;
    int stride = 0;
    PixelFormat format;  // format.colors points into palette
    std::vector<RGBQUAD> palette;
    BITMAPINFOHEADER header{};  // as created, height sign included (DIB sections)
    SIZE dimension{};
    DeviceContext* selectedInto = nullptr;
    std::unique_ptr<uint8_t, FreeDeleter> pixels;

    // Row y of the picture, counted from its top whatever the memory order.
    uint8_t* Row(int y) const {
        int memoryRow = topDown ? y : height - 1 - y;
        return pixels.get() + static_cast<ptrdiff_t>(memoryRow) * stride;
    }
};

// Makes a bitmap of the given geometry, its pixels zeroed unless the caller is about to write
// every byte; null when the size overflows or memory runs out.
std::unique_ptr<Bitmap> AllocateBitmap(int width, int height, const PixelFormat& format,
                                       bool topDown, bool zeroed = true);

struct Brush : GdiObject {
    Brush() : GdiObject(Kind::Brush) {}
    LOGBRUSH log{};
};

struct Pen : GdiObject {
    Pen() : GdiObject(Kind::Pen) {}
    LOGPEN log{};
};

struct Font : GdiObject {
    Font() : GdiObject(Kind::Font) {}
    LOGFONTW log{};
};

struct DeviceContext : GdiObject {
    explicit DeviceContext(Kind k) : GdiObject(k) {}
    HBITMAP bitmapHandle = nullptr;   // memory DCs
    Bitmap* bitmap = nullptr;         // what drawing lands in (the surface for a window DC)
    std::unique_ptr<Bitmap> surface;  // window DCs own their surface
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    RECT damage{};  // window DCs: bounds of the pixels written since USER last took them
};

}  // namespace winapi::gdi
