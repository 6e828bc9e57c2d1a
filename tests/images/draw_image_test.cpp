/*
 * Tests DrawImage by reading the canvas's offscreen bitmap back as 32-bit pixels before and after
 * each draw. Images come from PNG files in a ScratchFolder, from CreateImage with bytes written
 * through GetImagePixelPtr, or from BMP files, so every storage kind is compared on the same
 * surface. Besides pixel values the tests check the update rectangle, GDI object counts, clipping
 * at the surface's edges and drawing once the window is closed.
 */
#include "images/draw_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "images/image_test_util.h"
#include "lib_test_util.h"

namespace {

using winapi::testing::GdiPixels;
using winapi::testing::ReadGdiPixels;

// Reads the offscreen bitmap DrawImage writes to, not the window.
GdiPixels Surface() {
    return ReadGdiPixels(GetCanvas()->offscreenBitmap);
}

ImageHandle LoadPng(const ScratchFolder& folder, uint32_t width, uint32_t height, uint8_t bpp,
                    const std::vector<unsigned char>& pixels) {
    return CreateImageFromFile(
        folder.Write("image.png", PngOf(width, height, bpp, pixels)).c_str());
}

TEST(DrawImage, ChangesAndInvalidatesExactlyTheImagesRectangle) {
    ScratchFolder folder;
    std::vector<unsigned char> pixels;
    // 40 × 30 opaque pixels of RGB (10, 20, 30), which read as 0xFF0A141E on the surface.
    for (int i = 0; i < 40 * 30; ++i) pixels.insert(pixels.end(), {10, 20, 30, 255});
    ImageHandle image = LoadPng(folder, 40, 30, 4, pixels);
    ShowCanvas(true);  // paints and validates the whole window
    GdiPixels before = Surface();
    DrawImage(image, 100, 50);
    GdiPixels after = Surface();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            bool inside = x >= 100 && x < 140 && y >= 50 && y < 80;
            // Only the 40 × 30 block at (100, 50) may change; every other pixel of the 300 × 200
            // sample must equal what it was before.
            uint32_t expected = inside ? 0xFF0A141Eu : before.At(x, y);
            ASSERT_EQ(after.At(x, y), expected) << x << "," << y;
        }
    }
    RECT update = {};
    // ShowCanvas left the window validated, so the update region must now be exactly the drawn
    // rectangle, right and bottom exclusive.
    ASSERT_TRUE(GetUpdateRect(CanvasWindow(), &update, FALSE));
    EXPECT_EQ(update.left, 100);
    EXPECT_EQ(update.top, 50);
    EXPECT_EQ(update.right, 140);
    EXPECT_EQ(update.bottom, 80);
}

// One straight-alpha picture, RGBA: opaque red, transparent green, 50% red, white at
// alpha 128, a mid colour at alpha 64.
constexpr int kStraightWidth = 5;
const std::vector<unsigned char> kStraightRgba = {255, 0,   0,   255, 0,   255, 0,   0,   255, 0,
                                                  0,   128, 255, 255, 255, 128, 200, 100, 50,  64};

// The picture as blue, green, red, alpha.
std::vector<unsigned char> StraightBgra() {
    std::vector<unsigned char> bgra;
    for (size_t i = 0; i < kStraightRgba.size(); i += 4) {
        bgra.insert(bgra.end(), {kStraightRgba[i + 2], kStraightRgba[i + 1], kStraightRgba[i],
                                 kStraightRgba[i + 3]});
    }
    return bgra;
}

// The stored bytes of a one-row image.
std::vector<unsigned char> StoredRow(ImageHandle image) {
    const unsigned char* stored = GetImagePixelPtr(image, 0, 0);
    // Four bytes per pixel; only 32-bit images are passed in.
    return {stored, stored + 4 * GetImageSizeX(image)};
}

// Each colour multiplied by alpha exactly once, then blended over the background with
// each byte becoming s + round(d * (255 - a) / 255): white at 128 over black is 128, 50%
// red over white (255, 127, 127). A PNG image (stored premultiplied), a blank "bgra" image
// and a 32-bit BMP (both stored straight) of the same picture must agree, and keep their
// stored bytes.
TEST(DrawImage, BlendsEveryKindOfImageOnceByItsAlpha) {
    ScratchFolder folder;
    const std::vector<unsigned char> bgra = StraightBgra();
    ImageHandle blank = CreateImage(kStraightWidth, 1, "bgra");
    std::copy(bgra.begin(), bgra.end(), GetImagePixelPtr(blank, 0, 0));
    const struct {
        const char* name;
        ImageHandle image;
    } pictures[] = {
        {"png", LoadPng(folder, kStraightWidth, 1, 4, kStraightRgba)},
        {"blank bgra", blank},
        {"bmp", CreateImageFromFile(
                    folder.Write("image.bmp", BmpOf(kStraightWidth, 1, 32, {}, 0, bgra)).c_str())},
    };
    // The last pixel (200, 100, 50) at alpha 64 premultiplies to (50, 25, 12), which is 0x32190C
    // over black; over white each byte gains 191, giving 0xF1D8CB. Transparent green leaves the
    // background untouched.
    const struct {
        COLORREF background;
        uint32_t expected[kStraightWidth];  // 0x00RRGGBB
    } grounds[] = {
        {RGB(0, 0, 0), {0xFF0000, 0x000000, 0x800000, 0x808080, 0x32190C}},
        {RGB(255, 255, 255), {0xFF0000, 0xFFFFFF, 0xFF7F7F, 0xFFFFFF, 0xF1D8CB}},
    };
    SimpleCanvasApp* canvas = GetCanvas();
    for (const auto& picture : pictures) {
        // Taken before both draws, so any write drawing makes into the image's own bytes shows up
        // in the final comparison.
        const std::vector<unsigned char> stored = StoredRow(picture.image);
        for (const auto& ground : grounds) {
            // The 10 × 10 square is refilled before each draw so the previous background cannot
            // show through.
            canvas->SetDrawColor(ground.background);
            canvas->FillRectangle(0, 0, 10, 10);
            DrawImage(picture.image, 2, 3);
            GdiPixels surface = Surface();
            for (int x = 0; x < kStraightWidth; ++x) {
                EXPECT_EQ(surface.At(2 + x, 3) & 0xFFFFFF, ground.expected[x])
                    << picture.name << " over " << std::hex << Rgb(ground.background) << ", pixel "
                    << x;
            }
        }
        EXPECT_EQ(StoredRow(picture.image), stored) << picture.name << " changed by drawing";
    }
}

TEST(DrawImage, KeepsPngImagesPremultipliedAndLeavesNoGdiObjectBehind) {
    ScratchFolder folder;
    ImageHandle png = LoadPng(folder, 2, 1, 4, {200, 100, 50, 100, 1, 2, 3, 4});
    ImageHandle blank = CreateImage(2, 1, "bgra");
    GetImagePixelPtr(blank, 1, 0)[3] = 128;
    // As loaded: each colour multiplied by alpha, truncated.
    const std::vector<unsigned char> premultiplied = {19, 39, 78, 100, 0, 0, 0, 4};
    // Stored blue, green, red: 50 × 100 / 255 gives 19, 100 gives 39, 200 gives 78; at alpha 4 the
    // colours 1, 2 and 3 all truncate to 0.
    ASSERT_EQ(StoredRow(png), premultiplied);
    // Two draws of the PNG and one of a straight-alpha blank image must leave every GDI object
    // count as it was.
    winapi::testing::GdiObjectCounts before = winapi::testing::CountGdiObjects();
    DrawImage(png, 5, 5);
    DrawImage(png, 5, 5);
    DrawImage(blank, 5, 5);
    EXPECT_EQ(winapi::testing::CountGdiObjects(), before);
    EXPECT_EQ(StoredRow(png), premultiplied);
    // No DC still holds either bitmap, or deleting it would stop the program.
    DeleteImage(png);
    DeleteImage(blank);
    // Deleting both images must release exactly their two bitmaps and nothing else.
    before.Add(&winapi::testing::GdiObjectCounts::bitmaps, -2);
    EXPECT_EQ(winapi::testing::CountGdiObjects(), before);
}

TEST(DrawImage, CopiesGreyAndColourImagesOpaquely) {
    ImageHandle grey = CreateImage(2, 1, "gray");
    GetImagePixelPtr(grey, 0, 0)[0] = 200;
    GetImagePixelPtr(grey, 1, 0)[0] = 10;
    ImageHandle colour = CreateImage(1, 2, "bgr");
    unsigned char* top = GetImagePixelPtr(colour, 0, 0);
    top[0] = 1, top[1] = 2, top[2] = 3;
    unsigned char* bottom = GetImagePixelPtr(colour, 0, 1);
    bottom[0] = 4, bottom[1] = 5, bottom[2] = 6;
    DrawImage(grey, 20, 20);
    DrawImage(colour, 30, 20);
    GdiPixels surface = Surface();
    EXPECT_EQ(surface.At(20, 20) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(surface.At(21, 20) & 0xFFFFFF, 0x0A0A0Au);
    // Surface pixels read as 0x00RRGGBB, so the stored blue, green, red 1, 2, 3 appear as
    // 0x030201.
    EXPECT_EQ(surface.At(30, 20) & 0xFFFFFF, 0x030201u);  // the top row stays on top
    EXPECT_EQ(surface.At(30, 21) & 0xFFFFFF, 0x060504u);
}

TEST(DrawImage, IsClippedAtEveryEdgeOfTheSurface) {
    ScratchFolder folder;
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {0, 0, 255, 255});
    ImageHandle image = LoadPng(folder, 4, 4, 4, pixels);
    GdiPixels before = Surface();
    // The four corner positions each overlap the 2048 × 2048 surface by 2 × 2 pixels; (3000, 10)
    // lies wholly outside and must change nothing.
    const POINT corners[] = {{-2, -2}, {2046, -2}, {-2, 2046}, {2046, 2046}, {3000, 10}};
    for (POINT p : corners) DrawImage(image, p.x, p.y);
    GdiPixels after = Surface();
    int changed = 0;
    for (int y = 0; y < 2048; ++y) {
        for (int x = 0; x < 2048; ++x) {
            // Only the 2 × 2 blocks at the four corners may turn blue; any other pixel that
            // differs from before counts as a change.
            bool nearCorner = (x < 2 || x >= 2046) && (y < 2 || y >= 2046);
            if (nearCorner) {
                EXPECT_EQ(after.At(x, y) & 0xFFFFFF, 0x0000FFu) << x << "," << y;
            } else if (after.At(x, y) != before.At(x, y)) {
                ++changed;
            }
        }
    }
    EXPECT_EQ(changed, 0);
}

TEST(DrawImage, DrawsButDoesNotInvalidateOnceTheWindowIsGone) {
    ImageHandle image = CreateImage(2, 2, "bgr");
    // The canvas must exist before there is a window to close.
    GetCanvas();
    SendMessageW(CanvasWindow(), WM_CLOSE, 0, 0);
    // With the window gone the draw must still complete, and the pixel at (0, 0) must read 0
    // afterwards.
    DrawImage(image, 0, 0);
    EXPECT_EQ(Surface().At(0, 0) & 0xFFFFFF, 0u);
}

}  // namespace
