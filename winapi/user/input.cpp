// Input: what the display driver reports becomes queued messages, with the keyboard and
// mouse state that USER keeps for the process.
#include <algorithm>
#include <iterator>

#include "drivers/driver.h"
#include "user/internal.h"

namespace winapi::user {

namespace {

// lParam bits of key messages.
constexpr LPARAM kRepeatOne = 1;
constexpr LPARAM kAltContext = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleasing = LPARAM{1} << 31;

// The keyboard and mouse as the driver reports them, ahead of the queues.
struct InputState {
    std::mutex mutex;
    bool keyDown[256] = {};
    WPARAM buttons = 0;  // MK_ flags of the mouse buttons held
    POINT cursor = {};   // screen coordinates
};

InputState& State() {
    static InputState state;
    return state;
}

// The built-in layout (US keys for letters, digits, space and the control keys) for keys
// whose press the driver gave no text.
char16_t LayoutChar(UINT vk, bool shift, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return static_cast<char16_t>(vk - 'A' + 1);
        return static_cast<char16_t>(shift ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9' && !control) {
        return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<char16_t>(vk);
    }
    switch (vk) {
        case VK_SPACE:
            return u' ';
        case VK_RETURN:
            return u'\r';
        case VK_BACK:
            return 0x08;
        case VK_TAB:
            return u'\t';
        case VK_ESCAPE:
            return 0x1B;
        default:
            return 0;
    }
}

// MK_ flags for the buttons held and the Shift and Ctrl keys; call with the input lock.
WPARAM MouseKeysLocked(const InputState& state) {
    WPARAM keys = state.buttons;
    if (state.keyDown[VK_SHIFT]) keys |= MK_SHIFT;
    if (state.keyDown[VK_CONTROL]) keys |= MK_CONTROL;
    return keys;
}

// The deepest shown child under a client point of hwnd; the point becomes that child's
// client coordinates.
HWND WindowAt(HWND hwnd, POINT& point) {
    for (bool descended = true; descended;) {
        descended = false;
        for (HWND child : ChildrenOf(hwnd)) {
            auto window = LookupWindow(child);
            if (window == nullptr || (window->style & WS_VISIBLE) == 0) continue;
            const RECT& r = window->rect;
            if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) {
                continue;
            }
            RECT client = ClientRectInParent(*window);
            point.x -= client.left;
            point.y -= client.top;
            hwnd = child;
            descended = true;
            break;
        }
    }
    return hwnd;
}

// Queues a mouse message for the window under the point, recording the cursor position.
// wParam carries the MK_ flags after the change, plus extra in its high word; lParam the
// point in the target's client coordinates, or in screen coordinates when screenPoint.
void PostMouse(HWND hwnd, UINT message, WPARAM changed, bool down, int x, int y, WPARAM extra = 0,
               bool screenPoint = false) {
    auto window = LookupWindow(hwnd);
    if (window == nullptr) return;
    POINT origin = ClientScreenOrigin(*window);
    POINT screen = {origin.x + x, origin.y + y};
    WPARAM keys;
    {
        auto& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (down) {
            state.buttons |= changed;
        } else {
            state.buttons &= ~changed;
        }
        keys = MouseKeysLocked(state);
        state.cursor = screen;
    }
    POINT point = {x, y};
    HWND target = WindowAt(hwnd, point);
    if (screenPoint) point = screen;
    PostInput(target, message, keys | (extra << 16), PackPair(point.x, point.y));
}

}  // namespace

// The last mouse position the driver reported, in screen coordinates.
POINT CursorPos() {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.cursor;
}

// The character a key types for the calling thread, as of the key messages it has taken:
// the driver's text for the key's last press, otherwise the built-in layout with the Shift
// and Ctrl keys as they were.
char16_t CharForKey(UINT vk) {
    if (vk > 0xFF) return 0;
    const ThreadState& thread = CurrentThread();
    if (thread.keyText[vk] != 0) return thread.keyText[vk];
    return LayoutChar(vk, thread.keyDown[VK_SHIFT], thread.keyDown[VK_CONTROL]);
}

// Forgets every key and button held and the cursor position.
void ResetInput() {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::fill(std::begin(state.keyDown), std::end(state.keyDown), false);
    state.buttons = 0;
    state.cursor = POINT{};
}

}  // namespace winapi::user

namespace winapi::input {

using namespace winapi::user;

namespace {

// WM_{L,R,M}BUTTON{DOWN,UP} for the window under the point, wParam the MK_ flags after the
// change.
void MouseButton(HWND hwnd, Button button, bool down, int x, int y) {
    UINT message = 0;
    WPARAM flag = 0;
    switch (button) {
        case Button::Left:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            flag = MK_LBUTTON;
            break;
        case Button::Right:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            flag = MK_RBUTTON;
            break;
        case Button::Middle:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            flag = MK_MBUTTON;
            break;
    }
    PostMouse(hwnd, message, flag, down, x, y);
}

// A key goes to the focus window; with no focus window, to the top-level window as a
// system key. It is a system key too while Alt (without Ctrl) is held, for Alt itself
// and for F10. lParam: repeat count 1, the Alt context bit, the previous-state bit and,
// on release, the transition bit.
void Key(HWND hwnd, UINT vk, bool down, char16_t text) {
    if (vk == 0 || vk > 0xFF || LookupWindow(hwnd) == nullptr) return;
    bool wasDown;
    bool alt;
    bool control;
    {
        auto& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        wasDown = state.keyDown[vk];
        state.keyDown[vk] = down;
        alt = state.keyDown[VK_MENU];
        control = state.keyDown[VK_CONTROL];
    }
    bool system = (alt && !control) || vk == VK_MENU || vk == VK_F10;
    HWND target = CurrentThread().focus;
    if (target == nullptr) {
        target = RootOf(hwnd);
        system = true;
    }
    LPARAM lParam = kRepeatOne;
    if (alt) lParam |= kAltContext;
    if (wasDown || !down) lParam |= kWasDown;
    if (!down) lParam |= kReleasing;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    PostInput(target, message, vk, lParam, down ? text : 0);
}

// The display's keyboard focus moved to or from a top-level window: the thread's focus
// follows, back to where it was inside the window when it returns.
void ScreenFocus(HWND hwnd, bool gained) {
    auto window = LookupWindow(hwnd);
    if (window == nullptr) return;
    HWND focus = GetFocus();
    bool inside = focus != nullptr && RootOf(focus) == hwnd;
    if (gained && !inside) {
        HWND saved = window->savedFocus;
        SetFocus(saved != nullptr && RootOf(saved) == hwnd ? saved : hwnd);
    } else if (!gained && inside) {
        window->savedFocus = focus;
        SetFocus(nullptr);
    }
}

}  // namespace

DWORD WindowThread(HWND hwnd) {
    auto window = LookupWindow(hwnd);
    return window == nullptr ? 0 : window->thread;
}

void Deliver(const Event& event) {
    HWND hwnd = event.hwnd;
    switch (event.kind) {
        case Event::Kind::Button:
            MouseButton(hwnd, event.button, event.down, event.x, event.y);
            return;
        case Event::Kind::Wheel:
            // As newer systems send it: the distance in the high word of wParam, the point
            // in screen coordinates.
            PostMouse(hwnd, WM_MOUSEWHEEL, 0, true, event.x, event.y,
                      static_cast<WORD>(event.delta), true);
            return;
        case Event::Kind::Move:
            PostMouse(hwnd, WM_MOUSEMOVE, 0, true, event.x, event.y);
            return;
        case Event::Kind::Key:
            Key(hwnd, event.vk, event.down, event.text);
            return;
        case Event::Kind::Close:
            // WM_SYSCOMMAND SC_CLOSE for the top-level window, in line with input.
            if (HWND root = RootOf(hwnd)) PostInput(root, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        case Event::Kind::Repaint:
            if (auto window = OwnWindow(hwnd)) InvalidateClient(*window, &event.rect, true);
            return;
        case Event::Kind::Placement:
            // Applied as SetWindowPos does, without echoing it to the driver.
            if (auto window = OwnWindow(hwnd)) {
                const RECT& outer = event.rect;
                PlaceWindow(window, nullptr, outer.left, outer.top, outer.right - outer.left,
                            outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE, true);
            }
            return;
        case Event::Kind::FocusGained:
        case Event::Kind::FocusLost:
            ScreenFocus(hwnd, event.kind == Event::Kind::FocusGained);
            return;
    }
}

}  // namespace winapi::input
