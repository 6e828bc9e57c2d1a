#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "images/bmp_pixels.h"
#include "images/registry.h"
#include "png/png_bitmap.h"
#include "png/png_reader.h"
#include "services/assert.h"
#include "services/text.h"

namespace {

// The path as the program resolves it (a relative one against the current directory), in
// UTF-8; the path as given when it cannot be resolved.
std::string FullPath(const char* path) {
    try {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(
            std::filesystem::path(reinterpret_cast<const char8_t*>(path)), error);
        if (error) return path;
        const std::u8string text = full.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        // Text that is not UTF-8 has no wide form on systems with wide paths.
        return path;
    }
}

// Writes the full path and the reason to standard error, then reports the unloadable file
// with the path as the caller gave it; a path too long for the message buffer is cut to fit.
[[noreturn]] void ReportLoadFailure(const char* path, const std::string& reason, int line) {
    std::fprintf(stderr, "orvik: cannot load image file \"%s\": %s\n", FullPath(path).c_str(),
                 reason.c_str());
    char message[512];
    std::snprintf(message, sizeof message, "Failed to load image file %s", path);
    ReportAssertion(message, line);
}

// Why the C run-time could not open a file, from its errno.
std::string OpenFailureReason(int error) {
    if (error == ENOENT) return "the file does not exist";
    if (error == EACCES) return "permission denied";
    return std::string("the file cannot be opened (") + std::strerror(error) + ")";
}

// Why the decoder refused a PNG; for the kinds it does not take, how to convert it.
std::string PngFailureReason(PngError error, const char* path) {
    // The converter may run elsewhere than the program, so it gets the full path.
    const std::string full = FullPath(path);
    std::string reason = PngErrorText(error);
    if (IsConvertiblePngError(error)) {
        reason +=
            "; the reader takes 8-bit RGB or RGBA PNGs, not interlaced, each data chunk "
            "one whole zlib stream. Convert it with: png-convert \"";
        reason += full;
        reason += "\" OUT.png";
    }
    return reason;
}

// Why the platform's BMP reader gave no bitmap, from the last-error code it left.
std::string BmpFailureReason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "the file does not exist";
        case ERROR_ACCESS_DENIED:
            return "permission denied";
        case ERROR_SUCCESS:
            // The platform's reader sets no code for content it refuses.
            return "not a BMP file the platform can read";
        default:
            return "the platform cannot load it as a BMP file (error " + std::to_string(error) +
                   ")";
    }
}

// The PNG road: the library's own decoder, registered as the section it gives.
ImageHandle LoadPng(const char* path) {
    PngImage* png = nullptr;
    {
        WideString widePath = Utf8ToWide(path);
        FILE* file = _wfopen(widePath.c_str(), TEXT("rb"));
        if (file == nullptr) ReportLoadFailure(path, OpenFailureReason(errno), __LINE__);
        png = DecodePng(StdioReadCallback, file);
        const PngError error = LastPngError();
        std::fclose(file);
        if (png == nullptr) ReportLoadFailure(path, PngFailureReason(error, path), __LINE__);
    }
    HBITMAP bitmap = CreateBitmapFromPng(png);
    const std::string size = std::to_string(png->width) + " x " + std::to_string(png->height);
    std::free(png);
    if (bitmap == nullptr) {
        ReportLoadFailure(path, "the platform cannot make a bitmap of " + size + " pixels",
                          __LINE__);
    }
    return RegisterImage(bitmap, AlphaForm::kPremultiplied);
}

// The target row for source row i: memory order kept for a negative height, else turned over.
int TargetRow(const DIBSECTION& dib, int i) {
    return dib.dsBmih.biHeight < 0 ? i : dib.dsBmih.biHeight - 1 - i;
}

// Copies or expands the rows of a section of more than 8 bits per pixel into a new "bgr"
// or "bgra" image: 24-bit rows as they are; 16- and 32-bit pixels by their channel masks.
// A 32-bit file's alpha is its fourth byte unless that byte is 0 throughout (writers leave
// the reserved byte 0; taken as alpha the picture would not show), or, with bit fields, the
// file's alpha mask; without one the picture is opaque.
ImageHandle CopyDeepRows(const DIBSECTION& dib, const WideString& widePath) {
    const int width = dib.dsBm.bmWidth;
    const int height = dib.dsBm.bmHeight;
    const int bits = dib.dsBm.bmBitsPixel;
    const uint8_t* rows = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    const ptrdiff_t stride = dib.dsBm.bmWidthBytes;
    const ImageHandle image = CreateImage(width, height, bits == 24 ? "bgr" : "bgra");

    const bool bitFields = dib.dsBmih.biCompression == BI_BITFIELDS;
    const BmpChannelMasks masks =
        MasksOfSection(dib, bitFields ? ReadBmpAlphaMask(widePath.c_str()) : 0);
    const bool copied = bits == 24 || (bits == 32 && IsByteOrder(masks));
    bool opaque = false;
    if (bits == 32 && !bitFields) {
        opaque = true;
        for (int i = 0; i < height && opaque; ++i)
            opaque = !AnyFourthByte(rows + i * stride, width);
    } else if (copied && bits == 32) {
        opaque = masks.alpha == 0;
    }
    for (int i = 0; i < height; ++i) {
        uint8_t* target = GetImagePixelPtr(image, 0, TargetRow(dib, i));
        if (copied) {
            std::memcpy(target, rows + i * stride, static_cast<size_t>(stride));
            if (opaque) MakeOpaque(target, width);
        } else {
            ExpandMaskedRow(rows + i * stride, target, width, bits, masks);
        }
    }
    return image;
}

// The BMP road: the platform's reader, then a copy into a top-down library image.
ImageHandle LoadBmp(const char* path) {
    const WideString widePath = Utf8ToWide(path);
    // The reader leaves no code for content it refuses, so none may be left from before.
    SetLastError(ERROR_SUCCESS);
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(nullptr, widePath.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (loaded == nullptr) ReportLoadFailure(path, BmpFailureReason(GetLastError()), __LINE__);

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
        image = CopyDeepRows(dib, widePath);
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
