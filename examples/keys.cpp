// Moves a picture over a background with the arrow keys; Escape, or closing the window,
// ends the program. Run it from a folder that holds london.png and stamp.png (assets/).
#include "orviklib.h"

// The codes GetKeyEvent gives for these keys.
const int kLeft = 0x25;
const int kUp = 0x26;
const int kRight = 0x27;
const int kDown = 0x28;
const int kEscape = 0x1B;

int main() {
    SetCanvasTitle("Keys");
    ShowCanvas(true);
    ImageHandle background = CreateImageFromFile("london.png");
    ImageHandle picture = CreateImageFromFile("stamp.png");

    // Starts in the middle of the 640 x 480 canvas.
    int x = (640 - GetImageSizeX(picture)) / 2;
    int y = (480 - GetImageSizeY(picture)) / 2;
    DrawImage(background, 0, 0);
    DrawImage(picture, x, y);

    const int distance = 10;  // pixels moved by one press
    while (!IsCanvasClosed()) {
        // Takes the next key event, if there is one. Only presses count here; a key
        // held down repeats its press.
        int key;
        bool pressed;
        if (!GetKeyEvent(key, pressed) || !pressed) continue;
        if (key == kEscape) break;
        if (key == kLeft) x -= distance;
        if (key == kRight) x += distance;
        if (key == kUp) y -= distance;
        if (key == kDown) y += distance;
        // The background covers the picture where it was, then the picture is drawn where
        // it is now; the window shows both at once, so nothing flickers.
        DrawImage(background, 0, 0);
        DrawImage(picture, x, y);
    }

    DeleteImage(picture);
    DeleteImage(background);
    return 0;
}
