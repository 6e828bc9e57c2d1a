#include "canvas/pump.h"

#include <cstdint>
#include <optional>

#include "canvas/simple_canvas_app.h"
#include "services/assert.h"
#include "services/text.h"

namespace {

// The button GetMouseEvent reports for a mouse message; none for kinds never reported.
std::optional<int> MouseButtonCode(UINT message) {
    switch (message) {
        case WM_MOUSEMOVE:
            return 0;
        case WM_LBUTTONDOWN:
            return 1;
        case WM_LBUTTONUP:
            return -1;
        case WM_RBUTTONDOWN:
            return 2;
        case WM_RBUTTONUP:
            return -2;
        case WM_MBUTTONDOWN:
            return 3;
        case WM_MBUTTONUP:
            return -3;
        default:
            return std::nullopt;
    }
}

// Only a move with nothing behind it is ever handed out, so a move is worthless
// once any mouse message follows it. Dropping it then leaves at most one move,
// the newest, at the back; the rest of the room goes to presses and releases.
void KeepMouseMessage(const MSG& msg) {
    if (!MouseQueue.empty() && MouseQueue.back().message == WM_MOUSEMOVE) MouseQueue.pop_back();
    if (!MouseButtonCode(msg.message)) return;
    if (MouseQueue.size() == kMouseQueueLimit) MouseQueue.pop_front();
    MouseQueue.push_back(msg);
}

// True when the message's window is the canvas (its GWLP_USERDATA names the object).
bool IsCanvasMessage(const MSG& msg) {
    return GetWindowLongPtrW(msg.hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(GetCanvas());
}

}  // namespace

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message ends nothing here; it only marks the canvas as closed.
        if (msg.message == WM_QUIT) WindowClosedFlag = true;
        HWND canvasWindow = GetCanvas()->GetHandle();
        if (!IsDialogMessageW(canvasWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            if (KeyQueue.size() == kKeyQueueLimit) KeyQueue.pop_front();
            KeyQueue.push_back(msg);
        } else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_XBUTTONDBLCLK) {
            KeepMouseMessage(msg);
        }
    }
}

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
