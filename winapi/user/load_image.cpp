// LoadImageW: bitmaps read from BMP files into DIB sections.
//
// The one request served: no module, IMAGE_BITMAP, flags exactly LR_LOADFROMFILE |
// LR_CREATEDIBSECTION, size 0 x 0 (the file's own). Null is returned for every other
// request, for a file that cannot be opened or read or is larger than any picture
// the reader accepts, for every file ParseBmpFile refuses, and when GDI cannot make
// the section. Only a file that cannot be opened sets a last-error code, as the
// platform's file opening does.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "user/bmp_file.h"

namespace {

// Room for the largest rows plus headers, tables and the odd trailing bytes.
constexpr std::size_t kMaxFileBytes = winapi::user::kMaxBmpPixelBytes + (std::size_t{1} << 20);

// The platform's code for a file that the C run-time could not open with error.
DWORD OpenErrorCode(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// Reads the whole file; false if it cannot be opened (last error set) or read, or is
// too large.
bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>& bytes) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) {
        SetLastError(OpenErrorCode(errno));
        return false;
    }
    bool ok = true;
    std::size_t used = 0;
    try {
        for (;;) {
            if (bytes.size() - used < 65536) bytes.resize(used + (used < 65536 ? 65536 : used));
            const std::size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, file);
            used += got;
            if (used > kMaxFileBytes) {
                ok = false;
                break;
            }
            if (got == 0) {
                ok = std::ferror(file) == 0;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(file);
    bytes.resize(ok ? used : 0);
    return ok;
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
    std::vector<BYTE> file;
    if (!ReadWholeFile(name, file)) return nullptr;
    winapi::user::BmpPicture picture;
    if (!winapi::user::ParseBmpFile(file.data(), file.size(), &picture)) return nullptr;
    return CreateSection(picture);
}
