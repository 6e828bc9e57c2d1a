// winapi_testing.h on the real Win32, from what any program may call: input is posted to
// the window as the system would deliver it, the screen is read through the window's DC,
// and message boxes are met by a window procedure hook as their dialog is set up.
#include <winapi_testing.h>

#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace winapi::testing {

namespace {

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t name[256];
    int length = GetClassNameW(hwnd, name, 256);
    return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

// What the hooks have pressed, since posted input leaves the system's key state alone.
std::array<BYTE, 256> held{};

bool IsHeld(UINT vk) {
    return (held[vk & 0xFF] & 0x80) != 0;
}

void Hold(UINT vk, bool down) {
    held[vk & 0xFF] = down ? 0x80 : 0;
    SetKeyboardState(held.data());
}

WPARAM MouseKeys() {
    WPARAM keys = 0;
    if (IsHeld(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (IsHeld(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (IsHeld(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (IsHeld(VK_SHIFT)) keys |= MK_SHIFT;
    if (IsHeld(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

LPARAM Point(POINT p) {
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// The window the system would give a mouse message at client point p of hwnd: the one
// holding the capture, or the deepest visible, enabled child under the point.
HWND MouseTarget(HWND hwnd, POINT& p) {
    if (HWND capture = GetCapture(); capture != nullptr) {
        MapWindowPoints(hwnd, capture, &p, 1);
        return capture;
    }
    for (;;) {
        HWND child = ChildWindowFromPointEx(hwnd, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (child == nullptr || child == hwnd) return hwnd;
        MapWindowPoints(hwnd, child, &p, 1);
        hwnd = child;
    }
}

void Button(HWND hwnd, MouseButton button, bool down, int x, int y) {
    static constexpr struct {
        UINT vk, down, up;
    } kButtons[] = {{VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
                    {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
                    {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    const auto& b = kButtons[static_cast<int>(button)];
    Hold(b.vk, down);
    POINT p{x, y};
    HWND target = MouseTarget(hwnd, p);
    PostMessageW(target, down ? b.down : b.up, MouseKeys(), Point(p));
}

// A key as the system queues it: to the focus window, or as a system key to the active
// window when nothing has the focus; Alt makes system keys.
void Key(HWND hwnd, UINT vk, bool down) {
    const bool wasDown = IsHeld(vk);
    const bool altBefore = IsHeld(VK_MENU);
    Hold(vk, down);
    if (vk == VK_LMENU || vk == VK_RMENU) Hold(VK_MENU, down);
    HWND target = GetFocus();
    bool system = vk == VK_F10 || ((altBefore || IsHeld(VK_MENU)) && !IsHeld(VK_CONTROL));
    if (target == nullptr) {
        target = GetActiveWindow();
        if (target == nullptr) target = GetAncestor(hwnd, GA_ROOT);
        system = true;
    }
    LPARAM lParam = 1;
    if (IsHeld(VK_MENU)) lParam |= LPARAM{1} << 29;
    if (!down || wasDown) lParam |= LPARAM{1} << 30;
    if (!down) lParam |= LPARAM{1} << 31;
    UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    PostMessageW(target, message, vk, lParam);
}

// Message boxes met so far and the answers waiting, shared by every thread's hook.
std::mutex boxMutex;
std::vector<MessageBoxRecord> boxes;
std::deque<int> answers;

// The MB_ type a message box dialog shows, read back from its buttons and icon.
UINT BoxType(HWND dialog) {
    auto has = [dialog](int id) { return GetDlgItem(dialog, id) != nullptr; };
    UINT type = MB_OK;
    if (has(IDABORT)) {
        type = MB_ABORTRETRYIGNORE;
    } else if (has(IDYES)) {
        type = has(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
    } else if (has(IDTRYAGAIN)) {
        type = MB_CANCELTRYCONTINUE;
    } else if (has(IDRETRY)) {
        type = MB_RETRYCANCEL;
    } else if (has(IDCANCEL)) {
        type = MB_OKCANCEL;
    }
    static const struct {
        decltype(IDI_HAND) icon;
        UINT type;
    } kIcons[] = {{IDI_HAND, MB_ICONHAND},
                  {IDI_QUESTION, MB_ICONQUESTION},
                  {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                  {IDI_ASTERISK, MB_ICONASTERISK}};
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        HICON shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        for (const auto& i : kIcons) {
            if (shown != nullptr && shown == LoadIcon(nullptr, i.icon)) type |= i.type;
        }
    }
    return type;
}

// The dialog's text: its static control that is not an icon.
std::wstring BoxText(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == L"Static" &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            return WindowText(child);
        }
    }
    return {};
}

void MeetMessageBox(HWND dialog) {
    MessageBoxRecord box;
    box.owner = GetWindow(dialog, GW_OWNER);
    box.text = Utf8(BoxText(dialog));
    box.caption = Utf8(WindowText(dialog));
    box.type = BoxType(dialog);
    if (box.owner == nullptr) {
        std::fprintf(stderr, "message box without owner\n%s\n%s\n", box.caption.c_str(),
                     box.text.c_str());
    } else {
        std::fprintf(stderr, "message box over \"%s\" (%s)\n%s\n%s\n",
                     Utf8(WindowText(box.owner)).c_str(),
                     IsWindowVisible(box.owner) ? "visible" : "hidden", box.caption.c_str(),
                     box.text.c_str());
    }
    std::fflush(stderr);
    int answer = IDOK;
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        boxes.push_back(box);
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
}

// A message box is met as its dialog is set up (WM_INITDIALOG, sent once its controls
// exist), not as it activates: a program in the background is not activated.
LRESULT CALLBACK AfterProcedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG && ClassName(call->hwnd) == L"#32770") {
        MeetMessageBox(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Each thread that calls a hook gets the procedure hook; the first thread gets it as the
// program starts, before any message box.
void WatchThread() {
    thread_local HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROCRET, AfterProcedure, nullptr, GetCurrentThreadId());
    (void)hook;
}
[[maybe_unused]] const bool watching = (WatchThread(), true);

// Every later thread gets it as it starts, through the program's TLS callbacks, since a
// library or a test may show a message box from a thread of its own.
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) WatchThread();
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

// Where the focus was in each top-level window when the screen's focus left it.
std::map<HWND, HWND> focusBeforeLeaving;

}  // namespace

// The loader calls the functions listed in the .CRT$XL* sections for each thread.
extern "C" __attribute__((section(".CRT$XLW"), used))
const PIMAGE_TLS_CALLBACK orvikTestingThreadWatch = OnThreadEvent;

void PressMouseButton(HWND hwnd, MouseButton button, int x, int y) {
    Button(hwnd, button, true, x, y);
}

void ReleaseMouseButton(HWND hwnd, MouseButton button, int x, int y) {
    Button(hwnd, button, false, x, y);
}

void MoveMouse(HWND hwnd, int x, int y) {
    POINT p{x, y};
    HWND target = MouseTarget(hwnd, p);
    PostMessageW(target, WM_MOUSEMOVE, MouseKeys(), Point(p));
}

void TurnMouseWheel(HWND hwnd, int delta, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    HWND target = GetFocus() != nullptr ? GetFocus() : hwnd;
    PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), static_cast<WORD>(delta)),
                 Point(p));
}

// The keyboard layout gives the character: text has no way in through posted keys.
void PressKey(HWND hwnd, UINT vk, char16_t) {
    WatchThread();
    Key(hwnd, vk, true);
}

void ReleaseKey(HWND hwnd, UINT vk) {
    Key(hwnd, vk, false);
}

void TypeKey(HWND hwnd, UINT vk, char16_t text) {
    PressKey(hwnd, vk, text);
    ReleaseKey(hwnd, vk);
}

void PressCloseButton(HWND hwnd) {
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void PressAltF4(HWND hwnd) {
    PressKey(hwnd, VK_MENU);
    PressKey(hwnd, VK_F4);
    ReleaseKey(hwnd, VK_F4);
    ReleaseKey(hwnd, VK_MENU);
}

void ExposeWindow(HWND hwnd, const RECT& client) {
    RedrawWindow(hwnd, &client, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void PlaceWindowByUser(HWND hwnd, const RECT& outer) {
    SetWindowPos(hwnd, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveScreenFocus(HWND hwnd, bool gained) {
    HWND focus = GetFocus();
    bool inside = focus != nullptr && (focus == hwnd || IsChild(hwnd, focus));
    if (!gained) {
        if (!inside) return;
        focusBeforeLeaving[hwnd] = focus;
        SetFocus(nullptr);
        return;
    }
    if (inside) return;
    HWND back = focusBeforeLeaving[hwnd];
    focusBeforeLeaving.erase(hwnd);
    SetFocus(back != nullptr && IsWindow(back) && IsChild(hwnd, back) ? back : hwnd);
}

bool GetScreenWindow(HWND hwnd, ScreenWindow* out) {
    if (out == nullptr || !IsWindow(hwnd)) return false;
    ScreenWindow screen;
    screen.visible = IsWindowVisible(hwnd) != FALSE;
    screen.title = Utf8(WindowText(hwnd));
    GetWindowRect(hwnd, &screen.outer);
    GetClientRect(hwnd, &screen.client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&screen.client), 2);
    if (HWND parent = GetAncestor(hwnd, GA_PARENT);
        parent != nullptr && parent != GetDesktopWindow()) {
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&screen.outer), 2);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&screen.client), 2);
    }
    // How often the system put pixels on the screen is not told to programs.
    screen.presents = 0;
    *out = screen;
    return true;
}

COLORREF PresentedPixel(HWND hwnd, int x, int y) {
    RECT client{};
    if (!IsWindow(hwnd) || !GetClientRect(hwnd, &client) || x < 0 || y < 0 || x >= client.right ||
        y >= client.bottom) {
        return CLR_INVALID;
    }
    HDC dc = GetDC(hwnd);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return pixel;
}

// The window's DC is the only surface a program can read.
COLORREF SurfacePixel(HWND hwnd, int x, int y) {
    return PresentedPixel(hwnd, x, y);
}

std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard<std::mutex> lock(boxMutex);
    return boxes;
}

void AnswerNextMessageBox(int answer) {
    WatchThread();
    std::lock_guard<std::mutex> lock(boxMutex);
    answers.push_back(answer);
}

bool DumpFrame(HWND hwnd, const char* path) {
    RECT client{};
    if (path == nullptr || !IsWindow(hwnd) || !GetClientRect(hwnd, &client)) return false;
    const int width = client.right, height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy == nullptr) return false;
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, copy);
    BOOL copied = BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    std::unique_ptr<FILE, int (*)(FILE*)> file(copied ? std::fopen(path, "wb") : nullptr,
                                               std::fclose);
    bool written = file != nullptr;
    if (written) {
        std::fprintf(file.get(), "P6\n%d %d\n255\n", width, height);
        const auto* pixels = static_cast<const uint32_t*>(bits);
        std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height && written; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
                row[x * 3] = static_cast<unsigned char>(pixel >> 16);
                row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
                row[x * 3 + 2] = static_cast<unsigned char>(pixel);
            }
            written = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
        }
        written = written && std::fflush(file.get()) == 0;
    }
    DeleteObject(copy);
    return written;
}

// The system keeps the periods asked of it to itself.
int TimerPeriodRequests() {
    return -1;
}

void ResetUser() {
    std::vector<HWND> tops;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&tops));
    std::set<std::wstring> classes;
    for (HWND top : tops) {
        std::vector<HWND> all{top};
        EnumChildWindows(top, CollectWindow, reinterpret_cast<LPARAM>(&all));
        for (HWND hwnd : all) {
            classes.insert(ClassName(hwnd));
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
        }
    }
    for (HWND top : tops) DestroyWindow(top);
    // Windows are the only way to name the classes registered; system classes refuse.
    for (const std::wstring& name : classes)
        UnregisterClassW(name.c_str(), GetModuleHandleW(nullptr));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetFocus(nullptr);
    ReleaseCapture();
    held.fill(0);
    SetKeyboardState(held.data());
    focusBeforeLeaving.clear();
    std::lock_guard<std::mutex> lock(boxMutex);
    boxes.clear();
    answers.clear();
}

}  // namespace winapi::testing
