// The public input functions of orviklib.h: the canvas's mouse and key events,
// taken from the queues the pump fills.
#include <cstdint>

#include "canvas/pump.h"
#include "canvas/simple_canvas_app.h"
#include "services/assert.h"

namespace {

// True when the message's window is the canvas (its GWLP_USERDATA names the object).
bool IsCanvasMessage(const MSG& msg) {
    return GetWindowLongPtrW(msg.hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(GetCanvas());
}

}  // namespace

bool GetMouseEvent(int& x, int& y, int& button) {
    CheckMainThread(__LINE__);
    int factor = GetCanvas()->yAxisSign < 0 ? -1 : 1;
    PumpMessages();
    while (!MouseQueue.empty()) {
        MSG msg = MouseQueue.front();
        MouseQueue.pop_front();
        if (!IsCanvasMessage(msg)) continue;
        SimpleCanvasApp* canvas = GetCanvas();
        x = static_cast<int16_t>(LOWORD(msg.lParam)) - canvas->originX;
        y = (static_cast<int16_t>(HIWORD(msg.lParam)) - canvas->originY) * factor;
        button = *MouseButtonCode(msg.message);
        return true;
    }
    Sleep(1);
    return false;
}

bool GetKeyEvent(int& key, bool& pressed) {
    CheckMainThread(__LINE__);
    PumpMessages();
    while (!KeyQueue.empty()) {
        MSG msg = KeyQueue.front();
        KeyQueue.pop_front();
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
        if (!(down || up) || !IsCanvasMessage(msg)) continue;
        key = static_cast<int>(msg.wParam);
        pressed = down;
        return true;
    }
    return false;
}
