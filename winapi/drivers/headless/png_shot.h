// Pictures of what a window shows, as PNG files, for scripted runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winapi::headless {

// Writes width x height pixels (blue, green, red, unused; top row first) as an 8-bit RGB
// PNG. On failure, false with the reason in `reason`.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
              std::string& reason);

}  // namespace winapi::headless
