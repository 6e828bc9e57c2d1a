// Multiplying a colour by its alpha, as every 32-bit image is stored and drawn.
#pragma once

#include <cstddef>
#include <cstdint>

// floor(value * alpha / 255) for value, alpha <= 255, without a division.
inline uint8_t Premultiply(unsigned value, unsigned alpha) {
    unsigned product = value * alpha;
    return static_cast<uint8_t>((product + 1 + (product >> 8)) >> 8);
}

// The row functions below take pixels at any address and touch no byte outside the
// count pixels they are given. Each comes as the fast one (SIMD where the target has it)
// and as the portable one it must match byte for byte.

// In place over count pixels of bytes blue, green, red, alpha: each colour byte becomes
// Premultiply of itself and the pixel's alpha; alpha stays.
void PremultiplyBgraRow(uint8_t* pixels, size_t count);
void PremultiplyBgraRowPortable(uint8_t* pixels, size_t count);

// count pixels of bytes red, green, blue, alpha into bgra as blue, green, red, alpha with
// the colour premultiplied as above.
void RgbaToPremultipliedBgraRow(const uint8_t* rgba, uint8_t* bgra, size_t count);
void RgbaToPremultipliedBgraRowPortable(const uint8_t* rgba, uint8_t* bgra, size_t count);
