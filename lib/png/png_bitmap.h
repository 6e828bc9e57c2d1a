// A decoded PNG as the 32-bit, bottom-up, premultiplied DIB section that drawing blends.
#pragma once

#include <windows.h>

#include "png/png_reader.h"

// Makes the section (pixels blue, green, red, alpha; colours multiplied by
// alpha, truncated); null for 3/4-byte pixels missing, sizes that do not fit
// the header's signed fields, or a refused section. Leaves png unchanged.
HBITMAP CreateBitmapFromPng(const PngImage* png);
