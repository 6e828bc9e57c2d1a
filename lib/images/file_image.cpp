#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "images/registry.h"
#include "png/png_bitmap.h"
#include "png/png_reader.h"
#include "services/assert.h"
#include "services/text.h"

namespace {

// Reports an unloadable file; a path too long for the buffer is cut to fit.
[[noreturn]] void ReportLoadFailure(const char* path, int line) {
    char message[512];
    std::snprintf(message, sizeof message, "Failed to load image file %s", path);
    ReportAssertion(message, line);
}

// The PNG road: the library's own decoder, registered as the section it gives.
ImageHandle LoadPng(const char* path) {
    HBITMAP bitmap = nullptr;
    WideString widePath = Utf8ToWide(path);
    if (FILE* file = _wfopen(widePath.c_str(), TEXT("rb"))) {
        PngImage* png = DecodePng(StdioReadCallback, file);
        std::fclose(file);
        if (png != nullptr) {
            bitmap = CreateBitmapFromPng(png);
            std::free(png);
        }
    }
    if (bitmap == nullptr) ReportLoadFailure(path, __LINE__);
    return RegisterImage(bitmap, AlphaForm::kPremultiplied);
}

// The target row for source row i: memory order kept for a negative height, else turned over.
int TargetRow(const DIBSECTION& dib, int i) {
    return dib.dsBmih.biHeight < 0 ? i : dib.dsBmih.biHeight - 1 - i;
}

// Expands 16-bit pixels (5-5-5 or the section's bit fields) to blue, green, red, 255.
void ExpandRow16(const DIBSECTION& dib, const uint8_t* source, uint8_t* target, int width) {
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (dib.dsBmih.biCompression == BI_BITFIELDS) std::memcpy(masks, dib.dsBitfields, sizeof masks);
    // Each mask's shift and width, so the field scales to 0..255.
    int shift[3];
    int bits[3];
    for (int c = 0; c < 3; ++c) {
        DWORD mask = masks[c];
        shift[c] = 0;
        bits[c] = 0;
        if (mask == 0) continue;
        while (!(mask & 1)) mask >>= 1, ++shift[c];
        while (mask & 1) mask >>= 1, ++bits[c];
    }
    for (int x = 0; x < width; ++x) {
        unsigned pixel = source[2 * x] | (source[2 * x + 1] << 8);
        uint8_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            unsigned maximum = bits[c] ? (1u << bits[c]) - 1 : 0;
            unsigned field = (pixel & masks[c]) >> shift[c];
            rgb[c] = maximum ? static_cast<uint8_t>((field * 255 + maximum / 2) / maximum) : 0;
        }
        target[4 * x + 0] = rgb[2];
        target[4 * x + 1] = rgb[1];
        target[4 * x + 2] = rgb[0];
        target[4 * x + 3] = 255;
    }
}

// The BMP road: the platform's reader, then a copy into a top-down library image.
ImageHandle LoadBmp(const char* path) {
    HBITMAP loaded = nullptr;
    {
        WideString widePath = Utf8ToWide(path);
        loaded = static_cast<HBITMAP>(LoadImageW(nullptr, widePath.c_str(), IMAGE_BITMAP, 0, 0,
                                                 LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    }
    if (loaded == nullptr) ReportLoadFailure(path, __LINE__);

    DIBSECTION dib = {};
    if (GetObjectW(loaded, sizeof(DIBSECTION), &dib) != sizeof(DIBSECTION)) {
        DeleteObject(loaded);
        return 0;
    }
    const int width = dib.dsBm.bmWidth;
    const int height = dib.dsBm.bmHeight;
    const uint8_t* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    const ptrdiff_t stride = dib.dsBm.bmWidthBytes;
    ImageHandle image = 0;

    if (dib.dsBm.bmBitsPixel > 8) {
        const bool is24 = dib.dsBm.bmBitsPixel == 24;
        const bool is16 = dib.dsBm.bmBitsPixel == 16;
        image = CreateImage(width, height, is24 ? "bgr" : "bgra");
        for (int i = 0; i < height; ++i) {
            uint8_t* target = GetImagePixelPtr(image, 0, TargetRow(dib, i));
            // 16-bit pixels become their colours; copied raw they would not be.
            if (is16) {
                ExpandRow16(dib, bits + i * stride, target, width);
            } else {
                std::memcpy(target, bits + i * stride, static_cast<size_t>(stride));
            }
        }
    } else {
        RGBQUAD table[256] = {};
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, loaded);
        UINT used = dib.dsBmih.biClrUsed > 256 ? 256 : dib.dsBmih.biClrUsed;
        GetDIBColorTable(dc, 0, used, table);
        SelectObject(dc, previous);
        DeleteDC(dc);

        bool grey = true;
        for (UINT i = 0; i < used && grey; ++i) {
            grey = table[i].rgbBlue == table[i].rgbGreen && table[i].rgbGreen == table[i].rgbRed;
        }
        const int n = grey ? 1 : 3;
        image = CreateImage(width, height, grey ? "gray" : "bgr");
        const int b = dib.dsBmih.biBitCount;
        for (int i = 0; i < height; ++i) {
            const uint8_t* source = bits + i * stride;
            uint8_t* target = GetImagePixelPtr(image, 0, TargetRow(dib, i));
            for (int x = 0; x < width; ++x) {
                int p = x * b;
                int index = (source[p / 8] >> (8 - (p % 8) - b)) & ((1 << b) - 1);
                std::memcpy(target, &table[index], n);
                target += n;
            }
        }
    }
    DeleteObject(loaded);
    return image;
}

}  // namespace

ImageHandle CreateImageFromFile(const char* path) {
    CheckMainThread(__LINE__);
    if (path == nullptr) {
        ReportAssertion("CreateImageFromFile can only load .bmp or .png images", __LINE__);
    }
    if (std::strstr(path, ".png") != nullptr || std::strstr(path, ".PNG") != nullptr) {
        return LoadPng(path);
    }
    if (std::strstr(path, ".bmp") != nullptr || std::strstr(path, ".BMP") != nullptr) {
        return LoadBmp(path);
    }
    ReportAssertion("CreateImageFromFile can only load .bmp or .png images", __LINE__);
}
