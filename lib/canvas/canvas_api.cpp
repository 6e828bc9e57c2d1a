// The public canvas functions of orviklib.h: title, visibility, closed state.
#include "canvas/pump.h"
#include "canvas/simple_canvas_app.h"
#include "services/text.h"

void SetCanvasTitle(const char* title) {
    SimpleCanvasApp* canvas = GetCanvas();
    WideString wide = Utf8ToWide(title);
    canvas->SetTitle(wide.c_str());
    PumpMessages();
}

void ShowCanvas(bool visible) {
    GetCanvas()->Show(visible);
    PumpMessages();
}

bool IsCanvasClosed() {
    Sleep(1);
    PumpMessages();
    return WindowClosedFlag;
}
