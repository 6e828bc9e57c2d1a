// The stamp program: shows london.png and stamps stamp.png, centred, at every
// mouse press, until the window is closed.
#include "orviklib.h"

int main() {
    SetCanvasTitle("Pelm 1");
    ShowCanvas(true);
    ImageHandle background = CreateImageFromFile("london.png");
    DrawImage(background, 0, 0);
    ImageHandle stamp = CreateImageFromFile("stamp.png");
    int w = GetImageSizeX(stamp);
    int h = GetImageSizeY(stamp);
    while (!IsCanvasClosed()) {
        int x, y, button;
        if (GetMouseEvent(x, y, button) && button > 0) DrawImage(stamp, x - w / 2, y - h / 2);
    }
    DeleteImage(stamp);
    DeleteImage(background);
    return 0;
}
