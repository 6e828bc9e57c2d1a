#include "images/draw_image.h"

#include <cstdint>
#include <stdexcept>

#include "canvas/simple_canvas_app.h"
#include "png/premultiply.h"

namespace {

// Multiplies the colour of every pixel of a 32-bit section by its alpha.
void PremultiplySection(const DIBSECTION& dib) {
    auto* row = static_cast<uint8_t*>(dib.dsBm.bmBits);
    const size_t width = static_cast<size_t>(dib.dsBm.bmWidth);
    const size_t height = static_cast<size_t>(dib.dsBm.bmHeight);
    // Rows without a gap between them make one long row.
    if (static_cast<size_t>(dib.dsBm.bmWidthBytes) == width * 4) {
        PremultiplyBgraRow(row, width * height);
        return;
    }
    for (size_t y = 0; y < height; ++y, row += dib.dsBm.bmWidthBytes)
        PremultiplyBgraRow(row, width);
}

// Blends a premultiplied 32-bit bitmap of width x height pixels into rect of target,
// through a memory DC of its own.
void BlendPremultiplied(HDC target, const RECT& rect, HBITMAP bitmap, int width, int height) {
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(source, bitmap);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source,
               0, 0, width, height, blend);
    // A bitmap still selected could not be deleted.
    SelectObject(source, previous);
    DeleteDC(source);
}

// A BITMAPINFO with room for a full colour table.
struct TableBitmapInfo {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

}  // namespace

void DrawImageRect(SimpleCanvas& canvas, RECT rect, const ImageRecord* record) {
    rect = canvas.MapRect(rect);
    // Drawing moves a flipped rectangle once more, down by its own height.
    if (canvas.yAxisSign < 0) OffsetRect(&rect, 0, rect.bottom - rect.top);

    HDC target = canvas.GetOffscreenDC();
    const int width = record->dib.dsBm.bmWidth;
    const int height = record->dib.dsBm.bmHeight;
    if (record->dib.dsBm.bmBitsPixel == 32 && record->alpha == AlphaForm::kPremultiplied) {
        // Already in the form the blend takes: no copy, and AlphaBlend only reads it.
        BlendPremultiplied(target, rect, record->bitmap, width, height);
    } else if (record->dib.dsBm.bmBitsPixel == 32) {
        // Premultiplied in a throw-away copy, so drawing never changes the stored image.
        HBITMAP copy = static_cast<HBITMAP>(
            CopyImage(record->bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (copy == nullptr) throw std::runtime_error("CopyImage failed");
        DIBSECTION dib = {};
        GetObjectW(copy, sizeof(DIBSECTION), &dib);
        PremultiplySection(dib);
        BlendPremultiplied(target, rect, copy, width, height);
        DeleteObject(copy);
    } else {
        TableBitmapInfo info = {};
        info.bmiHeader = record->dib.dsBmih;
        // Images of these depths are top-down, which the description does not say.
        if (info.bmiHeader.biHeight > 0) info.bmiHeader.biHeight = -info.bmiHeader.biHeight;
        if (info.bmiHeader.biBitCount == 8) {
            info.bmiHeader.biClrUsed = 256;
            info.bmiHeader.biClrImportant = 256;
            for (int i = 0; i < 256; ++i) {
                BYTE level = static_cast<BYTE>(i);
                info.bmiColors[i] = RGBQUAD{level, level, level, 255};
            }
        }
        StretchDIBits(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      0, 0, record->dib.dsBmih.biWidth, record->dib.dsBmih.biHeight,
                      record->dib.dsBm.bmBits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                      SRCCOPY);
    }
    // A null window would invalidate every window of the thread.
    if (HWND window = canvas.GetHandle()) InvalidateRect(window, &rect, FALSE);
}

void DrawImage(ImageHandle image, int x, int y) {
    const ImageRecord* record = LookupImage(image, "DrawImage");
    SimpleCanvasApp* canvas = GetCanvas();
    const int s = canvas->yAxisSign;
    RECT rect = {x, y, x + s * record->dib.dsBmih.biWidth, y + s * record->dib.dsBmih.biHeight};
    DrawImageRect(*canvas, rect, record);
}
