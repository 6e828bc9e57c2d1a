#include <cstring>

#include "canvas/simple_canvas_app.h"
#include "images/registry.h"
#include "services/assert.h"

namespace {

// Bytes per pixel named by a format text (searched in this order), or 0.
int BytesPerPixelOf(const char* format) {
    if (std::strstr(format, "bgra") != nullptr) return 4;
    if (std::strstr(format, "bgr") != nullptr) return 3;
    if (std::strstr(format, "grey") != nullptr) return 1;
    if (std::strstr(format, "gray") != nullptr) return 1;
    return 0;
}

// A BITMAPINFO with room for the 256-entry grey table.
struct GreyBitmapInfo {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

}  // namespace

ImageHandle CreateImage(int width, int height, const char* format) {
    CheckMainThread(__LINE__);
    int bytesPerPixel = format != nullptr ? BytesPerPixelOf(format) : 0;
    if (bytesPerPixel == 0) return 0;

    GreyBitmapInfo info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: the first row in memory is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(8 * bytesPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biClrUsed = bytesPerPixel == 1 ? 256 : 0;
    info.bmiHeader.biClrImportant = info.bmiHeader.biClrUsed;
    for (int i = 0; i < 256; ++i) {
        BYTE level = static_cast<BYTE>(i);
        info.bmiColors[i] = RGBQUAD{level, level, level, 255};
    }

    HBITMAP bitmap =
        CreateDIBSection(GetCanvas()->GetOffscreenDC(), reinterpret_cast<BITMAPINFO*>(&info),
                         DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (bitmap == nullptr) {
        ReportAssertion("Attempt to allocate bitmap failed. Probably ran out of OS handles.",
                        __LINE__);
    }
    return RegisterImage(bitmap);
}

unsigned char* GetImagePixelPtr(ImageHandle image, int x, int y) {
    const BITMAP& bm = LookupImage(image, "GetImagePixelPtr")->dib.dsBm;
    // Negative columns are refused like any other pixel outside the image.
    if (y < 0 || x < 0 || x >= bm.bmWidth || y >= bm.bmHeight) {
        ReportAssertion("Requested pixel is outside image boundary", __LINE__);
    }
    unsigned char* row =
        static_cast<unsigned char*>(bm.bmBits) + static_cast<ptrdiff_t>(y) * bm.bmWidthBytes;
    return row + static_cast<ptrdiff_t>(x) * (bm.bmBitsPixel / 8);
}
