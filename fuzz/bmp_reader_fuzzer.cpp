// Feeds arbitrary bytes to the BMP reader as a whole file. A picture it accepts must be
// consistent with itself, and GDI must take it as a DIB section of the same format (as
// LoadImageW makes it) and copy that section with CopyImage.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The reader is internal to the library; its header is reached from the source tree.
#include "../winapi/user/bmp_file.h"

namespace {

// Stops the run when a property of an accepted picture does not hold.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Pictures up to this size also go through GDI; larger ones would only slow the run.
constexpr std::size_t kGdiBytes = std::size_t{256} << 10;

void CheckPicture(const winapi::user::BmpPicture& p) {
    const BITMAPINFOHEADER& h = p.header;
    const int bits = h.biBitCount;
    Require(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
    Require(h.biWidth > 0 && h.biHeight > 0 && h.biPlanes == 1);
    Require(h.biWidth <= winapi::user::kMaxBmpSide && h.biHeight <= winapi::user::kMaxBmpSide);
    Require(p.stride == (static_cast<uint64_t>(h.biWidth) * bits + 31) / 32 * 4);
    Require(p.rows.size() == static_cast<std::size_t>(p.stride) * h.biHeight);
    Require(p.rows.size() <= winapi::user::kMaxBmpPixelBytes && h.biSizeImage == p.rows.size());
    Require(h.biClrUsed == p.colors.size());
    Require(bits <= 8 ? !p.colors.empty() && p.colors.size() <= (1u << bits) : p.colors.empty());
    Require(h.biCompression == BI_RGB ||
            (h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32)));
}

void CheckSection(const winapi::user::BmpPicture& p) {
    const winapi::user::BmpBitmapInfo info = winapi::user::DescribeBmpPicture(p);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    Require(section != nullptr && bits != nullptr);
    DIBSECTION ds{};
    Require(GetObjectW(section, sizeof ds, &ds) == sizeof ds);
    Require(ds.dsBm.bmWidthBytes == static_cast<LONG>(p.stride));
    Require(ds.dsBm.bmHeight == p.header.biHeight);
    std::memcpy(bits, p.rows.data(), p.rows.size());

    HBITMAP copy =
        static_cast<HBITMAP>(CopyImage(section, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    Require(copy != nullptr);
    DIBSECTION cs{};
    Require(GetObjectW(copy, sizeof cs, &cs) == sizeof cs);
    Require(cs.dsBm.bmBitsPixel == ds.dsBm.bmBitsPixel && cs.dsBm.bmWidth == ds.dsBm.bmWidth &&
            cs.dsBm.bmHeight == ds.dsBm.bmHeight);
    // Both are bottom-up; rows of 8 bits and more are copied byte for byte.
    if (p.header.biBitCount >= 8) {
        const std::size_t used =
            (static_cast<std::size_t>(p.header.biWidth) * p.header.biBitCount + 7) / 8;
        for (LONG y = 0; y < p.header.biHeight; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * p.stride;
            Require(std::memcmp(static_cast<const BYTE*>(cs.dsBm.bmBits) + at, p.rows.data() + at,
                                used) == 0);
        }
    }
    Require(DeleteObject(copy) != 0);
    Require(DeleteObject(section) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    winapi::user::BmpPicture picture;
    if (winapi::user::ParseBmpFile(data, size, &picture) != winapi::user::BmpError::kNone) return 0;
    CheckPicture(picture);
    if (picture.rows.size() <= kGdiBytes) CheckSection(picture);
    return 0;
}
