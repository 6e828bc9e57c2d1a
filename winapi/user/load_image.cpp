// LoadImageW: bitmaps read from BMP files into DIB sections.
//
// The one request served: no module, IMAGE_BITMAP, flags exactly LR_LOADFROMFILE |
// LR_CREATEDIBSECTION, size 0 x 0 (the file's own). Null is returned for every other
// request, for a file that cannot be opened (anything but a regular file among them) or
// read, for every file ReadBmp refuses, and when GDI cannot make the section. Only a file
// that cannot be opened sets a last-error code, as the platform's file opening does.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "user/bmp_file.h"

namespace {

// The platform's code for a file that the C run-time could not open with error.
DWORD OpenErrorCode(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// A DIB section holding the picture in its own format; null if GDI refuses it.
HBITMAP CreateSection(const winapi::user::BmpPicture& picture) {
    const winapi::user::BmpBitmapInfo info = winapi::user::DescribeBmpPicture(picture);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr) return nullptr;
    DIBSECTION ds{};
    if (bits == nullptr || GetObjectW(section, sizeof ds, &ds) != sizeof ds ||
        ds.dsBm.bmWidthBytes != static_cast<LONG>(picture.stride) ||
        ds.dsBm.bmHeight != picture.header.biHeight) {
        DeleteObject(section);
        return nullptr;
    }
    // Both are bottom-up with the same stride: the rows go across in one block.
    std::memcpy(bits, picture.rows.data(), picture.rows.size());
    return section;
}

}  // namespace

// Loads a BMP file as a bottom-up DIB section in the file's bit depth with the file's
// colour table; a top-down file is turned over so the picture stays upright. Returns
// the bitmap, or null on any of the failures listed above.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (hInst != nullptr || name == nullptr || type != IMAGE_BITMAP || cx != 0 || cy != 0 ||
        fuLoad != (LR_LOADFROMFILE | LR_CREATEDIBSECTION)) {
        return nullptr;
    }
    FILE* file = _wfopen(name, u"rb");
    if (file == nullptr) {
        SetLastError(OpenErrorCode(errno));
        return nullptr;
    }
    winapi::user::BmpPicture picture;
    const std::optional<winapi::user::BmpSource> source = winapi::user::FileBmpSource(file);
    const bool read =
        source && winapi::user::ReadBmp(*source, &picture) == winapi::user::BmpError::kNone;
    std::fclose(file);
    return read ? CreateSection(picture) : nullptr;
}
