// Pixel layouts of bitmaps and DIBs, and row conversion to and from 32-bit BGRX.
#include "gdi/pixel_format.h"

#include <bit>
#include <climits>
#include <cstring>

namespace winapi::gdi {
namespace {

// One channel of a masked format, scaled to and from 8 bits with rounding.
struct Channel {
    // Shift is the position of the mask's lowest set bit and max is the mask moved down to bit 0;
    // the 5-5-5 red mask 0x7C00 gives shift 10 and max 31.
    explicit Channel(uint32_t mask)
        : shift(std::countr_zero(mask)), max(mask >> std::countr_zero(mask)) {}
    int shift;
    uint32_t max;

    // To8 scales the field to 0..255 with rounding. For a 5-bit field, 31 becomes (31*255+15)/31 =
    // 255 and 16 becomes 4095/31 = 132. The 64-bit product keeps a 32-bit-wide field from
    // overflowing.
    uint32_t To8(uint32_t pixel) const {
        uint64_t v = (pixel >> shift) & max;
        return static_cast<uint32_t>((v * 255 + max / 2) / max);
    }
    // From8 is the inverse scaling, rounded to nearest. For max 31, 255 gives 8032/255 = 31 and
    // 128 gives 4095/255 = 16. The result is shifted back into the mask's position.
    uint32_t From8(uint32_t c) const {
        return static_cast<uint32_t>((uint64_t{c} * max + 127) / 255) << shift;
    }
};

// Non-zero, contiguous, disjoint masks within the pixel.
bool ValidMasks(const uint32_t masks[3], int bitsPerPixel) {
    // A 16-bit pixel only has its low 16 bits, so any mask reaching above them is refused.
    uint32_t limit = bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int i = 0; i < 3; ++i) {
        uint32_t m = masks[i];
        if (m == 0 || m > limit) return false;
        // After the trailing zeros are dropped, a contiguous mask is all ones, and adding 1
        // carries through every bit. 0x1F & 0x20 is 0, but a gapped 0x1B & 0x1C is 0x18, which is
        // rejected.
        uint32_t run = m >> std::countr_zero(m);
        if ((run & (run + 1)) != 0) return false;
    }
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

// The BGRX word of a colour-table entry (fourth byte 0).
uint32_t BgrxFromQuad(const RGBQUAD& q) {
    // RGBQUAD fields are repacked so that blue lands in the low byte, matching the words DecodeRow
    // produces.
    return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// The table entry nearest to a colour by squared distance, lowest index on ties.
int NearestIndex(const PixelFormat& f, uint32_t bgrx) {
    // With an empty table the loop never runs and index 0 is returned.
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < f.colorCount; ++i) {
        int db = static_cast<int>(bgrx & 0xFF) - f.colors[i].rgbBlue;
        int dg = static_cast<int>((bgrx >> 8) & 0xFF) - f.colors[i].rgbGreen;
        int dr = static_cast<int>((bgrx >> 16) & 0xFF) - f.colors[i].rgbRed;
        int d = db * db + dg * dg + dr * dr;
        // The strict comparison keeps the earlier index on equal distances, and an exact match
        // ends the search early.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

}  // namespace

// Bytes of one row padded to 4 bytes, or -1 when it overflows an int.
int64_t RowStride(int64_t width, int bitsPerPixel) {
    // Rows are padded to whole 32-bit words. Width 3 at 24 bits is (72+31)/32*4 = 12 bytes; width
    // 1 at 1 bit is 4 bytes.
    int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    return stride > INT_MAX ? -1 : stride;
}

// Fills out from info; the failures are listed in the header.
bool ParseBitmapInfo(const BITMAPINFO* info, DibHeader* out) {
    if (info == nullptr) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
    // A height of INT32_MIN is refused because negating it for a top-down DIB would overflow.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

    DibHeader d;
    d.width = h.biWidth;
    d.topDown = h.biHeight < 0;
    d.height = d.topDown ? -h.biHeight : h.biHeight;
    int64_t stride = RowStride(d.width, bpp);
    // The stride is at most INT_MAX and so is the height, so the product fits in 64 bits before it
    // is checked against the image limit.
    if (stride < 0 || stride * d.height > INT32_MAX) return false;
    d.stride = static_cast<int>(stride);

    PixelFormat& f = d.format;
    f.bitsPerPixel = bpp;
    f.compression = h.biCompression;
    // The colour table starts right after the header at its declared size, so a larger header
    // moves the table but not the masks.
    const uint8_t* afterHeader = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32) return false;
        // The masks follow a 40-byte header and sit at the same offset inside larger ones.
        std::memcpy(f.masks, reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER),
                    sizeof f.masks);
        if (!ValidMasks(f.masks, bpp)) return false;
    } else if (h.biCompression == BI_RGB) {
        // A BI_RGB 16-bit DIB is read as 5-5-5. Other BI_RGB depths keep PixelFormat's default
        // BGRX masks.
        if (bpp == 16) {
            f.masks[0] = 0x7C00;
            f.masks[1] = 0x03E0;
            f.masks[2] = 0x001F;
        }
    } else {
        return false;
    }
    // A biClrUsed of 0, or one larger than the depth allows, means a full table; for example, 8
    // bits with biClrUsed 300 gives 256 entries. The colours are not copied, so the BITMAPINFO
    // must outlive the format.
    if (bpp <= 8) {
        uint32_t full = 1u << bpp;
        f.colorCount =
            static_cast<int>(h.biClrUsed == 0 || h.biClrUsed > full ? full : h.biClrUsed);
        f.colors = reinterpret_cast<const RGBQUAD*>(afterHeader);
    }
    *out = d;
    return true;
}

// True when rows of a and b hold the same pixels for the same bytes.
bool SameLayout(const PixelFormat& a, const PixelFormat& b) {
    // Masked depths match when their masks match, 24-bit is always blue-green-red, and indexed
    // depths must have identical tables.
    if (a.bitsPerPixel != b.bitsPerPixel) return false;
    if (a.bitsPerPixel == 16 || a.bitsPerPixel == 32)
        return std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
    if (a.bitsPerPixel == 24) return true;
    return a.colorCount == b.colorCount &&
           std::memcmp(a.colors, b.colors, sizeof(RGBQUAD) * a.colorCount) == 0;
}

// Reads count pixels from column x of row into BGRX words.
void DecodeRow(const PixelFormat& f, const uint8_t* row, int x, int count, uint32_t* out) {
    switch (f.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            int bpp = f.bitsPerPixel;
            int perByte = 8 / bpp;
            uint32_t valueMask = (1u << bpp) - 1;
            for (int i = 0; i < count; ++i) {
                int px = x + i;
                // The leftmost pixel sits in the high bits of a byte. At 4 bits, pixel 2 is byte 1
                // with shift 4 and pixel 3 is byte 1 with shift 0.
                int shift = 8 - bpp * (px % perByte + 1);
                int index = (row[px / perByte] >> shift) & valueMask;
                out[i] = index < f.colorCount ? BgrxFromQuad(f.colors[index]) : 0;
            }
            return;
        }
        case 16: {
            Channel r(f.masks[0]), g(f.masks[1]), b(f.masks[2]);
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 2;
            for (int i = 0; i < count; ++i, p += 2) {
                // 16-bit pixels are stored little-endian, so they are assembled byte by byte with
                // no alignment needed.
                uint32_t v = p[0] | (uint32_t{p[1]} << 8);
                out[i] = (r.To8(v) << 16) | (g.To8(v) << 8) | b.To8(v);
            }
            return;
        }
        case 24: {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 3;
            for (int i = 0; i < count; ++i, p += 3)
                out[i] = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
            return;
        }
        default: {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
            // The BGRX fast path copies all four bytes, so the fourth byte passes through. The
            // masked path below drops it to 0.
            if (f.IsBgrx()) {
                std::memcpy(out, p, static_cast<size_t>(count) * 4);
                return;
            }
            Channel r(f.masks[0]), g(f.masks[1]), b(f.masks[2]);
            for (int i = 0; i < count; ++i, p += 4) {
                uint32_t v;
                std::memcpy(&v, p, 4);
                out[i] = (r.To8(v) << 16) | (g.To8(v) << 8) | b.To8(v);
            }
            return;
        }
    }
}

// Writes count BGRX words into row from column x.
void EncodeRow(const PixelFormat& f, const uint32_t* in, int count, uint8_t* row, int x) {
    switch (f.bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            int bpp = f.bitsPerPixel;
            int perByte = 8 / bpp;
            uint32_t valueMask = (1u << bpp) - 1;
            // Runs of one colour reuse the previous index rather than repeating the table search.
            // A lastIndex of -1 forces a lookup on the first pixel.
            uint32_t lastColour = 0;
            int lastIndex = -1;
            for (int i = 0; i < count; ++i) {
                // The fourth byte is ignored when choosing a table colour.
                uint32_t colour = in[i] & 0xFFFFFF;
                if (lastIndex < 0 || colour != lastColour) {
                    lastColour = colour;
                    lastIndex = NearestIndex(f, colour);
                }
                int px = x + i;
                int shift = 8 - bpp * (px % perByte + 1);
                uint8_t& byte = row[px / perByte];
                // Only this pixel's bits are cleared and set, so the neighbours that share the
                // byte are kept.
                byte = static_cast<uint8_t>((byte & ~(valueMask << shift)) |
                                            (static_cast<uint32_t>(lastIndex) << shift));
            }
            return;
        }
        case 16: {
            Channel r(f.masks[0]), g(f.masks[1]), b(f.masks[2]);
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * 2;
            for (int i = 0; i < count; ++i, p += 2) {
                uint32_t c = in[i];
                uint32_t v =
                    r.From8((c >> 16) & 0xFF) | g.From8((c >> 8) & 0xFF) | b.From8(c & 0xFF);
                // The 16-bit value is written low byte first, mirroring the little-endian read in
                // DecodeRow.
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(v >> 8);
            }
            return;
        }
        case 24: {
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * 3;
            for (int i = 0; i < count; ++i, p += 3) {
                p[0] = static_cast<uint8_t>(in[i]);
                p[1] = static_cast<uint8_t>(in[i] >> 8);
                p[2] = static_cast<uint8_t>(in[i] >> 16);
            }
            return;
        }
        default: {
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
            // A BGRX target receives the input words unchanged, fourth byte included.
            if (f.IsBgrx()) {
                std::memcpy(p, in, static_cast<size_t>(count) * 4);
                return;
            }
            // In a masked 32-bit target, bits outside the three masks are written as 0.
            Channel r(f.masks[0]), g(f.masks[1]), b(f.masks[2]);
            for (int i = 0; i < count; ++i, p += 4) {
                uint32_t c = in[i];
                uint32_t v =
                    r.From8((c >> 16) & 0xFF) | g.From8((c >> 8) & 0xFF) | b.From8(c & 0xFF);
                std::memcpy(p, &v, 4);
            }
            return;
        }
    }
}

}  // namespace winapi::gdi
