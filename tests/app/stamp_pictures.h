// What the stamp program should show, computed apart from the library: the assets are
// decoded by libpng, the stamps blended by the formula written out here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../libpng_picture.h"

namespace stamp_pictures {

using test_pictures::Picture;

// An asset as libpng reads it.
inline Picture LoadAsset(const char* name) {
    return test_pictures::LoadPicture(std::string(ORVIK_ASSETS) + "/" + name);
}

// The canvas a person should see after the background and the stamps at the
// given press points, drawn in order: the stamp's colour is multiplied by
// alpha once, truncating, then blended over with rounding.
inline std::vector<uint32_t> ExpectedCanvas(const Picture& london, const Picture& stamp,
                                            const std::vector<POINT>& presses, int size) {
    std::vector<uint32_t> canvas(static_cast<size_t>(size) * size, 0xFFFFFFFF);
    for (int y = 0; y < london.height && y < size; ++y) {
        for (int x = 0; x < london.width && x < size; ++x) {
            const uint8_t* p = london.At(x, y);
            canvas[y * size + x] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
        }
    }
    for (POINT press : presses) {
        int left = press.x - stamp.width / 2;
        int top = press.y - stamp.height / 2;
        for (int y = 0; y < stamp.height; ++y) {
            for (int x = 0; x < stamp.width; ++x) {
                int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= size || cy >= size) continue;
                const uint8_t* s = stamp.At(x, y);
                unsigned a = s[3];
                uint32_t& d = canvas[cy * size + cx];
                uint32_t out = 0;
                for (int shift : {0, 8, 16, 24}) {
                    unsigned src = shift == 24 ? a : s[2 - shift / 8] * a / 255;
                    unsigned dst = (d >> shift) & 0xFF;
                    unsigned value = src + (dst * (255 - a) + 127) / 255;
                    out |= value << shift;
                }
                d = out;
            }
        }
    }
    return canvas;
}

}  // namespace stamp_pictures
