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
    // Turns the native events waiting for the calling thread's windows into the USER
    // calls below; never blocks. True when it delivered any.
    virtual bool PollEvents() = 0;
    // Blocks until a native event may be waiting or the timeout passes.
    virtual void WaitEvents(DWORD timeoutMs) = 0;
    // Shows a modal message box (text in the process's narrow code page); returns the
    // ID of the button chosen.
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
};

// The process-wide driver, chosen on first use.
DisplayDriver& CurrentDriver();

// What USER offers a driver for turning native events into messages. Each takes the
// native window the event happened in, on the thread that owns it; positions are in
// that window's client coordinates.
namespace input {

enum class Button { Left, Right, Middle };

// The thread that owns the window, 0 for no live window.
DWORD WindowThread(HWND hwnd);
void MouseButton(HWND hwnd, Button button, bool down, int x, int y);
void MouseMove(HWND hwnd, int x, int y);
// delta: signed, in units of WHEEL_DELTA per notch, positive away from the user.
void MouseWheel(HWND hwnd, int delta, int x, int y);
// text: the UTF-16 unit the key types with the current modifiers, 0 to let USER's
// built-in layout decide.
void Key(HWND hwnd, UINT vk, bool down, char16_t text);
// The close button of the frame.
void CloseRequest(HWND hwnd);
// Part of the window must be drawn again.
void Expose(HWND hwnd, const RECT& client);
// The user moved or resized the native window (outer rectangle, as in SetWindowPos).
void UserPlacement(HWND hwnd, const RECT& outer);

}  // namespace input

}  // namespace winapi
