// Message boxes: a modal dialog window with the text on lines and an OK button, while the
// calling thread's windows go on receiving their messages.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/x11/wrap.h"
#include "drivers/x11/x11_driver.h"
#include "user/internal.h"

namespace winapi::x11 {

namespace {

// 10.5 pt is 14 pixels on the usual 96-dpi desktop: the size desktops give dialog text.
constexpr double kPoints = 10.5;
constexpr double kFallbackDpi = 96;
constexpr int kPadding = 20;  // around the text
constexpr int kLeading = 3;   // between lines
constexpr int kMinWidth = 300;
constexpr int kMaxTextWidth = 480;
constexpr int kMinButtonWidth = 88;
constexpr int kButtonInset = 12;  // the button within the strip below the text
constexpr char kButtonText[] = "OK";

// Colours as desktops draw dialogs: a white text area over a light grey button strip; the
// default button is outlined in the accent colour (the focus ring), raised until pressed.
constexpr uint32_t kTextArea = 0xFFFFFF;
constexpr uint32_t kText = 0x1F1F1F;
constexpr uint32_t kStrip = 0xF0F0F0;
constexpr uint32_t kStripLine = 0xDFDFDF;
constexpr uint32_t kAccent = 0x0078D7;
constexpr uint32_t kAccentPressed = 0x005499;
constexpr uint32_t kButtonTop = 0xFDFDFD;
constexpr uint32_t kButtonBottom = 0xE5E5E5;
constexpr uint32_t kButtonPressed = 0xCCE4F7;

// The screen's resolution as the desktop states it (Xft.dpi), else as the screen reports
// its size, unless that is implausible (virtual servers often make one up).
double ScreenDpi(Display* display, int screen) {
    if (const char* stated = XGetDefault(display, "Xft", "dpi")) {
        double dpi = std::atof(stated);
        if (dpi > 0) return dpi;
    }
    int millimetres = DisplayHeightMM(display, screen);
    if (millimetres <= 0) return kFallbackDpi;
    double dpi = DisplayHeight(display, screen) * 25.4 / millimetres;
    return dpi >= 72 && dpi <= 288 ? dpi : kFallbackDpi;
}

// Bytes that are not UTF-8 (text in another code page) become U+FFFD: Xft stops drawing
// at the first of them.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80                   ? 1
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                                                      : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (valid && length >= 3) {
            // Overlong forms, surrogates and values past U+10FFFF.
            auto second = static_cast<unsigned char>(text[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
                    !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

XRenderColor RenderColor(uint32_t rgb) {
    auto channel = [rgb](int shift) {
        return static_cast<unsigned short>(((rgb >> shift) & 0xFF) * 0x101);
    };
    return XRenderColor{channel(16), channel(8), channel(0), 0xFFFF};
}

}  // namespace

struct BoxLayout {
    std::vector<std::string> lines;
    int ascent = 0;
    int lineHeight = 0;
    int width = 0;
    int height = 0;
    int textAreaHeight = 0;
    RECT button = {};
    int labelWidth = 0;
};

// The dialog font: "DejaVu Sans", else the desktop's sans-serif, anti-aliased as fontconfig
// and the desktop configure it, at a readable size for the screen's resolution.
XftFont* X11Driver::BoxFontLocked() {
    if (boxFontTried_) return boxFont_;
    boxFontTried_ = true;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, kPoints * ScreenDpi(display_, screen_) / 72);
    FcResult result;
    FcPattern* match = XftFontMatch(display_, screen_, pattern, &result);
    FcPatternDestroy(pattern);
    if (match != nullptr) {
        boxFont_ = XftFontOpenPattern(display_, match);
        if (boxFont_ == nullptr) FcPatternDestroy(match);
    }
    return boxFont_;
}

int X11Driver::TextWidthLocked(std::string_view utf8) {
    XftFont* font = BoxFontLocked();
    if (font == nullptr || utf8.empty()) return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(utf8.data()),
                       static_cast<int>(utf8.size()), &extents);
    return extents.xOff;
}

// The box's lines (the text's own line breaks, then wrapping) and its size.
BoxLayout X11Driver::LayOutBoxLocked(const char* text) {
    XftFont* font = BoxFontLocked();
    BoxLayout layout;
    auto measure = [this](std::string_view piece) { return TextWidthLocked(piece); };
    layout.lines = WrapText(ValidUtf8(text), kMaxTextWidth, measure);
    int textWidth = 0;
    for (const std::string& line : layout.lines) {
        textWidth = std::max(textWidth, TextWidthLocked(line));
    }
    layout.ascent = font != nullptr ? font->ascent : 0;
    layout.lineHeight = font != nullptr ? font->ascent + font->descent + kLeading : 0;
    layout.labelWidth = TextWidthLocked(kButtonText);
    int buttonWidth = std::max(kMinButtonWidth, layout.labelWidth + 32);
    int buttonHeight = std::max(layout.lineHeight + 10, 26);
    layout.width = std::max(kMinWidth, textWidth + 2 * kPadding);
    layout.textAreaHeight =
        2 * kPadding + static_cast<int>(layout.lines.size()) * layout.lineHeight - kLeading;
    layout.height = layout.textAreaHeight + buttonHeight + 2 * kButtonInset;
    int left = layout.width - kButtonInset - buttonWidth;
    int top = layout.textAreaHeight + kButtonInset;
    layout.button = RECT{left, top, left + buttonWidth, top + buttonHeight};
    return layout;
}

// A dialog window centred over its owner (the screen when there is none) and kept on the
// screen; transient for the owner and modal to it, of fixed size, with neither minimise
// nor maximise.
::Window X11Driver::MakeBoxLocked(HWND owner, const char* caption, const BoxLayout& layout,
                                  const std::string& ownerClass) {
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
    x = std::clamp(x, 0, std::max(DisplayWidth(display_, screen_) - layout.width, 0));
    y = std::clamp(y, 0, std::max(DisplayHeight(display_, screen_) - layout.height, 0));
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = PixelLocked(0xF0, 0xF0, 0xF0);
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask |
                            ButtonReleaseMask | ButtonMotionMask;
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
    SetIdentityLocked(xid, ownerClass);
    XChangeProperty(display_, xid, netWmWindowType_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&netWmWindowTypeDialog_), 1);
    // Flags (functions, decorations), functions (move, close), decorations (border,
    // title, window menu), input mode, status: the layout Motif's window manager defined.
    long motif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    XChangeProperty(display_, xid, motifWmHints_, motifWmHints_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    if (ownerXid != 0) {
        XSetTransientForHint(display_, xid, ownerXid);
        XChangeProperty(display_, xid, netWmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&netWmStateModal_), 1);
    }
    return xid;
}

// A rectangle with its corner pixels cut, the corners' neighbours in the border colour:
// round enough at this size, without blending.
void X11Driver::FillRoundedLocked(Drawable target, GC gc, const RECT& r, uint32_t fill,
                                  uint32_t border) {
    auto pixel = [this](uint32_t rgb) {
        return PixelLocked(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
    };
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    XSetForeground(display_, gc, pixel(fill));
    XFillRectangle(display_, target, gc, r.left + 1, r.top + 1, static_cast<unsigned>(w - 2),
                   static_cast<unsigned>(h - 2));
    XSetForeground(display_, gc, pixel(border));
    XSegment edges[] = {
        {static_cast<short>(r.left + 2), static_cast<short>(r.top), static_cast<short>(r.right - 3),
         static_cast<short>(r.top)},
        {static_cast<short>(r.left + 2), static_cast<short>(r.bottom - 1),
         static_cast<short>(r.right - 3), static_cast<short>(r.bottom - 1)},
        {static_cast<short>(r.left), static_cast<short>(r.top + 2), static_cast<short>(r.left),
         static_cast<short>(r.bottom - 3)},
        {static_cast<short>(r.right - 1), static_cast<short>(r.top + 2),
         static_cast<short>(r.right - 1), static_cast<short>(r.bottom - 3)},
    };
    XDrawSegments(display_, target, gc, edges, static_cast<int>(std::size(edges)));
    XPoint corners[] = {
        {static_cast<short>(r.left + 1), static_cast<short>(r.top + 1)},
        {static_cast<short>(r.right - 2), static_cast<short>(r.top + 1)},
        {static_cast<short>(r.left + 1), static_cast<short>(r.bottom - 2)},
        {static_cast<short>(r.right - 2), static_cast<short>(r.bottom - 2)},
    };
    XDrawPoints(display_, target, gc, corners, static_cast<int>(std::size(corners)),
                CoordModeOrigin);
}

// Drawn off-screen, then copied in one piece: redrawing the pressed look never flickers.
void X11Driver::DrawBoxLocked(::Window xid, GC gc, const BoxLayout& layout, bool pressed) {
    auto pixel = [this](uint32_t rgb) {
        return PixelLocked(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
    };
    auto width = static_cast<unsigned>(layout.width);
    auto height = static_cast<unsigned>(layout.height);
    Pixmap canvas = XCreatePixmap(display_, xid, width, height, static_cast<unsigned>(depth_));
    XSetForeground(display_, gc, pixel(kTextArea));
    XFillRectangle(display_, canvas, gc, 0, 0, width, static_cast<unsigned>(layout.textAreaHeight));
    XSetForeground(display_, gc, pixel(kStrip));
    XFillRectangle(display_, canvas, gc, 0, layout.textAreaHeight, width,
                   height - static_cast<unsigned>(layout.textAreaHeight));
    XSetForeground(display_, gc, pixel(kStripLine));
    XDrawLine(display_, canvas, gc, 0, layout.textAreaHeight, layout.width - 1,
              layout.textAreaHeight);

    // Raised: light at the top, darker towards the bottom; pressed: flat and tinted.
    RECT b = layout.button;
    FillRoundedLocked(canvas, gc, b, pressed ? kButtonPressed : kButtonTop,
                      pressed ? kAccentPressed : kAccent);
    if (!pressed) {
        int inner = b.bottom - b.top - 4;
        for (int row = 0; row < inner; ++row) {
            auto mix = [&](int shift) {
                int top = (kButtonTop >> shift) & 0xFF;
                int bottom = (kButtonBottom >> shift) & 0xFF;
                return static_cast<uint32_t>(top + (bottom - top) * row / std::max(inner - 1, 1))
                       << shift;
            };
            XSetForeground(display_, gc, pixel(mix(16) | mix(8) | mix(0)));
            XDrawLine(display_, canvas, gc, b.left + 2, b.top + 2 + row, b.right - 3,
                      b.top + 2 + row);
        }
    }
    // The focus ring inside the border: the button Enter presses.
    XSetForeground(display_, gc, pixel(pressed ? kAccentPressed : kAccent));
    XDrawRectangle(display_, canvas, gc, b.left + 1, b.top + 1,
                   static_cast<unsigned>(b.right - b.left - 3),
                   static_cast<unsigned>(b.bottom - b.top - 3));

    if (XftFont* font = BoxFontLocked()) {
        XftDraw* draw =
            XftDrawCreate(display_, canvas, visual_, DefaultColormap(display_, screen_));
        XRenderColor value = RenderColor(kText);
        XftColor color;
        XftColorAllocValue(display_, visual_, DefaultColormap(display_, screen_), &value, &color);
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const std::string& line = layout.lines[i];
            int baseline = kPadding + static_cast<int>(i) * layout.lineHeight + layout.ascent;
            XftDrawStringUtf8(draw, &color, font, kPadding, baseline,
                              reinterpret_cast<const FcChar8*>(line.data()),
                              static_cast<int>(line.size()));
        }
        int shift = pressed ? 1 : 0;
        int labelX = b.left + (b.right - b.left - layout.labelWidth) / 2 + shift;
        int labelY = b.top + (b.bottom - b.top + font->ascent - font->descent) / 2 + shift;
        XftDrawStringUtf8(draw, &color, font, labelX, labelY,
                          reinterpret_cast<const FcChar8*>(kButtonText),
                          static_cast<int>(sizeof kButtonText - 1));
        XftColorFree(display_, visual_, DefaultColormap(display_, screen_), &color);
        XftDrawDestroy(draw);
    }
    XCopyArea(display_, canvas, xid, gc, 0, 0, width, height, 0, 0);
    XFreePixmap(display_, canvas);
    XFlush(display_);
}

// Every box has the one OK button, whatever the type asks: Enter, Escape, Space, a click
// on the button and the close button all answer IDOK. The button looks pressed while the
// mouse holds it down over it, as desktop buttons do. While the box is up, input to the
// owner's windows is dropped and the thread's messages are dispatched, so its windows
// repaint; a WM_QUIT ends the box and is posted again for the thread's own loop.
int X11Driver::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT) {
    // USER is asked before the driver's lock is taken: it takes its own.
    HWND ownerRoot = owner != nullptr ? user::RootOf(owner) : nullptr;
    std::string ownerClass = ownerRoot != nullptr ? ClassNameOf(ownerRoot) : std::string();
    BoxLayout layout;
    ::Window xid;
    GC gc;
    HWND blockedRoot = nullptr;
    {
        Locked lock(*this);
        layout = LayOutBoxLocked(text);
        if (BoxFontLocked() == nullptr) {
            // Without any font the box can show no text: the person still reads it here.
            std::fprintf(stderr, "%s: %s\n", caption, text);
        }
        blockedRoot = owner != nullptr ? RootLocked(owner) : nullptr;
        xid = MakeBoxLocked(blockedRoot, caption, layout, ownerClass);
        gc = XCreateGC(display_, xid, 0, nullptr);
        boxes_[xid] = GetCurrentThreadId();
        if (blockedRoot != nullptr) blocked_[blockedRoot]++;
        XMapRaised(display_, xid);
        XFlush(display_);
    }
    int answer = 0;
    bool holding = false;  // button 1 went down on the button and is still down
    bool pressed = false;  // ... and the pointer is over the button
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
            auto over = [&b](int x, int y) {
                return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
            };
            bool wasPressed = pressed;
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
                    if (event.xbutton.button != Button1) break;
                    holding = over(event.xbutton.x, event.xbutton.y);
                    pressed = holding;
                    break;
                case MotionNotify:
                    pressed = holding && over(event.xmotion.x, event.xmotion.y);
                    break;
                case ButtonRelease:
                    if (event.xbutton.button != Button1) break;
                    if (holding && over(event.xbutton.x, event.xbutton.y)) answer = IDOK;
                    holding = false;
                    pressed = false;
                    break;
                case ClientMessage:
                    if (event.xclient.message_type == wmProtocols_ &&
                        static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow_) {
                        answer = IDOK;
                    }
                    break;
                default:
                    break;
            }
            if (pressed != wasPressed && answer == 0) DrawBoxLocked(xid, gc, layout, pressed);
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
