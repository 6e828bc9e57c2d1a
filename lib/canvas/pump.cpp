#include "canvas/pump.h"

#include "canvas/simple_canvas_app.h"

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

namespace {

// Only a move with nothing behind it is ever handed out, so a move is worthless
// once any mouse message follows it. Dropping it then leaves at most one move,
// the newest, at the back; the rest of the room goes to presses and releases.
void KeepMouseMessage(const MSG& msg) {
    if (!MouseQueue.empty() && MouseQueue.back().message == WM_MOUSEMOVE) MouseQueue.pop_back();
    if (!MouseButtonCode(msg.message)) return;
    if (MouseQueue.size() == kMouseQueueLimit) MouseQueue.pop_front();
    MouseQueue.push_back(msg);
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
