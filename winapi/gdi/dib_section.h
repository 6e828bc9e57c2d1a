// DIB sections made inside the subset, for USER's copies of bitmaps.
#pragma once

#include <windows.h>

namespace winapi::gdi {

// A new DIB section laid out as info says, holding source's picture: source's rows copied
// byte for byte in picture order (so a top-down source lands upright in a bottom-up copy)
// and every row's padding zero. Null for: a header CreateDIBSection would refuse, 8 bits
// per pixel or fewer, a source that is not a bitmap of the same size and layout, a source
// selected into a DC, or no memory.
HBITMAP CreateDIBSectionCopy(const BITMAPINFO* info, HBITMAP source);

}  // namespace winapi::gdi
