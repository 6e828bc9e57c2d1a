// Shows a picture in a window until the window is closed.
// Run it from a folder that holds london.png, such as assets/.
#include "orviklib.h"

int main() {
    // Names the drawing window (the canvas) and puts it on the screen.
    SetCanvasTitle("A picture");
    ShowCanvas(true);

    // Reads the picture file into an image and draws it with its top-left corner
    // at the canvas's top-left corner (x = 0, y = 0; y grows downwards).
    ImageHandle picture = CreateImageFromFile("london.png");
    DrawImage(picture, 0, 0);

    // Keeps the window alive (repainting it) until someone closes it.
    while (!IsCanvasClosed()) {
    }

    // Gives the image's memory back.
    DeleteImage(picture);
    return 0;
}
