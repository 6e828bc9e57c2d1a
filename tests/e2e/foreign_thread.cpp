// A program that breaks the library's main-thread rule: with its canvas up, a second
// thread asks for a mouse event. The end-to-end tests answer the dialog that follows. Its
// title leaves ASCII, for the tests of the window's title properties.
#include <thread>

#include "orviklib.h"

int main() {
    SetCanvasTitle("Foreign thread \u2013 \u00FC");
    ShowCanvas(true);
    std::thread other([] {
        int x = 0;
        int y = 0;
        int button = 0;
        GetMouseEvent(x, y, button);
    });
    other.join();
    return 0;
}
