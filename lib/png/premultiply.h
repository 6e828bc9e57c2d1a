// Multiplying a colour by its alpha, as every 32-bit image is stored and drawn.
#pragma once

#include <cstdint>

// floor(value * alpha / 255) for value, alpha <= 255, without a division.
inline uint8_t Premultiply(unsigned value, unsigned alpha) {
    unsigned product = value * alpha;
    return static_cast<uint8_t>((product + 1 + (product >> 8)) >> 8);
}
