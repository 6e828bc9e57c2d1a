/*
 * Turns the canvas into a top-level program window and makes the single instance that GetCanvas
 * hands out. Sizes given to it are client sizes, which become window sizes by measuring the
 * current frame. Creation and destruction bracket a 1 ms timer period. Closing raises
 * WindowClosedFlag, which the program's loop polls, and then lets the default handling destroy the
 * window.
 */
#include "canvas/simple_canvas_app.h"

#include <commctrl.h>
#include <mmsystem.h>

#include "services/assert.h"

bool WindowClosedFlag = false;

namespace {

SimpleCanvasApp* canvasSingleton = nullptr;

}  // namespace

// For example, an outer size of 656 x 519 around a 640 x 480 client area gives 16 x 39. GetHandle
// creates the window first if it does not exist yet.
SIZE SimpleCanvasApp::FrameExtra() {
    RECT client = {};
    RECT outer = {};
    GetClientRect(GetHandle(), &client);
    GetWindowRect(GetHandle(), &outer);
    return SIZE{(outer.right - outer.left) - (client.right - client.left),
                (outer.bottom - outer.top) - (client.bottom - client.top)};
}

void SimpleCanvasApp::SetPositionAndSize(int x, int y, int width, int height) {
    SIZE extra = FrameExtra();
    SetWindowPos(GetHandle(), nullptr, x, y, width + extra.cx, height + extra.cy,
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void SimpleCanvasApp::SetSize(int width, int height) {
    SIZE extra = FrameExtra();
    SetWindowPos(GetHandle(), nullptr, 0, 0, width + extra.cx, height + extra.cy,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void SimpleCanvasApp::AdjustStyles(DWORD& style, DWORD& exStyle) {
    Window::AdjustStyles(style, exStyle);
    exStyle |= WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    // Without WS_VISIBLE the window is created hidden until ShowCanvas. WS_CHILD never applies
    // here.
    style &= ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE);
    style |= WS_OVERLAPPEDWINDOW;
}

void SimpleCanvasApp::Create() {
    SimpleCanvas::Create();
    // The result is kept so that OnDestroy ends only a period that this call began.
    timerPeriodHeld = timeBeginPeriod(1) == TIMERR_NOERROR;
}

bool SimpleCanvasApp::OnDestroy() {
    if (timerPeriodHeld) timeEndPeriod(1);
    timerPeriodHeld = false;
    return SimpleCanvas::OnDestroy();
}

// Returning true passes WM_CLOSE on to the default handling, which destroys the window.
bool SimpleCanvasApp::OnClose() {
    WindowClosedFlag = true;
    return true;
}

// Later calls return the stored object at once.
SimpleCanvasApp* GetCanvas() {
    CheckMainThread(__LINE__);
    if (canvasSingleton != nullptr) return canvasSingleton;
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // Set before sizing: a failure below leaves the same object for the next call.
    canvasSingleton = new SimpleCanvasApp();
    canvasSingleton->SetPositionAndSize(200, 100, 640, 480);
    // The surface is larger than the window, and only its top-left 1280 x 1024 is filled white
    // before the colour becomes black.
    canvasSingleton->SetOffscreenSize(2048, 2048);
    canvasSingleton->SetDrawColor(RGB(255, 255, 255));
    canvasSingleton->FillRectangle(0, 0, 1280, 1024);
    canvasSingleton->SetDrawColor(RGB(0, 0, 0));
    return canvasSingleton;
}
