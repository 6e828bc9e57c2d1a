// The display-driver interface: the only way USER reaches a display system.
// Windows are named by their HWND; rectangles are in the parent's client coordinates
// (screen coordinates for a top-level window). USER never calls a driver while it holds
// its own lock, so a driver may call back into USER from any hook.
#pragma once

#include <windows.h>

#include <string>

#include "gdi/window_dc.h"

namespace winapi {

class DisplayDriver {
  public:
    virtual ~DisplayDriver() = default;

    // Makes a hidden native window; parent is null for a top-level window.
    virtual void CreateNativeWindow(HWND hwnd, HWND parent, const RECT& outer,
                                    const RECT& client) = 0;
    virtual void DestroyNativeWindow(HWND hwnd) = 0;
    virtual void SetTitle(HWND hwnd, const std::string& utf8) = 0;
    virtual void SetVisible(HWND hwnd, bool visible) = 0;
    virtual void SetPlacement(HWND hwnd, const RECT& outer, const RECT& client) = 0;
    // Copies rect (client coordinates, within the surface) of the window's surface to
    // the screen.
    virtual void Present(HWND hwnd, const SurfaceView& surface, const RECT& rect) = 0;
    // Turns the native events waiting for the calling thread's windows into input::Deliver
    // calls; never blocks. True when it delivered any.
    virtual bool PollEvents() = 0;
    // Blocks until a native event for the calling thread may be waiting or the descriptor
    // `wake` is readable (USER's signal that the thread may have new messages).
    virtual void WaitEvents(int wake) = 0;
    // Shows a modal message box (text in the process's narrow code page); returns the
    // ID of the button chosen.
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
};

// The process-wide driver, chosen on first use.
DisplayDriver& CurrentDriver();

// What USER offers a driver for turning native events into messages.
namespace input {

enum class Button { Left, Right, Middle };

// One thing a person did, or the display did to a window, in the native window hwnd; it
// is delivered on the thread that owns that window. Positions are in hwnd's client
// coordinates.
struct Event {
    enum class Kind {
        Button,       // button, down, x, y
        Wheel,        // delta: signed, WHEEL_DELTA per notch, positive away from the user
        Move,         // x, y
        Key,          // vk, down; text: the UTF-16 unit the key types, 0 for USER's layout
        Close,        // the frame's close button
        Repaint,      // rect: part of the client area must be drawn again
        Placement,    // rect: the user moved or resized the window (outer, as SetWindowPos)
        FocusGained,  // the display's keyboard focus came to the top-level window hwnd
        FocusLost,    // ... or left it
    };
    Kind kind;
    HWND hwnd = nullptr;
    Button button = Button::Left;
    bool down = false;
    int x = 0;
    int y = 0;
    int delta = 0;
    UINT vk = 0;
    char16_t text = 0;
    RECT rect = {};
};

// The thread that owns the window, 0 for no live window.
DWORD WindowThread(HWND hwnd);
// Turns the event into queued messages; call on the thread that owns its window.
void Deliver(const Event& event);
// The driver holds native events for a window of another thread: that thread stops
// waiting and looks.
void WakeThread(DWORD thread);
// Blocks the calling thread until a message may have come for it: posted from another
// thread, or native events through the driver's WaitEvents. May return with nothing new;
// for a driver's own modal loops, as for GetMessageW.
void WaitForMessages();

}  // namespace input

}  // namespace winapi
