// Small fixtures for the GDI tests: DIB sections selected into DCs, and pixels as text.
#pragma once

#include <gdi_testing.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace gdi_test {

// A BITMAPINFO with room for three masks or a 256-entry colour table.
struct Info {
    BITMAPINFOHEADER header{};
    union {
        DWORD masks[3];
        RGBQUAD colors[256];
    };

    Info(int width, int height, int bits, DWORD compression = BI_RGB) : colors{} {
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bits);
        header.biCompression = compression;
    }
    const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }

    // The 256-entry grey table: entry i is (i, i, i).
    Info& Grey() {
        for (int i = 0; i < 256; ++i) colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        return *this;
    }
};

// A DIB section selected into its own memory DC; rows are addressed top row first.
struct Section {
    HBITMAP bitmap = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = nullptr;
    uint8_t* bits = nullptr;
    int stride = 0;
    int height = 0;
    bool topDown = false;

    explicit Section(const Info& info) {
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        initial = SelectObject(dc, bitmap);
        int w = info.header.biWidth;
        stride = (w * info.header.biBitCount + 31) / 32 * 4;
        topDown = info.header.biHeight < 0;
        height = topDown ? -info.header.biHeight : info.header.biHeight;
    }
    ~Section() {
        SelectObject(dc, initial);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    uint8_t* Row(int y) const { return bits + (topDown ? y : height - 1 - y) * stride; }
    void SetPixel32(int x, int y, uint32_t v) const { std::memcpy(Row(y) + 4 * x, &v, 4); }
    void Fill32(uint32_t v) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < stride / 4; ++x) SetPixel32(x, y, v);
    }
};

// A 32-bit BI_RGB section, top-down when height is negative.
inline Info Bgra(int width, int height) {
    return Info(width, height, 32);
}

// A DC drawing on a black 32-bit surface of width x height: on the subset a window DC, as
// USER makes for each window; on the platform, whose window DCs draw on the screen, a
// top-down DIB section's memory DC.
inline HDC NewSurfaceDC(int width, int height) {
#ifdef _WIN32
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    SelectObject(dc, CreateDIBSection(nullptr, Info(width, -height, 32).get(), DIB_RGB_COLORS,
                                      &bits, nullptr, 0));
    return dc;
#else
    return winapi::CreateWindowDC(width, height);
#endif
}

inline void DeleteSurfaceDC(HDC dc) {
#ifdef _WIN32
    HGDIOBJ surface = GetCurrentObject(dc, OBJ_BITMAP);
    DeleteDC(dc);
    DeleteObject(surface);
#else
    winapi::DeleteWindowDC(dc);
#endif
}

// Pixels of a DC or bitmap as text: one legend character per pixel ('?' if not listed).
inline std::string Picture(HGDIOBJ dcOrBitmap, const std::map<uint32_t, char>& legend) {
    auto px = winapi::testing::ReadGdiPixels(dcOrBitmap);
    std::string s;
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            auto it = legend.find(px.At(x, y));
            s += it == legend.end() ? '?' : it->second;
        }
        s += '\n';
    }
    return s;
}

}  // namespace gdi_test
