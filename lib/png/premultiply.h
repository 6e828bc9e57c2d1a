// Multiplying a colour by its alpha, as every 32-bit image is stored and drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// floor(value * alpha / 255) for value, alpha <= 255, without a division.
inline uint8_t Premultiply(unsigned value, unsigned alpha) {
    unsigned product = value * alpha;
    return static_cast<uint8_t>((product + 1 + (product >> 8)) >> 8);
}

// The row functions take pixels at any address and touch no byte outside the count pixels
// they are given. They take the fastest road this processor has; every road gives the same
// bytes.

// In place over count pixels of bytes blue, green, red, alpha: each colour byte becomes
// Premultiply of itself and the pixel's alpha; alpha stays.
void PremultiplyBgraRow(uint8_t* pixels, size_t count);

// count pixels of bytes red, green, blue, alpha into bgra as blue, green, red, alpha with
// the colour premultiplied as above.
void RgbaToPremultipliedBgraRow(const uint8_t* rgba, uint8_t* bgra, size_t count);

// One road of both rows: "portable" (plain C++, every target), "sse2", "avx2".
struct PremultiplyRoad {
    const char* name;
    void (*inPlace)(uint8_t* pixels, size_t count);
    void (*converting)(const uint8_t* rgba, uint8_t* bgra, size_t count);
};

// The roads of this build that this processor can take, slowest first; the rows above take
// the last. For tests, which hold each road to the same results.
std::vector<PremultiplyRoad> PremultiplyRoads();
