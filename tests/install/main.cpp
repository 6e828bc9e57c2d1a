// Built outside the project against orviklib.h alone: opens the canvas, draws a blank
// image filled with one colour and reads it back. Exit status 0 and the last line
// below only when every step held.
#include <cstdio>
#include <cstring>

#include "orviklib.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    SetCanvasTitle("Orvik consumer");
    ShowCanvas(true);

    const int width = 7;
    const int height = 5;
    const unsigned char blank[4] = {0, 0, 0, 0};
    const unsigned char teal[4] = {0x80, 0x80, 0x00, 0xFF};  // blue, green, red, alpha
    ImageHandle image = CreateImage(width, height, "bgra");
    if (image == 0) return Fail("CreateImage refused \"bgra\"");
    if (GetImageSizeX(image) != width || GetImageSizeY(image) != height) {
        return Fail("the image's size is not the size asked for");
    }
    if (std::memcmp(GetImagePixelPtr(image, width - 1, height - 1), blank, 4) != 0) {
        return Fail("a blank image does not start transparent black");
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) std::memcpy(GetImagePixelPtr(image, x, y), teal, 4);
    }
    DrawImage(image, 10, 20);
    PumpMessages();
    if (IsCanvasClosed()) return Fail("the canvas closed by itself");
    if (std::memcmp(GetImagePixelPtr(image, width - 1, height - 1), teal, 4) != 0) {
        return Fail("drawing changed the image's pixels");
    }
    DeleteImage(image);
    std::puts("consumer: canvas open, image drawn");
    return 0;
}
