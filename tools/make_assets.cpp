// Draws the stamp program's pictures: assets/london.png (1024 x 768 RGB, the
// Thames at sunset with the city's landmarks, all of them inside the top-left
// 640 x 480 that the program's default window shows) and assets/stamp.png
// (96 x 96 RGBA badge with a feathered edge).
//
// Regenerate with tools/make_assets, or build the `assets` target of any CMake
// build folder. Usage: make_assets OUTPUT_DIR. The output is deterministic.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Color {
    double r, g, b;
};

// Colour arithmetic on unclamped channels; Mix is linear interpolation.
Color operator*(Color c, double k) {
    return {c.r * k, c.g * k, c.b * k};
}
Color operator+(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
Color Mix(Color a, Color b, double t) {
    return a * (1 - t) + b * t;
}

// Clamps to [0, 1]; SmoothStep is the Hermite ramp from edge0 to edge1.
double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double SmoothStep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A float RGB image; blending happens here, quantising once at the end.
struct Canvas {
    int width, height;
    std::vector<Color> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, Color{0, 0, 0}) {}
    Color& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    // The nearest pixel, coordinates clamped to the canvas.
    Color Sample(double x, double y) const {
        const int ix = std::clamp(int(std::lround(x)), 0, width - 1);
        const int iy = std::clamp(int(std::lround(y)), 0, height - 1);
        return pixels[size_t(iy) * width + ix];
    }
    // Mixes c over the pixel by alpha; pixels outside the canvas are ignored.
    void Blend(int x, int y, Color c, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
        Color& p = At(x, y);
        p = Mix(p, c, std::min(alpha, 1.0));
    }
};

// Deterministic pseudo-random numbers, so that every run draws the same picture.
class Random {
  public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // Uniform in [0, 1).
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xFFFFFF) / double(0x1000000);
    }
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

  private:
    uint32_t state_;
};

// Smooth value noise in [0, 1] on the integer lattice, and its fractal sum.
double Lattice(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double ValueNoise(double x, double y, uint32_t seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Lattice(ix, iy, seed) * (1 - sx) + Lattice(ix + 1, iy, seed) * sx;
    const double bottom = Lattice(ix, iy + 1, seed) * (1 - sx) + Lattice(ix + 1, iy + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

double Fbm(double x, double y, uint32_t seed, int octaves = 5) {
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, seed + i);
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

// --- Antialiased shapes -----------------------------------------------------

struct Point {
    double x, y;
};
using Polygon = std::vector<Point>;

// A union of polygons under the nonzero rule. Add keeps every outline
// counter-clockwise so overlaps never cancel; holes run the other way.
struct Shape {
    std::vector<Polygon> polygons;

    // Signed area, positive for counter-clockwise outlines in y-down coordinates.
    static double Area(const Polygon& p) {
        double a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const Point& u = p[i];
            const Point& v = p[(i + 1) % p.size()];
            a += u.x * v.y - v.x * u.y;
        }
        return a / 2;
    }
    Shape& Add(Polygon p, bool hole = false) {
        if ((Area(p) < 0) != hole) std::reverse(p.begin(), p.end());
        polygons.push_back(std::move(p));
        return *this;
    }
    Shape& Add(const Shape& other) {
        polygons.insert(polygons.end(), other.polygons.begin(), other.polygons.end());
        return *this;
    }
};

// Axis-aligned rectangle and an ellipse approximated by segments.
Polygon Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Polygon Ellipse(double cx, double cy, double rx, double ry, int segments = 0) {
    if (segments == 0) segments = std::max(12, int(std::max(rx, ry) * 2));
    Polygon p;
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * kPi * i / segments;
        p.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return p;
}

// A segment from a to b as a quad of the given width.
Polygon Line(Point a, Point b, double width) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::max(1e-9, std::hypot(dx, dy));
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// Calls paint(x, y, coverage) for every pixel the shape touches. Coverage is
// exact across each span and sampled on kSub lines per pixel row.
template <class Paint>
void Fill(const Canvas& canvas, const Shape& shape, Paint paint) {
    constexpr int kSub = 5;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Polygon& p : shape.polygons) {
        for (const Point& q : p) {
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
    }
    const int x0 = std::max(0, int(std::floor(minX))),
              x1 = std::min(canvas.width - 1, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY))),
              y1 = std::min(canvas.height - 1, int(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1) return;
    std::vector<double> coverage(size_t(x1 - x0 + 2));
    std::vector<std::pair<double, int>> crossings;
    for (int y = y0; y <= y1; ++y) {
        std::fill(coverage.begin(), coverage.end(), 0.0);
        for (int s = 0; s < kSub; ++s) {
            const double sy = y + (s + 0.5) / kSub;
            crossings.clear();
            for (const Polygon& p : shape.polygons) {
                for (size_t i = 0; i < p.size(); ++i) {
                    const Point& a = p[i];
                    const Point& b = p[(i + 1) % p.size()];
                    if ((a.y <= sy) == (b.y <= sy)) continue;
                    const double x = a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y);
                    crossings.push_back({x, b.y > a.y ? 1 : -1});
                }
            }
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            double start = 0;
            for (const auto& [x, dir] : crossings) {
                const int before = winding;
                winding += dir;
                if (before == 0 && winding != 0) start = x;
                if (before == 0 || winding != 0) continue;
                // One span [start, x): whole pixels get 1/kSub, the ends their fraction.
                const double a = std::clamp(start, double(x0), double(x1 + 1));
                const double b = std::clamp(x, double(x0), double(x1 + 1));
                if (b <= a) continue;
                const int ia = int(std::floor(a)), ib = int(std::floor(b));
                if (ia == ib) {
                    coverage[ia - x0] += (b - a) / kSub;
                    continue;
                }
                coverage[ia - x0] += (ia + 1 - a) / kSub;
                for (int i = ia + 1; i < ib; ++i) coverage[i - x0] += 1.0 / kSub;
                if (ib <= x1) coverage[ib - x0] += (b - ib) / kSub;
            }
        }
        for (int x = x0; x <= x1; ++x) {
            if (coverage[x - x0] > 1e-6) paint(x, y, std::min(1.0, coverage[x - x0]));
        }
    }
}

// Fills the shape with one colour at the given opacity.
void FillSolid(Canvas& canvas, const Shape& shape, Color color, double alpha = 1) {
    Fill(canvas, shape, [&](int x, int y, double c) { canvas.Blend(x, y, color, c * alpha); });
}

// --- London -----------------------------------------------------------------

// The scene is drawn in design units on a large canvas, then shrunk by kScale so
// that the design frame (the landmarks) lands on the default window's 640 x 480
// and the sky, the bank and the river run on to the picture's far edges.
constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 768;
constexpr double kScale = 0.6;
constexpr double kFrameWidth = 640 / kScale;
constexpr double kFrameHeight = 480 / kScale;
constexpr int kWidth = int(kPictureWidth / kScale) + 1;
constexpr int kHeight = int(kPictureHeight / kScale) + 1;
constexpr double kBank = 548;   // top of the embankment wall
constexpr double kWater = 560;  // the river's surface line
constexpr Point kSun = {632, 440};

const Color kSilhouette = {0.085, 0.075, 0.13};
const Color kWindowLight = {1.0, 0.78, 0.42};

// The sunset gradient of the sky at height y, without the sun's glow.
Color SkyColor(double y) {
    struct Stop {
        double y;
        Color c;
    };
    static const Stop stops[] = {
        {0, {0.09, 0.10, 0.27}},   {200, {0.27, 0.24, 0.48}}, {340, {0.62, 0.38, 0.52}},
        {430, {0.93, 0.55, 0.43}}, {500, {0.98, 0.66, 0.38}}, {kWater, {1.0, 0.78, 0.50}},
    };
    if (y <= stops[0].y) return stops[0].c;
    for (size_t i = 1; i < std::size(stops); ++i) {
        if (y <= stops[i].y) {
            const double t = (y - stops[i - 1].y) / (stops[i].y - stops[i - 1].y);
            return Mix(stops[i - 1].c, stops[i].c, t * t * (3 - 2 * t));
        }
    }
    return stops[std::size(stops) - 1].c;
}

// Gradient, the glow around the sun and the sun's disc.
void DrawSky(Canvas& canvas) {
    for (int y = 0; y < kWater + 4; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Color c = SkyColor(y);
            const double d = std::hypot(x - kSun.x, (y - kSun.y) * 1.6);
            c = c + Color{1.0, 0.62, 0.30} * (0.55 * std::exp(-d / 140.0));
            c = c + Color{1.0, 0.85, 0.6} * (0.25 * std::exp(-d * d / (2 * 60.0 * 60.0)));
            canvas.At(x, y) = c;
        }
    }
    // Sun disc: a hot core with an antialiased rim.
    Fill(canvas, Shape().Add(Ellipse(kSun.x, kSun.y, 38, 38, 120)), [&](int x, int y, double c) {
        const double d = std::hypot(x + 0.5 - kSun.x, y + 0.5 - kSun.y) / 38;
        canvas.Blend(x, y, Mix(Color{1.0, 0.98, 0.86}, Color{1.0, 0.82, 0.5}, d * d), c);
    });
}

// Wind-drawn strata from warped fractal noise, lit from below by the sun.
void DrawClouds(Canvas& canvas) {
    for (int y = 20; y < 470; ++y) {
        // Long thin strata, thicker high up and thinning towards the horizon.
        const double band = SmoothStep(20, 90, y) * (1 - SmoothStep(380, 470, y));
        for (int x = 0; x < kWidth; ++x) {
            const double nx = x / 230.0, ny = y / 26.0;
            const double warp = Fbm(nx * 0.5, ny * 0.3, 91, 3);
            const double n = Fbm(nx + warp * 1.6, ny, 7);
            const double density = SmoothStep(0.50, 0.70, n) * band;
            if (density <= 0.01) continue;
            // Undersides face the low sun: where density falls off below, the cloud is lit.
            const double below = Fbm(nx + warp * 1.6, (y + 7) / 26.0, 7);
            const double lit = Clamp01(0.5 + (n - below) * 5.0);
            const double sunNear = std::exp(-std::hypot(x - kSun.x, (y - kSun.y) * 1.4) / 420.0);
            const double low = SmoothStep(60, 420, y);
            const Color shadow = Mix(Color{0.20, 0.17, 0.34}, Color{0.55, 0.33, 0.45}, low);
            const Color light = Mix(Color{0.95, 0.50, 0.52}, Color{1.0, 0.80, 0.55}, sunNear);
            const Color c = Mix(shadow, light, Clamp01(lit * (0.35 + 0.9 * sunNear + 0.4 * low)));
            canvas.Blend(x, y, c, density * 0.92);
        }
    }
}

// Far city: hazy blocks whose colour sinks into the sky.
void DrawFarCity(Canvas& canvas) {
    Random rnd(11);
    Shape blocks;
    for (double x = -10; x < kWidth + 10;) {
        const double w = rnd.Range(14, 40);
        const double top = kBank - rnd.Range(18, 62);
        blocks.Add(Rect(x, top, x + w + 1, kWater));
        if (rnd.Next() < 0.15)
            blocks.Add(Rect(x + w * 0.3, top - rnd.Range(10, 30), x + w * 0.6, top + 1));
        x += w;
    }
    // A crane or two, since London is never finished.
    blocks.Add(Line({246, kBank}, {246, 430}, 2.0)).Add(Line({200, 432}, {290, 432}, 2.0));
    blocks.Add(Line({900, kBank}, {900, 455}, 2.0)).Add(Line({860, 457}, {945, 457}, 2.0));
    Fill(canvas, blocks, [&](int x, int y, double c) {
        const Color haze = Mix(SkyColor(y), Color{0.45, 0.28, 0.42}, 0.55);
        canvas.Blend(x, y, haze, c * 0.8);
    });

    // The Gherkin: a bullet of glass with a spiral of darker panes.
    Shape gherkin;
    Polygon outline;
    const double gx = 692, gBase = kBank, gHeight = 118, gRadius = 17;
    for (int i = 0; i <= 40; ++i) {
        const double t = double(i) / 40;  // 0 at the base, 1 at the tip
        const double r =
            gRadius * std::sin(kPi * (0.18 + 0.82 * t)) / std::sin(kPi * 0.5) *
            (t > 0.55 ? std::sqrt(std::max(0.0, 1 - std::pow((t - 0.55) / 0.45, 2))) : 1.0);
        outline.push_back(
            {gx + std::max(r, 0.0) * (t < 0.55 ? 0.85 + 0.3 * t : 1.0), gBase - gHeight * t});
    }
    for (int i = 40; i >= 0; --i)
        outline.push_back({2 * gx - outline[size_t(i)].x, outline[size_t(i)].y});
    gherkin.Add(outline);
    Fill(canvas, gherkin, [&](int x, int y, double c) {
        const double u = (x + 0.5 - gx) / gRadius;
        const double stripe = 0.5 + 0.5 * std::sin((y * 0.55 + u * 9.0));
        const Color glass = Mix(Color{0.24, 0.19, 0.32}, Color{0.42, 0.30, 0.40}, 0.5 + 0.4 * u);
        canvas.Blend(x, y, Mix(glass, Color{0.16, 0.13, 0.24}, stripe * 0.55), c);
    });
}

// Scatters lit windows over the rectangle; density is the chance per slot.
void DrawWindows(Canvas& canvas, double x0, double y0, double x1, double y1, double density,
                 uint32_t seed) {
    Random rnd(seed);
    for (double y = y0; y + 3 <= y1; y += 5) {
        for (double x = x0; x + 2 <= x1; x += 4) {
            if (rnd.Next() >= density) continue;
            const double glow = rnd.Range(0.45, 0.95);
            FillSolid(canvas, Shape().Add(Rect(x, y, x + 2, y + 3)), kWindowLight, glow);
        }
    }
}

// A row of gothic pinnacles, spacing apart, rising height above top.
void AddPinnacles(Shape& shape, double x0, double x1, double top, double spacing, double height,
                  double width = 2.4) {
    for (double x = x0; x <= x1 + 0.01; x += spacing) {
        shape.Add({{x - width / 2, top + 1}, {x, top - height}, {x + width / 2, top + 1}});
    }
}

// A square tower with a pyramid roof and corner pinnacles.
void AddTower(Shape& shape, double cx, double width, double base, double top, double roof,
              double pinnacle) {
    shape.Add(Rect(cx - width / 2, top, cx + width / 2, base));
    shape.Add({{cx - width / 2 + 2, top + 1}, {cx, top - roof}, {cx + width / 2 - 2, top + 1}});
    AddPinnacles(shape, cx - width / 2 + 1.5, cx + width / 2 - 1.5, top, width - 3, pinnacle, 3.0);
}

// The Houses of Parliament with Victoria Tower and the clock tower.
void DrawWestminster(Canvas& canvas) {
    Shape palace;
    // The long river front with its rhythm of bays and pinnacles.
    palace.Add(Rect(20, 500, 272, kWater));
    for (double x = 28; x < 268; x += 24) palace.Add(Rect(x, 492, x + 10, 501));
    AddPinnacles(palace, 22, 270, 492, 6, 9, 2.0);
    AddPinnacles(palace, 31, 263, 486, 24, 9, 2.2);
    // Victoria Tower: the great square tower at the far end.
    AddTower(palace, 50, 40, 500, 392, 14, 26);
    palace.Add(Line({50, 378}, {50, 345}, 1.2));
    palace.Add({{50, 345}, {60, 349}, {50, 353}});
    // The central spire over the lobby.
    palace.Add(Rect(150, 452, 170, 500));
    palace.Add({{150, 453}, {160, 400}, {170, 453}});
    AddPinnacles(palace, 151, 169, 452, 6, 12, 2.0);
    // Elizabeth Tower: shaft, clock stage, belfry, spire.
    const double cx = 296;
    palace.Add(Rect(cx - 13, 344, cx + 13, kWater));
    palace.Add(Rect(cx - 15, 300, cx + 15, 346));
    palace.Add(Rect(cx - 16, 296, cx + 16, 302));
    palace.Add(Rect(cx - 12, 272, cx + 12, 297));
    palace.Add(Rect(cx - 14, 268, cx + 14, 274));
    palace.Add({{cx - 13, 270}, {cx - 5, 232}, {cx + 5, 232}, {cx + 13, 270}});
    palace.Add({{cx - 5, 233}, {cx, 196}, {cx + 5, 233}});
    palace.Add(Line({cx, 200}, {cx, 186}, 1.2));
    AddPinnacles(palace, cx - 15, cx + 15, 300, 30, 10, 3.0);
    AddPinnacles(palace, cx - 13, cx + 13, 270, 26, 12, 2.4);
    palace.Add(Rect(272, 480, cx, kWater));
    FillSolid(canvas, palace, kSilhouette);

    // Gothic window rows on the river front and the belfry's openings.
    DrawWindows(canvas, 26, 505, 268, kBank - 2, 0.22, 3);
    DrawWindows(canvas, 36, 400, 64, 498, 0.12, 4);
    Shape belfry;
    for (int i = 0; i < 3; ++i) {
        const double x = cx - 9 + i * 7;
        belfry.Add(Rect(x, 278, x + 4, 293)).Add(Ellipse(x + 2, 278, 2, 2.5, 12));
    }
    FillSolid(canvas, belfry, Color{0.55, 0.42, 0.32}, 0.7);

    // The clock face, lit from within, with its hands at ten to seven.
    const Point face = {cx, 322};
    Fill(canvas, Shape().Add(Ellipse(face.x, face.y, 11, 11, 64)), [&](int x, int y, double c) {
        const double d = std::hypot(x + 0.5 - face.x, y + 0.5 - face.y) / 11;
        canvas.Blend(x, y, Mix(Color{1.0, 0.95, 0.75}, Color{0.93, 0.78, 0.48}, d), c);
    });
    Shape ring;
    ring.Add(Ellipse(face.x, face.y, 11, 11, 64)).Add(Ellipse(face.x, face.y, 9.8, 9.8, 64), true);
    Shape hands;
    auto hand = [&](double turns, double length, double width) {
        const double a = 2 * kPi * turns - kPi / 2;
        hands.Add(
            Line(face, {face.x + length * std::cos(a), face.y + length * std::sin(a)}, width));
    };
    hand(50.0 / 60.0, 8.0, 1.0);
    hand((6.0 + 50.0 / 60.0) / 12.0, 5.5, 1.5);
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12;
        hands.Add(Line({face.x + 8.2 * std::cos(a), face.y + 8.2 * std::sin(a)},
                       {face.x + 9.6 * std::cos(a), face.y + 9.6 * std::sin(a)}, 0.8));
    }
    FillSolid(canvas, ring, kSilhouette);
    FillSolid(canvas, hands, Color{0.12, 0.09, 0.10});
}

// The observation wheel: rims, bracing, spokes, A-frame and capsules.
void DrawLondonEye(Canvas& canvas) {
    const Point hub = {440, 400};
    const double radius = 128;
    Shape frame;
    frame.Add(Ellipse(hub.x, hub.y, radius + 1.6, radius + 1.6, 360))
        .Add(Ellipse(hub.x, hub.y, radius - 1.6, radius - 1.6, 360), true);
    Shape truss;
    truss.Add(Ellipse(hub.x, hub.y, radius - 7.5, radius - 7.5, 360))
        .Add(Ellipse(hub.x, hub.y, radius - 8.6, radius - 8.6, 360), true);
    for (int i = 0; i < 64; ++i) {
        // Zigzag bracing between the two rims.
        const double a0 = 2 * kPi * i / 64, a1 = 2 * kPi * (i + 1) / 64;
        truss.Add(Line({hub.x + (radius - 1) * std::cos(a0), hub.y + (radius - 1) * std::sin(a0)},
                       {hub.x + (radius - 8) * std::cos(a1), hub.y + (radius - 8) * std::sin(a1)},
                       0.7));
    }
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * kPi * (i + 0.5) / 32;
        truss.Add(Line(hub, {hub.x + radius * std::cos(a), hub.y + radius * std::sin(a)}, 0.6));
    }
    FillSolid(canvas, truss, kSilhouette, 0.85);
    FillSolid(canvas, frame, kSilhouette);
    // The A-frame leg and its back stays, and the hub.
    Shape legs;
    legs.Add(Line(hub, {402, kWater}, 4.5)).Add(Line(hub, {478, kWater}, 4.5));
    legs.Add(Line({410, 520}, {470, 520}, 2.5));
    legs.Add(Ellipse(hub.x, hub.y, 7, 7, 32));
    legs.Add(Rect(370, 540, 510, kWater));
    FillSolid(canvas, legs, kSilhouette);
    // 32 capsules hang outside the rim, their glass catching the last light.
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * kPi * i / 32;
        const Point c = {hub.x + (radius + 5) * std::cos(a), hub.y + (radius + 5) * std::sin(a)};
        const double tilt = a;
        Polygon capsule;
        for (int k = 0; k < 24; ++k) {
            const double t = 2 * kPi * k / 24;
            const double px = 5.2 * std::cos(t), py = 2.7 * std::sin(t);
            capsule.push_back({c.x + px * std::cos(tilt) - py * std::sin(tilt),
                               c.y + px * std::sin(tilt) + py * std::cos(tilt)});
        }
        FillSolid(canvas, Shape().Add(capsule), kSilhouette);
        FillSolid(canvas, Shape().Add(Ellipse(c.x, c.y, 2.2, 1.6, 12)), Color{1.0, 0.92, 0.75},
                  0.8);
    }
}

// The cathedral, its dome set right in front of the sun.
void DrawStPauls(Canvas& canvas) {
    const double cx = kSun.x;
    Shape church;
    church.Add(Rect(548, 505, 716, kWater));
    church.Add({{560, 506}, {580, 494}, {600, 506}});  // a pediment over the north transept
    church.Add(Rect(596, 478, 668, 506));              // lower drum with its colonnade
    church.Add(Rect(603, 462, 661, 479));              // upper drum
    Polygon dome;
    for (int i = 0; i <= 60; ++i) {
        const double t = kPi * i / 60;
        dome.push_back({cx - 30 * std::cos(t), 463 - 35 * std::sin(t)});
    }
    church.Add(dome);
    church.Add(Rect(cx - 5, 412, cx + 5, 432));  // lantern
    church.Add({{cx - 6, 413}, {cx, 402}, {cx + 6, 413}});
    church.Add(Ellipse(cx, 399, 2.6, 2.6, 16));  // golden ball
    church.Add(Line({cx, 398}, {cx, 385}, 1.4)).Add(Line({cx - 4, 390}, {cx + 4, 390}, 1.2));
    // The west front's twin baroque towers.
    for (double tx : {692.0, 716.0}) {
        church.Add(Rect(tx - 7, 472, tx + 7, 506));
        church.Add(Rect(tx - 5, 458, tx + 5, 473));
        church.Add(Ellipse(tx, 458, 5, 7, 24));
        church.Add(Line({tx, 452}, {tx, 440}, 1.2));
    }
    church.Add({{680, 506}, {704, 488}, {728, 506}});
    FillSolid(canvas, church, kSilhouette);
    // The colonnade shows as slits of sunlight between the columns.
    Shape gaps;
    for (double x = 599; x < 666; x += 5) gaps.Add(Rect(x, 482, x + 2, 500));
    FillSolid(canvas, gaps, Color{1.0, 0.82, 0.55}, 0.55);
    // Dome ribs faintly catching the rim light.
    Shape ribs;
    for (int i = 1; i < 8; ++i) {
        const double u = -1 + 2.0 * i / 8;
        const double x = cx + 30 * u;
        ribs.Add(Line({x, 463}, {cx + 8 * u, 431 + 2 * std::abs(u)}, 0.6));
    }
    FillSolid(canvas, ribs, Color{0.35, 0.22, 0.25}, 0.6);
    DrawWindows(canvas, 552, 510, 712, kBank - 2, 0.1, 5);
}

// The glass pyramid tower.
void DrawShard(Canvas& canvas) {
    // Glass facets that do not meet at the top; each mirrors the sky it faces.
    struct Facet {
        Polygon outline;
        double light;  // how much of the sunset the facet reflects
    };
    const Facet facets[] = {
        {{{742, kWater}, {781, 108}, {786, 128}, {790, kWater}}, 0.30},
        {{{787, kWater}, {790, 118}, {797, 100}, {838, kWater}}, 0.12},
        {{{765, kWater}, {786, 150}, {792, 150}, {808, kWater}}, 0.20},
    };
    for (const Facet& f : facets) {
        Fill(canvas, Shape().Add(f.outline), [&](int x, int y, double c) {
            const double h = (kWater - y) / (kWater - 100.0);
            Color glass = Mix(Color{0.16, 0.15, 0.27}, SkyColor(kWater - (y - 100) * 0.6),
                              f.light + 0.25 * h * f.light);
            // Floor lines give the glass its scale.
            if (int(y) % 5 == 0) glass = glass * 0.86;
            canvas.Blend(x, y, glass, c);
        });
    }
    // Steel shards splintering out of the top.
    Shape spikes;
    spikes.Add(Line({781, 110}, {779, 92}, 1.0)).Add(Line({789, 118}, {788, 96}, 0.9));
    spikes.Add(Line({797, 102}, {799, 86}, 1.0)).Add(Line({785, 128}, {784, 104}, 0.8));
    FillSolid(canvas, spikes, Color{0.20, 0.17, 0.28});
    DrawWindows(canvas, 770, 300, 812, kBank - 2, 0.05, 6);
}

// Tower Bridge's towers and walkways, drawn over the sky; the piers go in after the river.
const double kBridgeTowers[2] = {878, 972};
constexpr double kBridgeTowerWidth = 30;
constexpr double kBridgeShore = 1030;

// The bascule bridge's towers, walkways, roadway and chains.
void DrawTowerBridge(Canvas& canvas) {
    Shape bridge;
    for (double cx : kBridgeTowers) {
        const double l = cx - kBridgeTowerWidth / 2, r = cx + kBridgeTowerWidth / 2;
        bridge.Add(Rect(l, 388, r, kWater));
        // Four corner turrets with spires, and a steep roof between them.
        for (double tx : {l + 3.0, r - 3.0}) {
            bridge.Add(Rect(tx - 3.5, 372, tx + 3.5, 390));
            bridge.Add({{tx - 3.5, 373}, {tx, 346}, {tx + 3.5, 373}});
            bridge.Add(Line({tx, 350}, {tx, 338}, 1.0));
        }
        bridge.Add({{l + 5, 389}, {cx, 356}, {r - 5, 389}});
        bridge.Add(Line({cx, 358}, {cx, 344}, 1.2));
        AddPinnacles(bridge, l, r, 388, 5, 5, 1.6);
    }
    // The two high-level walkways with their lattice.
    const double wl = kBridgeTowers[0] + kBridgeTowerWidth / 2,
                 wr = kBridgeTowers[1] - kBridgeTowerWidth / 2;
    bridge.Add(Rect(wl, 398, wr, 403)).Add(Rect(wl, 414, wr, 418));
    for (double x = wl; x < wr; x += 8)
        bridge.Add(Line({x, 403}, {x + 8, 414}, 0.8)).Add(Line({x + 8, 403}, {x, 414}, 0.8));
    // The bascules, closed, and the roadway out to both banks.
    bridge.Add(Rect(800, 515, kBridgeShore + 8, 522));
    // The shore tower that anchors the south chain, inside the frame.
    bridge.Add(Rect(kBridgeShore - 8, 484, kBridgeShore + 8, kWater));
    bridge.Add({{kBridgeShore - 9, 485}, {kBridgeShore, 468}, {kBridgeShore + 9, 485}});
    bridge.Add(Line({kBridgeShore, 470}, {kBridgeShore, 460}, 1.0));
    AddPinnacles(bridge, kBridgeShore - 7, kBridgeShore + 7, 484, 14, 5, 1.6);
    // Suspension chains from the towers down to the banks.
    auto chain = [&](double x0, double y0, double x1, double y1, double sag) {
        Point prev = {x0, y0};
        for (int i = 1; i <= 24; ++i) {
            const double t = i / 24.0;
            const Point p = {x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * std::sin(kPi * t)};
            bridge.Add(Line(prev, p, 2.6));
            if (i % 3 == 0 && p.y < 514) bridge.Add(Line(p, {p.x, 515}, 0.7));
            prev = p;
        }
    };
    chain(kBridgeTowers[0] - kBridgeTowerWidth / 2, 430, 800, 505, 14);
    chain(kBridgeTowers[1] + kBridgeTowerWidth / 2, 430, kBridgeShore - 6, 488, 10);
    FillSolid(canvas, bridge, kSilhouette);
    // Tall gothic openings in the towers, glowing with sunset behind them.
    Shape openings;
    for (double cx : kBridgeTowers) {
        for (double y : {430.0, 470.0}) {
            openings.Add(Rect(cx - 4, y, cx + 4, y + 24)).Add(Ellipse(cx, y, 4, 6, 24));
        }
    }
    Fill(canvas, openings, [&](int x, int y, double c) {
        canvas.Blend(x, y, Mix(SkyColor(y + 40), Color{0.9, 0.6, 0.45}, 0.4), c * 0.85);
    });
}

// The embankment wall, with its lamps; they return the lamp positions for the reflections.
std::vector<Point> DrawEmbankment(Canvas& canvas) {
    FillSolid(canvas, Shape().Add(Rect(0, kBank, kWidth, kWater)), Color{0.07, 0.06, 0.10});
    std::vector<Point> lamps;
    for (double x = 12; x < kWidth; x += 26) {
        if (x > 860 && x < kBridgeShore + 12) continue;
        lamps.push_back({x, kBank - 5});
        FillSolid(canvas, Shape().Add(Line({x, kBank}, {x, kBank - 5}, 1.0)), kSilhouette);
    }
    for (const Point& l : lamps) {
        for (int y = int(l.y) - 8; y <= int(l.y) + 8; ++y) {
            for (int x = int(l.x) - 8; x <= int(l.x) + 8; ++x) {
                const double d = std::hypot(x + 0.5 - l.x, y + 0.5 - l.y);
                canvas.Blend(x, y, Color{1.0, 0.86, 0.55},
                             std::exp(-d * d / 3.0) + 0.25 * std::exp(-d / 3.5));
            }
        }
    }
    return lamps;
}

// The river mirrors everything above it: rippled, darkened, and cooler with depth.
void DrawRiver(Canvas& canvas, const std::vector<Point>& lamps) {
    const Canvas above = canvas;
    for (int y = int(kWater); y < kHeight; ++y) {
        // 0 at the far bank, 1 at the frame's bottom, deepening a little further below.
        const double depth = std::min(1.5, (y - kWater) / (kFrameHeight - kWater));
        for (int x = 0; x < kWidth; ++x) {
            const double wave = Fbm(x / 90.0, y * y / 5200.0, 41, 4) - 0.5;
            const double ripple =
                Fbm(x / (14.0 + 30 * depth), y / (0.9 + 2.5 * depth), 43, 3) - 0.5;
            const double sx = x + wave * 18 * (0.3 + depth) + ripple * 6 * (0.2 + depth);
            const double sy = 2 * kWater - y - 2 + ripple * 4 * depth;
            // A few taps across the ripple soften the mirror image into water.
            const double spread = 1.5 + 5 * depth;
            Color c = {0, 0, 0};
            for (int tap = -2; tap <= 2; ++tap)
                c = c + above.Sample(sx + tap * spread, std::max(0.0, sy)) * 0.2;
            const Color deep = {0.05, 0.07, 0.14};
            c = Mix(c * 0.78, deep, 0.15 + 0.55 * depth);
            c = c * Color{0.92, 0.95, 1.05};
            // Glitter of the sun, a band that widens towards the viewer.
            const double band = std::exp(-std::pow((x - kSun.x) / (14 + 120 * depth), 2));
            const double sparkle =
                SmoothStep(0.58, 0.75, Fbm(x / 6.0, y / (0.8 + 2 * depth), 47, 3));
            c = c + Color{1.0, 0.78, 0.48} * (band * sparkle * (0.9 - 0.3 * depth));
            canvas.At(x, y) = c;
        }
    }
    // Each lamp draws a broken streak of light down the water.
    for (const Point& l : lamps) {
        for (int y = int(kWater); y < kWater + 110; ++y) {
            const double fade = 1 - (y - kWater) / 110.0;
            const double on = SmoothStep(0.45, 0.65, Fbm(l.x / 7.0, y / 1.7, 53, 2));
            for (int dx = -3; dx <= 3; ++dx) {
                const double wobble = (Fbm(y / 3.0, l.x, 59, 2) - 0.5) * 5;
                const double d = std::abs(dx - wobble * 0.5);
                canvas.Blend(int(l.x) + dx, y, Color{1.0, 0.80, 0.48},
                             on * fade * 0.7 * std::exp(-d * d / 2.0));
            }
        }
    }
}

// The bridge piers standing in the water, with their dark reflections.
void DrawBridgePiers(Canvas& canvas) {
    Shape piers;
    for (double cx : kBridgeTowers) {
        piers.Add({{cx - 24, kWater + 12},
                   {cx - 20, kWater - 6},
                   {cx + 20, kWater - 6},
                   {cx + 24, kWater + 12}});
    }
    FillSolid(canvas, piers, Color{0.06, 0.05, 0.09});
    // A short dark reflection under each pier.
    for (double cx : kBridgeTowers) {
        for (int y = int(kWater) + 12; y < kWater + 70; ++y) {
            for (int x = int(cx) - 20; x <= int(cx) + 20; ++x) {
                const double a =
                    0.5 * (1 - (y - kWater - 12) / 58.0) * (1 - std::abs(x - cx) / 21.0);
                canvas.Blend(x, y, Color{0.04, 0.04, 0.08}, a);
            }
        }
    }
}

// A river boat heading upstream, its cabin lit.
void DrawBoat(Canvas& canvas) {
    const double x = 236, y = 652;
    Shape hull;
    hull.Add({{x - 62, y - 8}, {x + 66, y - 8}, {x + 54, y + 6}, {x - 56, y + 6}});
    hull.Add(Rect(x - 44, y - 20, x + 40, y - 7));
    hull.Add(Rect(x - 30, y - 27, x + 8, y - 19));
    FillSolid(canvas, hull, Color{0.05, 0.05, 0.08});
    Shape windows;
    for (double wx = x - 40; wx < x + 36; wx += 7) windows.Add(Rect(wx, y - 17, wx + 4.5, y - 11));
    FillSolid(canvas, windows, kWindowLight, 0.9);
    // Its wake and its lights' reflections.
    for (int yy = int(y) + 6; yy < y + 40; ++yy) {
        for (int xx = int(x) - 60; xx < x + 70; ++xx) {
            const double on = SmoothStep(0.55, 0.7, Fbm(xx / 5.0, yy / 1.5, 61, 2));
            const double fade = 1 - (yy - y - 6) / 34.0;
            if (xx > x - 40 && xx < x + 36) canvas.Blend(xx, yy, kWindowLight, on * fade * 0.35);
        }
    }
    Shape wake;
    wake.Add({{x + 54, y + 5}, {x + 180, y + 22}, {x + 180, y + 25}, {x + 50, y + 7}});
    FillSolid(canvas, wake, Color{0.6, 0.5, 0.5}, 0.25);
}

// For each of count output pixels, the design pixels it covers and their shares,
// when one output pixel spans 1 / kScale design pixels.
using Weights = std::vector<std::vector<std::pair<int, double>>>;
Weights BoxWeights(int count, int designCount) {
    Weights weights(static_cast<size_t>(count));
    for (int o = 0; o < count; ++o) {
        const double a = o / kScale, b = (o + 1) / kScale;
        for (int i = int(a); i < b && i < designCount; ++i) {
            const double share = std::min(b, i + 1.0) - std::max(a, double(i));
            if (share > 0) weights[size_t(o)].push_back({i, share * kScale});
        }
    }
    return weights;
}

// Area-averages the design canvas down to the picture's size.
Canvas Shrink(const Canvas& design) {
    const auto across = BoxWeights(kPictureWidth, design.width);
    const auto down = BoxWeights(kPictureHeight, design.height);
    Canvas rows(kPictureWidth, design.height);
    for (int y = 0; y < design.height; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            Color c = {0, 0, 0};
            for (const auto& [i, w] : across[size_t(x)])
                c = c + design.pixels[size_t(y) * design.width + i] * w;
            rows.At(x, y) = c;
        }
    }
    Canvas picture(kPictureWidth, kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            Color c = {0, 0, 0};
            for (const auto& [i, w] : down[size_t(y)]) c = c + rows.At(x, i) * w;
            picture.At(x, y) = c;
        }
    }
    return picture;
}

// A light vignette around the default window's view, then 8-bit samples with a
// fine dither.
Picture Finish(const Canvas& canvas) {
    Picture picture{uint32_t(canvas.width), uint32_t(canvas.height), 3, {}};
    picture.pixels.reserve(size_t(canvas.width) * canvas.height * 3);
    Random rnd(99);
    const double viewWidth = kFrameWidth * kScale, viewHeight = kFrameHeight * kScale;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const double u = (x - viewWidth / 2) / viewWidth, v = (y - viewHeight / 2) / viewHeight;
            // Beyond the view's corners the darkening stops, so a large window has no black rim.
            const double vignette = 1 - 0.7 * std::min(0.5, u * u + v * v);
            const Color c = canvas.pixels[size_t(y) * canvas.width + x] * vignette;
            for (double channel : {c.r, c.g, c.b}) {
                const double dither = rnd.Next() - 0.5;
                picture.pixels.push_back(
                    uint8_t(std::clamp(channel * 255 + 0.5 + dither * 0.9, 0.0, 255.0)));
            }
        }
    }
    return picture;
}

// The whole London picture, back to front.
Picture DrawLondon() {
    Canvas canvas(kWidth, kHeight);
    DrawSky(canvas);
    DrawClouds(canvas);
    DrawFarCity(canvas);
    DrawStPauls(canvas);
    DrawShard(canvas);
    DrawLondonEye(canvas);
    DrawWestminster(canvas);
    DrawTowerBridge(canvas);
    const std::vector<Point> lamps = DrawEmbankment(canvas);
    DrawRiver(canvas, lamps);
    DrawBridgePiers(canvas);
    DrawBoat(canvas);
    return Finish(Shrink(canvas));
}

// --- Stamp ------------------------------------------------------------------

// A red postal badge with a gold crown-star, its rim fading softly to nothing.
Picture DrawStamp() {
    constexpr int kSize = 96;
    constexpr double kCentre = kSize / 2.0;
    Canvas colour(kSize, kSize);
    std::vector<double> alpha(size_t(kSize) * kSize);
    const Color red = {0.78, 0.08, 0.12}, darkRed = {0.45, 0.02, 0.06}, gold = {1.0, 0.80, 0.25};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x + 0.5 - kCentre, dy = y + 0.5 - kCentre;
            const double r = std::hypot(dx, dy);
            // Scalloped rim like a perforated postmark: 24 teeth around the edge.
            const double teeth = 1.6 * std::cos(24 * std::atan2(dy, dx));
            alpha[size_t(y) * kSize + x] = 1 - SmoothStep(36 + teeth, 46 + teeth, r);
            const double shade = Clamp01(0.5 + (dx + dy) / 90);  // light from the top left
            colour.At(x, y) = Mix(Mix(red, Color{0.95, 0.25, 0.25}, 1 - shade), darkRed,
                                  SmoothStep(28, 44, r) * 0.6);
        }
    }
    Shape ring;
    ring.Add(Ellipse(kCentre, kCentre, 33, 33, 128))
        .Add(Ellipse(kCentre, kCentre, 30.5, 30.5, 128), true);
    FillSolid(colour, ring, Color{1.0, 0.93, 0.80}, 0.9);
    Polygon star;
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + kPi * i / 5;
        const double r = i % 2 == 0 ? 24 : 10;
        star.push_back({kCentre + r * std::cos(a), kCentre + 1.5 + r * std::sin(a)});
    }
    Fill(colour, Shape().Add(star), [&](int x, int y, double c) {
        const double t = Clamp01((y - 24.0) / 48);
        colour.Blend(x, y, Mix(Color{1.0, 0.93, 0.55}, gold * 0.85, t), c);
    });
    Picture picture{kSize, kSize, 4, {}};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Color c = colour.At(x, y);
            for (double channel : {c.r, c.g, c.b, alpha[size_t(y) * kSize + x]}) {
                picture.pixels.push_back(uint8_t(std::lround(Clamp01(channel) * 255)));
            }
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!WritePng(dir + "/london.png", DrawLondon()) ||
        !WritePng(dir + "/stamp.png", DrawStamp())) {
        std::fprintf(stderr, "make_assets: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
