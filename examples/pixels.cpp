// Makes a picture pixel by pixel, a 256 x 256 colour gradient, and shows it until the
// window is closed.
#include "orviklib.h"

int main() {
    SetCanvasTitle("Pixels");
    ShowCanvas(true);

    // A blank image of 4 bytes a pixel: blue, green, red, alpha (255 is solid).
    // Its row 0 is the top row.
    const int size = 256;
    ImageHandle picture = CreateImage(size, size, "bgra");
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The address of pixel (x, y)'s four bytes.
            unsigned char* pixel = GetImagePixelPtr(picture, x, y);
            pixel[0] = 255 - (x + y) / 2;  // blue: strongest in the top-left corner
            pixel[1] = y;                  // green: grows downwards
            pixel[2] = x;                  // red: grows to the right
            pixel[3] = 255;                // alpha: nothing of the background shows through
        }
    }

    // Draws it once, in the middle of the 640 x 480 canvas.
    DrawImage(picture, (640 - size) / 2, (480 - size) / 2);

    while (!IsCanvasClosed()) {
    }
    DeleteImage(picture);
    return 0;
}
