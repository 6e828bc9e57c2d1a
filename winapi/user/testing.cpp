// The test-only controls of winapi_testing.h, over USER and the headless driver.
#include <winapi_testing.h>

#include <cstring>

#include "drivers/headless/headless_driver.h"
#include "gdi/window_dc.h"
#include "kernel/timer_resolution.h"
#include "user/internal.h"

namespace winapi::testing {

namespace {

using Kind = input::Event::Kind;

// Every simulated action goes to the headless driver; PeekMessageW turns waiting driver events
// into input only when the window's thread next pumps.
void Inject(const input::Event& event) {
    headless::Driver().Inject(event);
}

// The brace-initialised event leaves every field the caller does not set at its default, so each
// helper fills in only what its kind uses.
input::Event Event(Kind kind, HWND hwnd) {
    input::Event event{kind};
    event.hwnd = hwnd;
    return event;
}

void Button(HWND hwnd, MouseButton button, bool down, int x, int y) {
    input::Event event = Event(Kind::Button, hwnd);
    // Maps the test-facing button onto the driver's; a value outside the three cases leaves
    // event.button at its default.
    switch (button) {
        case MouseButton::Left:
            event.button = input::Button::Left;
            break;
        case MouseButton::Right:
            event.button = input::Button::Right;
            break;
        case MouseButton::Middle:
            event.button = input::Button::Middle;
            break;
    }
    event.down = down;
    event.x = x;
    event.y = y;
    Inject(event);
}

// The text is the character the key produces; a key-down taken from the queue stores it in the
// thread's keyText, a key-up clears it, and ReleaseKey always passes 0.
void KeyEvent(HWND hwnd, UINT vk, bool down, char16_t text) {
    input::Event event = Event(Kind::Key, hwnd);
    event.vk = vk;
    event.down = down;
    event.text = text;
    Inject(event);
}

// A surface pixel (blue, green, red, unused) as a COLORREF.
COLORREF ColorOf(uint32_t pixel) {
    // Red sits in bits 16 to 23: pixel 0x00112233 gives RGB(0x11, 0x22, 0x33).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace

void PressMouseButton(HWND hwnd, MouseButton button, int x, int y) {
    Button(hwnd, button, true, x, y);
}

void ReleaseMouseButton(HWND hwnd, MouseButton button, int x, int y) {
    Button(hwnd, button, false, x, y);
}

void MoveMouse(HWND hwnd, int x, int y) {
    input::Event event = Event(Kind::Move, hwnd);
    event.x = x;
    event.y = y;
    Inject(event);
}

void TurnMouseWheel(HWND hwnd, int delta, int x, int y) {
    input::Event event = Event(Kind::Wheel, hwnd);
    event.delta = delta;
    event.x = x;
    event.y = y;
    Inject(event);
}

void PressKey(HWND hwnd, UINT vk, char16_t text) {
    KeyEvent(hwnd, vk, true, text);
}

void ReleaseKey(HWND hwnd, UINT vk) {
    KeyEvent(hwnd, vk, false, 0);
}

void TypeKey(HWND hwnd, UINT vk, char16_t text) {
    // Press and release are queued in this order, so the key-up follows the key-down.
    PressKey(hwnd, vk, text);
    ReleaseKey(hwnd, vk);
}

void PressCloseButton(HWND hwnd) {
    Inject(Event(Kind::Close, hwnd));
}

void PressAltF4(HWND hwnd) {
    // F4 goes down and up while VK_MENU is held, and Alt is released last.
    PressKey(hwnd, VK_MENU);
    PressKey(hwnd, VK_F4);
    ReleaseKey(hwnd, VK_F4);
    ReleaseKey(hwnd, VK_MENU);
}

void ExposeWindow(HWND hwnd, const RECT& client) {
    input::Event event = Event(Kind::Repaint, hwnd);
    event.rect = client;
    Inject(event);
}

void PlaceWindowByUser(HWND hwnd, const RECT& outer) {
    input::Event event = Event(Kind::Placement, hwnd);
    event.rect = outer;
    Inject(event);
}

void MoveScreenFocus(HWND hwnd, bool gained) {
    Inject(Event(gained ? Kind::FocusGained : Kind::FocusLost, hwnd));
}

bool GetScreenWindow(HWND hwnd, ScreenWindow* out) {
    headless::NativeWindow native;
    // The snapshot is a copy of the driver's view of the window; false when there is no out or the
    // driver knows no such window.
    if (out == nullptr || !headless::Driver().Snapshot(hwnd, native)) return false;
    *out = ScreenWindow{native.visible, native.title, native.outer, native.client, native.presents};
    return true;
}

COLORREF PresentedPixel(HWND hwnd, int x, int y) {
    headless::NativeWindow native;
    // Reads the frame last presented, not the surface; it is row-major with width pixels per row,
    // so (3, 2) in a 100-wide frame is index 203.
    if (!headless::Driver().Snapshot(hwnd, native) || x < 0 || y < 0 || x >= native.width ||
        y >= native.height) {
        return CLR_INVALID;
    }
    return ColorOf(native.frame[static_cast<size_t>(y) * native.width + x]);
}

COLORREF SurfacePixel(HWND hwnd, int x, int y) {
    auto window = user::OwnWindow(hwnd);
    if (window == nullptr || window->dc == nullptr) return CLR_INVALID;
    SurfaceView surface = GetWindowDCSurface(window->dc);
    SIZE client = user::ClientSize(*window);
    // The surface can be larger than the client area after a resize, and is one pixel for an empty
    // one, so both bounds are checked.
    if (surface.bits == nullptr || x < 0 || y < 0 || x >= surface.width || y >= surface.height ||
        x >= client.cx || y >= client.cy) {
        return CLR_INVALID;
    }
    uint32_t pixel;
    // Rows are stride bytes apart and pixels 4 bytes wide: y 2, stride 400, x 3 reads at byte 812;
    // memcpy avoids an unaligned read.
    std::memcpy(&pixel, surface.bits + static_cast<ptrdiff_t>(y) * surface.stride + x * 4, 4);
    return ColorOf(pixel);
}

std::vector<MessageBoxRecord> MessageBoxes() {
    std::vector<MessageBoxRecord> result;
    for (const auto& box : headless::Driver().MessageBoxes()) {
        result.push_back(MessageBoxRecord{box.owner, box.text, box.caption, box.type});
    }
    return result;
}

void AnswerNextMessageBox(int answer) {
    headless::Driver().QueueAnswer(answer);
}

bool DumpFrame(HWND hwnd, const char* path) {
    return headless::DumpFrame(hwnd, path);
}

int TimerPeriodRequests() {
    return winapi::kernel::TimerPeriodsHeld();
}

void ResetUser() {
    // Procedures are swapped for DefWindowProcW first, so destroying the windows runs no handler
    // the test installed.
    for (const user::WindowPtr& window : user::ThreadWindows(GetCurrentThreadId())) {
        window->proc = DefWindowProcW;
    }
    for (HWND top : user::TopLevelWindows(GetCurrentThreadId())) DestroyWindow(top);
    user::ThreadState& thread = user::CurrentThread();
    // The queue is cleared only after the windows are destroyed, so nothing posted during
    // destruction carries over into the next test.
    user::ResetQueue(thread);
    thread.focus = nullptr;
    user::ResetInput();
    user::ForgetClasses();
    headless::Driver().Reset();
}

}  // namespace winapi::testing
