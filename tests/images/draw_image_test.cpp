#include "images/draw_image.h"

#include <gtest/gtest.h>

#include "images/image_test_util.h"
#include "lib_test_util.h"

namespace {

using winapi::testing::GdiPixels;
using winapi::testing::ReadGdiPixels;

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
    for (int i = 0; i < 40 * 30; ++i) pixels.insert(pixels.end(), {10, 20, 30, 255});
    ImageHandle image = LoadPng(folder, 40, 30, 4, pixels);
    ShowCanvas(true);  // paints and validates the whole window
    GdiPixels before = Surface();
    DrawImage(image, 100, 50);
    GdiPixels after = Surface();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            bool inside = x >= 100 && x < 140 && y >= 50 && y < 80;
            uint32_t expected = inside ? 0xFF0A141Eu : before.At(x, y);
            ASSERT_EQ(after.At(x, y), expected) << x << "," << y;
        }
    }
    RECT update = {};
    ASSERT_TRUE(GetUpdateRect(CanvasWindow(), &update, FALSE));
    EXPECT_EQ(update.left, 100);
    EXPECT_EQ(update.top, 50);
    EXPECT_EQ(update.right, 140);
    EXPECT_EQ(update.bottom, 80);
}

TEST(DrawImage, BlendsByAlphaAfterTheSecondPremultiplication) {
    ScratchFolder folder;
    SimpleCanvasApp* canvas = GetCanvas();
    canvas->FillRectangle(0, 0, 10, 10);  // black under the image
    // Opaque red, transparent green, white at alpha 128.
    ImageHandle image =
        LoadPng(folder, 3, 1, 4, {255, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 128});
    DrawImage(image, 0, 0);
    DrawImage(image, 0, 1);
    canvas->SetDrawColor(RGB(255, 255, 255));
    canvas->FillRectangle(0, 2, 10, 3);
    DrawImage(image, 0, 2);
    GdiPixels surface = Surface();
    EXPECT_EQ(surface.At(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(surface.At(1, 0) & 0xFFFFFF, 0x000000u);  // transparent keeps black
    EXPECT_EQ(surface.At(2, 0), 0x80404040u);           // 255 -> 128 at loading, 64 at drawing
    EXPECT_EQ(surface.At(1, 2) & 0xFFFFFF, 0xFFFFFFu);  // transparent keeps white
    // 64 + round(255 * 127 / 255) = 191 on white.
    EXPECT_EQ(surface.At(2, 2) & 0xFFFFFF, 0xBFBFBFu);
}

TEST(DrawImage, LeavesTheStoredImageAsItWas) {
    ScratchFolder folder;
    ImageHandle image = LoadPng(folder, 2, 1, 4, {200, 100, 50, 100, 1, 2, 3, 4});
    unsigned char* stored = GetImagePixelPtr(image, 0, 0);
    std::vector<unsigned char> before(stored, stored + 8);
    DrawImage(image, 5, 5);
    DrawImage(image, 5, 5);
    EXPECT_EQ(std::vector<unsigned char>(stored, stored + 8), before);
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
    EXPECT_EQ(surface.At(30, 20) & 0xFFFFFF, 0x030201u);  // the top row stays on top
    EXPECT_EQ(surface.At(30, 21) & 0xFFFFFF, 0x060504u);
}

TEST(DrawImage, IsClippedAtEveryEdgeOfTheSurface) {
    ScratchFolder folder;
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {0, 0, 255, 255});
    ImageHandle image = LoadPng(folder, 4, 4, 4, pixels);
    GdiPixels before = Surface();
    const POINT corners[] = {{-2, -2}, {2046, -2}, {-2, 2046}, {2046, 2046}, {3000, 10}};
    for (POINT p : corners) DrawImage(image, p.x, p.y);
    GdiPixels after = Surface();
    int changed = 0;
    for (int y = 0; y < 2048; ++y) {
        for (int x = 0; x < 2048; ++x) {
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
    GetCanvas();
    SendMessageW(CanvasWindow(), WM_CLOSE, 0, 0);
    DrawImage(image, 0, 0);
    EXPECT_EQ(Surface().At(0, 0) & 0xFFFFFF, 0u);
}

}  // namespace
