// The X11 display driver: windows, events and presenting.
#include "drivers/x11/x11_driver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/x11/translate.h"
#include "user/internal.h"

namespace winapi::x11 {

namespace {

using Kind = input::Event::Kind;

// Errors the server reports while FailsLocked runs are kept, not printed. Every Xlib call
// runs under the driver's lock, so the handler never races with these.
bool trapping = false;
int trappedError = 0;

int OnXError(Display* display, XErrorEvent* error) {
    if (trapping) {
        trappedError = error->error_code;
        return 0;
    }
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X11 driver: %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    return 0;
}

constexpr long kTopLevelEvents = ExposureMask | StructureNotifyMask | KeyPressMask |
                                 KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                 PointerMotionMask | FocusChangeMask;
// Keys reach the top-level window: USER routes them to the focus window itself.
constexpr long kChildEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

int Width(const RECT& r) {
    return std::max<int>(r.right - r.left, 1);
}

int Height(const RECT& r) {
    return std::max<int>(r.bottom - r.top, 1);
}

}  // namespace

std::string ClassNameOf(HWND hwnd) {
    user::WindowPtr window = user::LookupWindow(hwnd);
    if (window == nullptr || window->windowClass == nullptr) return {};
    const std::u16string& name = window->windowClass->name;
    if (name.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// True when the image holds pixels exactly as a surface does: blue, green, red, unused.
bool SurfaceLayout(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

}  // namespace

X11Driver::Locked::Locked(X11Driver& driver) : driver_(driver) {
    driver_.mutex_.lock();
}

X11Driver::Locked::~Locked() {
    if (XEventsQueued(driver_.display_, QueuedAlready) > 0) driver_.ReadEventsLocked();
    driver_.mutex_.unlock();
}

X11Driver* X11Driver::Open(const char* name) {
    // USER lets every thread own windows, and each pumps through this one connection.
    XInitThreads();
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return nullptr;
    return new X11Driver(display);
}

// Takes the screen's default visual for every window and image; reports the server's
// errors instead of ending the process (Xlib's default).
X11Driver::X11Driver(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      visual_(DefaultVisual(display, screen_)),
      depth_(DefaultDepth(display, screen_)) {
    XSetErrorHandler(OnXError);
    XGCValues values = {};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, root_, GCGraphicsExposures, &values);
    shmUsable_ = XShmQueryExtension(display_) == True;
    // Held keys repeat as presses alone, as on Win32, not as release-press pairs.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_MODAL",
                           "_MOTIF_WM_HINTS"};
    Atom atoms[std::size(names)];
    XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
                 atoms);
    wmProtocols_ = atoms[0];
    wmDeleteWindow_ = atoms[1];
    netWmName_ = atoms[2];
    utf8String_ = atoms[3];
    netWmPid_ = atoms[4];
    netWmWindowType_ = atoms[5];
    netWmWindowTypeNormal_ = atoms[6];
    netWmWindowTypeDialog_ = atoms[7];
    netWmState_ = atoms[8];
    netWmStateModal_ = atoms[9];
    motifWmHints_ = atoms[10];
}

bool X11Driver::FailsLocked(const std::function<void()>& fn) {
    trapping = true;
    trappedError = 0;
    fn();
    XSync(display_, False);
    trapping = false;
    return trappedError != 0;
}

// A top-level window is created where its frame should go (window managers place the frame
// there from the position hint); a child sits at its client rectangle in the parent's.
void X11Driver::CreateNativeWindow(HWND hwnd, HWND parent, const RECT& outer, const RECT& client) {
    bool topLevel = parent == nullptr;
    // Asked before taking the driver's lock: USER takes its own.
    std::string className = topLevel ? ClassNameOf(hwnd) : std::string();
    Locked lock(*this);
    ::Window parentXid = root_;
    if (auto it = windows_.find(parent); parent != nullptr && it != windows_.end()) {
        parentXid = it->second.xid;
    }
    XSetWindowAttributes attributes = {};
    // No background: the server never clears what USER is about to paint.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = topLevel ? kTopLevelEvents : kChildEvents;
    ::Window xid =
        XCreateWindow(display_, parentXid, topLevel ? outer.left : client.left,
                      topLevel ? outer.top : client.top, static_cast<unsigned>(Width(client)),
                      static_cast<unsigned>(Height(client)), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    if (topLevel) {
        XSetWMProtocols(display_, xid, &wmDeleteWindow_, 1);
        XWMHints hints = {};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(display_, xid, &hints);
        SetIdentityLocked(xid, className);
        XChangeProperty(display_, xid, netWmWindowType_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&netWmWindowTypeNormal_), 1);
        SetNormalHintsLocked(xid, outer.left, outer.top, Width(client), Height(client), false);
    }
    NativeWindow& window = windows_[hwnd];
    window = NativeWindow{};
    window.xid = xid;
    window.parent = parent;
    window.outer = outer;
    window.client = client;
    byXid_[xid] = hwnd;
    XFlush(display_);
}

// Frees the window's image and forgets its waiting events.
void X11Driver::DestroyNativeWindow(HWND hwnd) {
    Locked lock(*this);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    ::Window xid = it->second.xid;
    FreeImageLocked(it->second);
    XDestroyWindow(display_, xid);
    XFlush(display_);
    std::erase_if(pending_, [xid](const XEvent& event) { return event.xany.window == xid; });
    byXid_.erase(xid);
    blocked_.erase(hwnd);
    windows_.erase(it);
}

// What desktops group, name and kill a window by: WM_CLASS (the program's short name,
// then the Win32 class, or the program's name again without one), the machine and the
// process. _NET_WM_PID means something only with WM_CLIENT_MACHINE beside it.
void X11Driver::SetIdentityLocked(::Window xid, const std::string& className) {
    std::string instance = program_invocation_short_name;
    std::string windowClass = className.empty() ? instance : className;
    XClassHint hint = {instance.data(), windowClass.data()};
    XSetClassHint(display_, xid, &hint);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XChangeProperty(display_, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host),
                        static_cast<int>(std::strlen(host)));
    }
    long pid = getpid();
    XChangeProperty(display_, xid, netWmPid_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
}

// Sent at once, so window managers show it before the next pump.
void X11Driver::SetTitle(HWND hwnd, const std::string& utf8) {
    Locked lock(*this);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    SetTitleLocked(it->second.xid, utf8);
    XFlush(display_);
}

// _NET_WM_NAME carries the UTF-8 text; WM_NAME the same for window managers that read only
// that: as STRING (Latin-1, the ICCCM's own) when every character fits, else as
// UTF8_STRING. Xlib's own conversions follow the C library's locale, which drops them.
void X11Driver::SetTitleLocked(::Window xid, const std::string& utf8) {
    auto bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    auto length = static_cast<int>(utf8.size());
    XChangeProperty(display_, xid, netWmName_, utf8String_, 8, PropModeReplace, bytes, length);
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            XChangeProperty(display_, xid, XA_WM_NAME, utf8String_, 8, PropModeReplace, bytes,
                            length);
            return;
        }
    }
    XChangeProperty(display_, xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
}

// The position and size come from the program, so window managers keep them.
void X11Driver::SetNormalHintsLocked(::Window xid, int x, int y, int width, int height,
                                     bool fixed) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = x;
    hints->y = y;
    hints->width = width;
    hints->height = height;
    if (fixed) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(display_, xid, hints);
    XFree(hints);
}

// Hiding a top-level window withdraws it, so the window manager forgets its frame.
void X11Driver::SetVisible(HWND hwnd, bool visible) {
    Locked lock(*this);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    const NativeWindow& window = it->second;
    if (visible) {
        XMapWindow(display_, window.xid);
    } else if (window.parent == nullptr) {
        XWithdrawWindow(display_, window.xid, screen_);
    } else {
        XUnmapWindow(display_, window.xid);
    }
    XFlush(display_);
}

// Moves and sizes the native window as USER placed it; its notice of the change is
// recognised as an echo by the request number (ConfigureLocked).
void X11Driver::SetPlacement(HWND hwnd, const RECT& outer, const RECT& client) {
    Locked lock(*this);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    NativeWindow& window = it->second;
    window.outer = outer;
    window.client = client;
    auto width = static_cast<unsigned>(Width(client));
    auto height = static_cast<unsigned>(Height(client));
    if (window.parent == nullptr) {
        SetNormalHintsLocked(window.xid, outer.left, outer.top, Width(client), Height(client),
                             false);
        window.configureSerial = NextRequest(display_);
        XMoveResizeWindow(display_, window.xid, outer.left, outer.top, width, height);
    } else {
        XMoveResizeWindow(display_, window.xid, client.left, client.top, width, height);
    }
    XFlush(display_);
}

// A shared-memory image when the server offers it and can attach the segment (a remote
// server cannot), else a plain one. The server has nothing of the window yet: all stale.
bool X11Driver::MakeImageLocked(NativeWindow& window, int width, int height) {
    FreeImageLocked(window);
    auto w = static_cast<unsigned>(width);
    auto h = static_cast<unsigned>(height);
    if (shmUsable_) {
        XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                        nullptr, &window.shm, w, h);
        if (image != nullptr) {
            size_t bytes = static_cast<size_t>(image->bytes_per_line) * h;
            window.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address = window.shm.shmid >= 0 ? shmat(window.shm.shmid, nullptr, 0)
                                                  : reinterpret_cast<void*>(-1);
            if (address != reinterpret_cast<void*>(-1)) {
                window.shm.shmaddr = image->data = static_cast<char*>(address);
                window.shm.readOnly = False;
                bool failed = FailsLocked([&] { XShmAttach(display_, &window.shm); });
                // Marked for removal now: the segment goes when both sides let go of it.
                shmctl(window.shm.shmid, IPC_RMID, nullptr);
                if (!failed) {
                    window.image = image;
                    window.shared = true;
                } else {
                    shmdt(address);
                    shmUsable_ = false;
                }
            } else if (window.shm.shmid >= 0) {
                shmctl(window.shm.shmid, IPC_RMID, nullptr);
            }
            if (window.image == nullptr) {
                image->data = nullptr;
                XDestroyImage(image);
            }
        }
    }
    if (window.image == nullptr) {
        window.image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                    nullptr, w, h, 32, 0);
        if (window.image == nullptr) return false;
        window.image->data = static_cast<char*>(
            std::calloc(static_cast<size_t>(window.image->bytes_per_line) * h, 1));
        if (window.image->data == nullptr) {
            XDestroyImage(window.image);
            window.image = nullptr;
            return false;
        }
    }
    if (!SurfaceLayout(*window.image)) {
        window.shadow.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    window.stale = RECT{0, 0, width, height};
    return true;
}

// Detaches a shared segment before the image goes; the server lets go of it first.
void X11Driver::FreeImageLocked(NativeWindow& window) {
    if (window.image == nullptr) return;
    if (window.shared) {
        XShmDetach(display_, &window.shm);
        XSync(display_, False);
        shmdt(window.shm.shmaddr);
        window.image->data = nullptr;
    }
    XDestroyImage(window.image);
    window.image = nullptr;
    window.shared = false;
    window.shadow.clear();
}

// Sends a rectangle of the image; waits for a shared one to be taken, so that the next
// frame cannot overwrite pixels the server has not read.
void X11Driver::SendLocked(NativeWindow& window, const RECT& box) {
    auto width = static_cast<unsigned>(box.right - box.left);
    auto height = static_cast<unsigned>(box.bottom - box.top);
    if (window.shared) {
        XShmPutImage(display_, window.xid, gc_, window.image, box.left, box.top, box.left, box.top,
                     width, height, False);
        XSync(display_, False);
    } else {
        XPutImage(display_, window.xid, gc_, window.image, box.left, box.top, box.left, box.top,
                  width, height);
        XFlush(display_);
    }
}

// Besides what drawing changed, USER presents whole painted regions after WM_PAINT,
// EndPaint and ReleaseDC, often unchanged: only rows that differ from what the server was
// last sent, and what it lost, go out.
void X11Driver::Present(HWND hwnd, const SurfaceView& surface, const RECT& rect) {
    Locked lock(*this);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || surface.bits == nullptr) return;
    NativeWindow& window = it->second;
    if (window.image == nullptr || window.image->width != surface.width ||
        window.image->height != surface.height) {
        if (!MakeImageLocked(window, surface.width, surface.height)) return;
    }
    RECT area = {0, 0, surface.width, surface.height};
    if (!IntersectRect(&area, &area, &rect)) return;
    XImage& image = *window.image;
    bool direct = window.shadow.empty();
    size_t bytes = static_cast<size_t>(area.right - area.left) * 4;
    int first = area.bottom;
    int last = area.top - 1;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* source = surface.bits + static_cast<ptrdiff_t>(y) * surface.stride +
                                static_cast<ptrdiff_t>(area.left) * 4;
        auto* sent = direct ? reinterpret_cast<uint8_t*>(image.data) +
                                  static_cast<ptrdiff_t>(y) * image.bytes_per_line +
                                  static_cast<ptrdiff_t>(area.left) * 4
                            : reinterpret_cast<uint8_t*>(window.shadow.data() +
                                                         static_cast<ptrdiff_t>(y) * image.width +
                                                         area.left);
        if (std::memcmp(source, sent, bytes) == 0) continue;
        std::memcpy(sent, source, bytes);
        if (!direct) {
            for (int x = area.left; x < area.right; ++x) {
                const uint8_t* pixel = source + static_cast<ptrdiff_t>(x - area.left) * 4;
                XPutPixel(&image, x, y, PixelLocked(pixel[2], pixel[1], pixel[0]));
            }
        }
        first = std::min(first, y);
        last = y;
    }
    RECT box = first <= last ? RECT{area.left, first, area.right, last + 1} : RECT{};
    RECT lost;
    if (IntersectRect(&lost, &window.stale, &area)) {
        UnionRect(&box, &box, &lost);
        if (SameRect(lost, window.stale)) SetRectEmpty(&window.stale);
    }
    if (!IsRectEmpty(&box)) SendLocked(window, box);
}

// The pixel value of a colour in the screen's visual; black or white for visuals
// without direct colour.
unsigned long X11Driver::PixelLocked(uint8_t red, uint8_t green, uint8_t blue) {
    if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) {
        return red + green + blue >= 384 ? WhitePixel(display_, screen_)
                                         : BlackPixel(display_, screen_);
    }
    auto place = [](uint8_t value, unsigned long mask) {
        int shift = std::countr_zero(mask);
        int bits = std::popcount(mask);
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
        return (scaled << shift) & mask;
    };
    return place(red, visual_->red_mask) | place(green, visual_->green_mask) |
           place(blue, visual_->blue_mask);
}

// Moves every event the server has sent into pending_ and wakes the other threads they
// are for; keyboard-mapping changes are applied here, as Xlib requires.
void X11Driver::ReadEventsLocked() {
    DWORD self = GetCurrentThreadId();
    std::vector<DWORD> woken;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        pending_.push_back(event);
        DWORD owner = OwnerLocked(event.xany.window);
        if (owner != 0 && owner != self && std::ranges::find(woken, owner) == woken.end()) {
            woken.push_back(owner);
            input::WakeThread(owner);
        }
    }
}

DWORD X11Driver::OwnerLocked(::Window xid) {
    if (auto box = boxes_.find(xid); box != boxes_.end()) return box->second;
    auto found = byXid_.find(xid);
    return found == byXid_.end() ? 0 : input::WindowThread(found->second);
}

// The top-level window of a native window's tree; null for an unknown window.
HWND X11Driver::RootLocked(HWND hwnd) {
    for (auto it = windows_.find(hwnd); it != windows_.end(); it = windows_.find(hwnd)) {
        if (it->second.parent == nullptr) return hwnd;
        hwnd = it->second.parent;
    }
    return nullptr;
}

// Input to a window under a modal box goes nowhere, as for a disabled window.
bool X11Driver::IsBlockedLocked(HWND hwnd) {
    auto it = blocked_.find(RootLocked(hwnd));
    return it != blocked_.end() && it->second > 0;
}

// Appends what one event of the window means for USER, if anything; keeps the driver's
// own records (what the server lost, the frame, the geometry) up to date.
void X11Driver::TranslateLocked(const XEvent& event, HWND hwnd, std::vector<input::Event>& out) {
    NativeWindow& window = windows_[hwnd];
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease: {
            if (IsBlockedLocked(hwnd)) return;
            const XButtonEvent& e = event.xbutton;
            PointerButton pointer = TranslateButton(e.button);
            bool down = event.type == ButtonPress;
            if (pointer.button) {
                input::Event reported{Kind::Button, hwnd, *pointer.button, down, e.x, e.y};
                out.push_back(reported);
            } else if (pointer.wheelDelta != 0 && down) {
                input::Event reported{Kind::Wheel, hwnd};
                reported.x = e.x;
                reported.y = e.y;
                reported.delta = pointer.wheelDelta;
                out.push_back(reported);
            }
            return;
        }
        case MotionNotify: {
            if (IsBlockedLocked(hwnd)) return;
            input::Event reported{Kind::Move, hwnd};
            reported.x = event.xmotion.x;
            reported.y = event.xmotion.y;
            out.push_back(reported);
            return;
        }
        case KeyPress:
        case KeyRelease: {
            if (IsBlockedLocked(hwnd)) return;
            XKeyEvent key = event.xkey;
            char text[8];
            KeySym lookedUp = NoSymbol;
            int length = XLookupString(&key, text, sizeof text, &lookedUp, nullptr);
            UINT vk = VirtualKeyFor(XLookupKeysym(&key, 0), XLookupKeysym(&key, 1), lookedUp);
            if (vk == 0) return;
            input::Event reported{Kind::Key, hwnd};
            reported.vk = vk;
            reported.down = event.type == KeyPress;
            reported.text = reported.down ? TextFor(lookedUp, text, length) : 0;
            out.push_back(reported);
            return;
        }
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            input::Event reported{Kind::Repaint, hwnd};
            reported.rect = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
            UnionRect(&window.stale, &window.stale, &reported.rect);
            out.push_back(reported);
            return;
        }
        case ConfigureNotify:
            ConfigureLocked(event.xconfigure, hwnd, out);
            return;
        case ReparentNotify:
            window.reparented = event.xreparent.parent != root_;
            return;
        case ClientMessage: {
            const XClientMessageEvent& e = event.xclient;
            if (e.message_type == wmProtocols_ &&
                static_cast<Atom>(e.data.l[0]) == wmDeleteWindow_ && !IsBlockedLocked(hwnd)) {
                out.push_back(input::Event{Kind::Close, hwnd});
            }
            return;
        }
        case FocusIn:
        case FocusOut: {
            const XFocusChangeEvent& e = event.xfocus;
            // Grabs (a window manager's move, a menu) and moves within our own windows
            // change nothing.
            if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyInferior) {
                return;
            }
            bool in = event.type == FocusIn;
            out.push_back(input::Event{in ? Kind::FocusGained : Kind::FocusLost, hwnd});
            return;
        }
        default:
            return;
    }
}

// A top-level window's new size, and its position where the event tells it: always in a
// window manager's synthetic notice (root coordinates of the client area), and in a real
// one while the window is not framed (where we put it, the outer corner). Notices older
// than our last move or resize are echoes of earlier requests.
void X11Driver::ConfigureLocked(const XConfigureEvent& event, HWND hwnd,
                                std::vector<input::Event>& out) {
    NativeWindow& window = windows_[hwnd];
    if (window.parent != nullptr || event.window != window.xid) return;
    if (!event.send_event && event.serial < window.configureSerial) return;
    RECT inset = {window.client.left - window.outer.left, window.client.top - window.outer.top,
                  window.outer.right - window.client.right,
                  window.outer.bottom - window.client.bottom};
    POINT client = {window.client.left, window.client.top};
    if (event.send_event) {
        client = POINT{event.x, event.y};
    } else if (!window.reparented) {
        client = POINT{event.x + inset.left, event.y + inset.top};
    }
    // A window of one pixel stands for an empty client area: the same size is no change.
    int width = event.width == Width(window.client) ? window.client.right - window.client.left
                                                    : event.width;
    int height = event.height == Height(window.client) ? window.client.bottom - window.client.top
                                                       : event.height;
    RECT newClient = {client.x, client.y, client.x + width, client.y + height};
    RECT outer = {newClient.left - inset.left, newClient.top - inset.top,
                  newClient.right + inset.right, newClient.bottom + inset.bottom};
    if (SameRect(outer, window.outer)) return;
    window.outer = outer;
    window.client = newClient;
    input::Event reported{Kind::Placement, hwnd};
    reported.rect = outer;
    out.push_back(reported);
}

// Takes every event waiting on the connection; hands over those of the calling thread's
// windows, keeps those of other threads' windows and of message boxes for their own
// loops, and drops those of windows that are gone. Moves directly followed by another
// move of the same window are skipped: only the newest position matters.
bool X11Driver::PollEvents() {
    DWORD self = GetCurrentThreadId();
    std::vector<input::Event> events;
    {
        Locked lock(*this);
        ReadEventsLocked();
        for (auto it = pending_.begin(); it != pending_.end();) {
            auto found = byXid_.find(it->xany.window);
            if (found == byXid_.end()) {
                it = boxes_.contains(it->xany.window) ? std::next(it) : pending_.erase(it);
                continue;
            }
            DWORD owner = input::WindowThread(found->second);
            if (owner != self && owner != 0) {
                ++it;
                continue;
            }
            if (owner == self) TranslateLocked(*it, found->second, events);
            it = pending_.erase(it);
        }
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const input::Event& event = events[i];
        if (event.kind == Kind::Move && i + 1 < events.size() && events[i + 1].kind == Kind::Move &&
            events[i + 1].hwnd == event.hwnd) {
            continue;
        }
        input::Deliver(event);
    }
    return !events.empty();
}

// Returns at once when an event for the calling thread is already waiting; otherwise
// waits for the connection and the wake-up together.
void X11Driver::WaitEvents(int wake) {
    DWORD self = GetCurrentThreadId();
    int fd;
    {
        Locked lock(*this);
        ReadEventsLocked();
        for (const XEvent& event : pending_) {
            if (OwnerLocked(event.xany.window) == self) return;
        }
        fd = ConnectionNumber(display_);
    }
    pollfd descriptors[] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    poll(descriptors, std::size(descriptors), -1);
}

// Reads the connection and takes out the events of one window, oldest first.
std::vector<XEvent> X11Driver::TakeEventsFor(::Window xid) {
    Locked lock(*this);
    ReadEventsLocked();
    std::vector<XEvent> taken;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->xany.window == xid) {
            taken.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// The connection is never closed: windows live until the process ends.
DisplayDriver* OpenDriver() {
    return X11Driver::Open(nullptr);
}

namespace {

// The argument as a POSIX shell reads it back: unchanged when it holds only characters
// no shell treats specially, else in single quotes.
std::string ShellQuoted(const std::string& argument) {
    bool plain = !argument.empty() && std::ranges::all_of(argument, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_@%+=:,./-", c);
    });
    if (plain) return argument;
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How this process was started, ready to paste after another command; the program's
// short name when the kernel does not tell.
std::string CommandLine() {
    std::string all;
    if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            all.append(chunk, got);
        }
        std::fclose(file);
    }
    std::string line;
    for (size_t start = 0; start < all.size();) {
        size_t end = std::min(all.find('\0', start), all.size());
        if (!line.empty()) line += ' ';
        line += ShellQuoted(all.substr(start, end - start));
        start = end + 1;
    }
    return line.empty() ? ShellQuoted(program_invocation_short_name) : line;
}

}  // namespace

void ExitWithoutDisplay() {
    const char* program = program_invocation_short_name;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "%s: no X display to open: DISPLAY is not set.\n", program);
    } else {
        std::fprintf(stderr, "%s: cannot open the X display \"%s\" (from DISPLAY).\n", program,
                     display);
    }
    std::fprintf(stderr,
                 "Run it from a desktop session, or give it a virtual display:\n"
                 "    xvfb-run -a %s\n",
                 CommandLine().c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace winapi::x11
