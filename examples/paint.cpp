// Paints with the mouse: while a button is held, a soft round brush leaves its mark
// wherever the mouse goes. Close the window to stop.
#include "orviklib.h"

int main() {
    SetCanvasTitle("Paint");
    ShowCanvas(true);

    // The brush: a blank image of 4 bytes a pixel (blue, green, red, alpha), a dot that
    // is solid in the middle and fades out towards its edge.
    const int radius = 8;
    const int size = 2 * radius + 1;
    ImageHandle brush = CreateImage(size, size, "bgra");
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int dx = x - radius;
            int dy = y - radius;
            int distance2 = dx * dx + dy * dy;  // the squared distance from the middle
            int edge2 = radius * radius;
            unsigned char* pixel = GetImagePixelPtr(brush, x, y);
            pixel[0] = 200;  // blue
            pixel[1] = 60;   // green
            pixel[2] = 30;   // red
            // Alpha: 255 (solid) in the middle, down to 0 (see-through) at the radius.
            pixel[3] = distance2 < edge2 ? 255 * (edge2 - distance2) / edge2 : 0;
        }
    }

    bool painting = false;
    while (!IsCanvasClosed()) {
        // Takes the next mouse event, if there is one: button 1, 2, 3 for a press,
        // -1, -2, -3 for a release, 0 for a move.
        int x, y, button;
        if (!GetMouseEvent(x, y, button)) continue;
        if (button > 0) painting = true;
        if (button < 0) painting = false;
        // Centres the dot on the mouse at the press and on every move until the release.
        if (painting && button >= 0) DrawImage(brush, x - radius, y - radius);
    }

    DeleteImage(brush);
    return 0;
}
