// The X11 display driver: every Win32 window's client area is a native X window, its
// pixels reach the server through (shared-memory) images, and X events become the input
// events of driver.h. The only code of the project that calls Xlib.
#pragma once

#include "drivers/driver.h"
#include "drivers/x11/open.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::x11 {

struct BoxLayout;

// The Win32 class the window was registered with, as UTF-8; empty when it has none. Takes
// USER's lock: call without the driver's.
std::string ClassNameOf(HWND hwnd);

// One Win32 window on the server.
struct NativeWindow {
    ::Window xid = 0;
    HWND parent = nullptr;
    RECT outer = {};          // as USER knows it: screen coordinates for a top-level window,
    RECT client = {};         // the parent's client coordinates for a child
    bool reparented = false;  // a window manager put a frame around it
    unsigned long configureSerial = 0;  // request number of our last move or resize
    // What the server was last sent, at the surface's size.
    XImage* image = nullptr;
    XShmSegmentInfo shm = {};
    bool shared = false;           // image lives in a shared-memory segment
    std::vector<uint32_t> shadow;  // last pixels sent, when the image has another format
    RECT stale = {};               // what the server has lost: sent whatever the diff says
};

class X11Driver : public DisplayDriver {
  public:
    // Connects to the named display (null: $DISPLAY); null when it cannot be opened.
    static X11Driver* Open(const char* name);

    void CreateNativeWindow(HWND hwnd, HWND parent, const RECT& outer, const RECT& client) override;
    void DestroyNativeWindow(HWND hwnd) override;
    void SetTitle(HWND hwnd, const std::string& utf8) override;
    void SetVisible(HWND hwnd, bool visible) override;
    void SetPlacement(HWND hwnd, const RECT& outer, const RECT& client) override;
    void Present(HWND hwnd, const SurfaceView& surface, const RECT& rect) override;
    bool PollEvents() override;
    void WaitEvents(int wake) override;
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;

  private:
    // Holds mutex_. Any Xlib call may read events off the connection into Xlib's own
    // queue, where a thread waiting on the connection would not see them: on release they
    // move to pending_, which wakes the threads they are for.
    class Locked {
      public:
        explicit Locked(X11Driver& driver);
        ~Locked();
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        X11Driver& driver_;
    };

    explicit X11Driver(Display* display);

    // All of these run with mutex_ held.
    void ReadEventsLocked();
    // The thread that takes the events of a native window (a message box's too); 0 for
    // none.
    DWORD OwnerLocked(::Window xid);
    void TranslateLocked(const XEvent& event, HWND hwnd, std::vector<input::Event>& out);
    void ConfigureLocked(const XConfigureEvent& event, HWND hwnd, std::vector<input::Event>& out);
    void SetTitleLocked(::Window xid, const std::string& utf8);
    void SetIdentityLocked(::Window xid, const std::string& className);
    void SetNormalHintsLocked(::Window xid, int x, int y, int width, int height, bool fixed);
    bool MakeImageLocked(NativeWindow& window, int width, int height);
    void FreeImageLocked(NativeWindow& window);
    void SendLocked(NativeWindow& window, const RECT& box);
    bool IsBlockedLocked(HWND hwnd);
    HWND RootLocked(HWND hwnd);
    unsigned long PixelLocked(uint8_t red, uint8_t green, uint8_t blue);
    // Runs fn and reports whether the server answered it with an error.
    bool FailsLocked(const std::function<void()>& fn);

    // The message-box font, opened with the first box; null when fontconfig has none.
    XftFont* BoxFontLocked();
    int TextWidthLocked(std::string_view utf8);
    BoxLayout LayOutBoxLocked(const char* text);
    ::Window MakeBoxLocked(HWND owner, const char* caption, const BoxLayout& layout,
                           const std::string& ownerClass);
    void FillRoundedLocked(Drawable target, GC gc, const RECT& r, uint32_t fill, uint32_t border);
    void DrawBoxLocked(::Window xid, GC gc, const BoxLayout& layout, bool pressed);

    // The events the message box's loop handles: those of its own window.
    std::vector<XEvent> TakeEventsFor(::Window xid);

    std::mutex mutex_;
    Display* display_;
    int screen_;
    ::Window root_;
    Visual* visual_;
    int depth_;
    GC gc_;
    XftFont* boxFont_ = nullptr;
    bool boxFontTried_ = false;
    bool shmUsable_;
    Atom wmProtocols_;
    Atom wmDeleteWindow_;
    Atom netWmName_;
    Atom utf8String_;
    Atom netWmPid_;
    Atom netWmWindowType_;
    Atom netWmWindowTypeNormal_;
    Atom netWmWindowTypeDialog_;
    Atom netWmState_;
    Atom netWmStateModal_;
    Atom motifWmHints_;
    std::map<HWND, NativeWindow> windows_;
    std::map<::Window, HWND> byXid_;
    std::map<::Window, DWORD> boxes_;  // message-box windows and the threads they run on
    std::map<HWND, int> blocked_;      // top-level windows under a modal box, and how many
    std::deque<XEvent> pending_;       // read from the server, not yet taken
};

}  // namespace winapi::x11
