// Message boxes: a modal dialog window with the text on lines and an OK button, while the
// calling thread's windows go on receiving their messages.
#include "drivers/x11/x11_driver.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace winapi::x11 {

namespace {

constexpr int kMargin = 16;
constexpr int kMinWidth = 240;
constexpr int kMaxTextWidth = 560;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 12;  // below the button
constexpr char kButtonText[] = "OK";

int TextWidth(XFontStruct* font, const std::string& text) {
    return XTextWidth(font, text.data(), static_cast<int>(text.size()));
}

// Breaks a line at spaces (inside words only when a word alone is too wide) so that each
// piece fits the width.
void WrapLine(XFontStruct* font, const std::string& line, int width,
              std::vector<std::string>& out) {
    std::string rest = line;
    while (TextWidth(font, rest) > width) {
        size_t fit = 1;
        while (fit < rest.size() && TextWidth(font, rest.substr(0, fit + 1)) <= width) ++fit;
        size_t space = rest.rfind(' ', fit);
        size_t cut = space != std::string::npos && space > 0 ? space : fit;
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(rest);
}

}  // namespace

struct BoxLayout {
    std::vector<std::string> lines;
    int lineHeight = 0;
    int width = 0;
    int height = 0;
    RECT button = {};
};

// The box's lines (the text's own line breaks, then wrapping) and its size.
BoxLayout X11Driver::LayOutBoxLocked(const char* text) {
    if (font_ == nullptr) {
        font_ = XLoadQueryFont(display_, "fixed");
        fontLoaded_ = font_ != nullptr;
        // Without the usual font, the metrics of the server's default one.
        if (font_ == nullptr) font_ = XQueryFont(display_, XGContextFromGC(gc_));
    }
    BoxLayout layout;
    std::string all = text;
    std::erase(all, '\r');
    for (size_t start = 0;;) {
        size_t end = all.find('\n', start);
        WrapLine(font_, all.substr(start, end - start), kMaxTextWidth, layout.lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int textWidth = 0;
    for (const std::string& line : layout.lines) {
        textWidth = std::max(textWidth, TextWidth(font_, line));
    }
    layout.lineHeight = font_->ascent + font_->descent + 2;
    layout.width = std::max(kMinWidth, textWidth + 2 * kMargin);
    layout.height = kMargin + static_cast<int>(layout.lines.size()) * layout.lineHeight + kMargin +
                    kButtonHeight + kButtonGap;
    int left = (layout.width - kButtonWidth) / 2;
    int top = layout.height - kButtonGap - kButtonHeight;
    layout.button = RECT{left, top, left + kButtonWidth, top + kButtonHeight};
    return layout;
}

// A dialog window centred over its owner (the screen when there is none), transient for
// it and modal to it, of fixed size.
::Window X11Driver::MakeBoxLocked(HWND owner, const char* caption, const BoxLayout& layout) {
    ::Window ownerXid = 0;
    int x = (DisplayWidth(display_, screen_) - layout.width) / 2;
    int y = (DisplayHeight(display_, screen_) - layout.height) / 2;
    if (auto it = windows_.find(owner); owner != nullptr && it != windows_.end()) {
        ownerXid = it->second.xid;
        int ownerX = 0;
        int ownerY = 0;
        ::Window child;
        XTranslateCoordinates(display_, ownerXid, root_, 0, 0, &ownerX, &ownerY, &child);
        const RECT& client = it->second.client;
        x = ownerX + (static_cast<int>(client.right - client.left) - layout.width) / 2;
        y = ownerY + (static_cast<int>(client.bottom - client.top) - layout.height) / 2;
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = PixelLocked(0xF0, 0xF0, 0xF0);
    attributes.event_mask =
        ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask;
    ::Window xid =
        XCreateWindow(display_, root_, x, y, static_cast<unsigned>(layout.width),
                      static_cast<unsigned>(layout.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XSetWMProtocols(display_, xid, &wmDeleteWindow_, 1);
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, xid, &hints);
    SetNormalHintsLocked(xid, x, y, layout.width, layout.height, true);
    SetTitleLocked(xid, caption);
    long pid = getpid();
    XChangeProperty(display_, xid, netWmPid_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XChangeProperty(display_, xid, netWmWindowType_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&netWmWindowTypeDialog_), 1);
    if (ownerXid != 0) {
        XSetTransientForHint(display_, xid, ownerXid);
        XChangeProperty(display_, xid, netWmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&netWmStateModal_), 1);
    }
    return xid;
}

// The text, then the button: sunken while the mouse holds it down.
void X11Driver::DrawBoxLocked(::Window xid, GC gc, const BoxLayout& layout, bool pressed) {
    if (fontLoaded_) XSetFont(display_, gc, font_->fid);
    XSetForeground(display_, gc, PixelLocked(0, 0, 0));
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i];
        int baseline = kMargin + static_cast<int>(i) * layout.lineHeight + font_->ascent;
        XDrawString(display_, xid, gc, kMargin, baseline, line.data(),
                    static_cast<int>(line.size()));
    }
    const RECT& b = layout.button;
    XSetForeground(display_, gc,
                   pressed ? PixelLocked(0xCC, 0xE4, 0xF7) : PixelLocked(0xE1, 0xE1, 0xE1));
    XFillRectangle(display_, xid, gc, b.left, b.top, kButtonWidth, kButtonHeight);
    XSetForeground(display_, gc, PixelLocked(0x00, 0x78, 0xD7));
    XDrawRectangle(display_, xid, gc, b.left, b.top, kButtonWidth - 1, kButtonHeight - 1);
    XSetForeground(display_, gc, PixelLocked(0, 0, 0));
    std::string label = kButtonText;
    int labelX = b.left + (kButtonWidth - TextWidth(font_, label)) / 2;
    int labelY = b.top + (kButtonHeight + font_->ascent - font_->descent) / 2;
    XDrawString(display_, xid, gc, labelX, labelY, label.data(), static_cast<int>(label.size()));
    XFlush(display_);
}

// Every box has the one OK button, whatever the type asks: Enter, Escape, Space, a click
// on the button and the close button all answer IDOK. While the box is up, input to the
// owner's windows is dropped and the thread's messages are dispatched, so its windows
// repaint; a WM_QUIT ends the box and is posted again for the thread's own loop.
int X11Driver::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT) {
    BoxLayout layout;
    ::Window xid;
    GC gc;
    HWND blockedRoot = nullptr;
    {
        Locked lock(*this);
        layout = LayOutBoxLocked(text);
        blockedRoot = owner != nullptr ? RootLocked(owner) : nullptr;
        xid = MakeBoxLocked(blockedRoot, caption, layout);
        gc = XCreateGC(display_, xid, 0, nullptr);
        boxes_[xid] = GetCurrentThreadId();
        if (blockedRoot != nullptr) blocked_[blockedRoot]++;
        XMapRaised(display_, xid);
        XFlush(display_);
    }
    int answer = 0;
    bool pressed = false;
    std::optional<WPARAM> quit;
    while (answer == 0) {
        MSG msg;
        while (answer == 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = msg.wParam;
                answer = IDOK;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        for (XEvent& event : TakeEventsFor(xid)) {
            Locked lock(*this);
            const RECT& b = layout.button;
            switch (event.type) {
                case Expose:
                    if (event.xexpose.count == 0) DrawBoxLocked(xid, gc, layout, pressed);
                    break;
                case MapNotify:
                    // Keys go to the box as soon as it can take them.
                    FailsLocked(
                        [&] { XSetInputFocus(display_, xid, RevertToParent, CurrentTime); });
                    break;
                case KeyPress: {
                    KeySym keysym = XLookupKeysym(&event.xkey, 0);
                    if (keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_Escape ||
                        keysym == XK_space) {
                        answer = IDOK;
                    }
                    break;
                }
                case ButtonPress:
                case ButtonRelease: {
                    if (event.xbutton.button != Button1) break;
                    int x = event.xbutton.x;
                    int y = event.xbutton.y;
                    bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    if (event.type == ButtonRelease && pressed && inside) answer = IDOK;
                    pressed = event.type == ButtonPress && inside;
                    DrawBoxLocked(xid, gc, layout, pressed);
                    break;
                }
                case ClientMessage:
                    if (event.xclient.message_type == wmProtocols_ &&
                        static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow_) {
                        answer = IDOK;
                    }
                    break;
                default:
                    break;
            }
        }
        if (answer == 0) input::WaitForMessages();
    }
    {
        Locked lock(*this);
        if (blockedRoot != nullptr && --blocked_[blockedRoot] <= 0) blocked_.erase(blockedRoot);
        boxes_.erase(xid);
        std::erase_if(pending_, [xid](const XEvent& event) { return event.xany.window == xid; });
        XFreeGC(display_, gc);
        XDestroyWindow(display_, xid);
        XFlush(display_);
    }
    if (quit) PostQuitMessage(static_cast<int>(*quit));
    return answer;
}

}  // namespace winapi::x11
