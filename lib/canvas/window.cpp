/*
 * Base for every window object: the HWND is made lazily by GetHandle, and the object is tied to it
 * through GWLP_USERDATA and a subclassed window procedure. StaticWindowProc finds the object and
 * calls WindowProc, which turns messages into virtual On* calls. A true return from a handler also
 * runs the default processing. WM_COMMAND and scroll messages are re-sent to the control they
 * name. Each object's children list is rebuilt from the live child windows that have objects
 * attached.
 */
#include "canvas/window.h"

#include <stdexcept>

// Made once by the first Create and shared by every window; SimpleCanvas also selects it into its
// surface DC.
HFONT DefaultFont = nullptr;

namespace {

const WCHAR kClassName[] = TEXT("orvikwindow");
// Re-sent to the control named by WM_COMMAND or a scroll message, so that control's own object can
// handle its notification; WM_USER-based values do not clash with system messages.
const UINT kReflectedCommand = WM_USER + 1;
const UINT kReflectedScroll = WM_USER + 2;

// The object attached to a window, or null.
Window* AttachedObject(HWND window) {
    // Null before Create attaches the object, and for windows not made by this class.
    return reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Client coordinates of a mouse message, each a signed 16-bit value.
int MouseX(LPARAM lParam) {
    // The signed cast keeps positions left of or above the client area negative: 0xFFF6 gives -10.
    return static_cast<int16_t>(LOWORD(lParam));
}
int MouseY(LPARAM lParam) {
    return static_cast<int16_t>(HIWORD(lParam));
}

}  // namespace

Window::Window(Window* parent, const char* name) : parent(parent), name(name) {}

// Once OnDestroy has marked the object destroyed, this returns null and never creates the window
// again.
HWND Window::GetHandle() {
    if (hwnd == nullptr && !destroyed) Create();
    return hwnd;
}

void Window::SetTitle(const WCHAR* title) {
    SetWindowTextW(GetHandle(), title);
}

void Window::SetPosition(int x, int y) {
    SetWindowPos(GetHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Window::SetPositionAndSize(int x, int y, int width, int height) {
    SetWindowPos(GetHandle(), nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Window::SetSize(int width, int height) {
    SetWindowPos(GetHandle(), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Window::Show(bool visible) {
    ShowWindow(GetHandle(), visible ? SW_SHOW : SW_HIDE);
}

// Deleting a child's object destroys its window. The list is rebuilt after each delete, because it
// can hold descendants that went with that child.
Window::~Window() {
    while (!children.empty()) {
        Window* child = children.front();
        children.erase(children.begin());
        delete child;
        // A deeper descendant may have gone with the child; keep only live windows' objects.
        RebuildChildList(*this);
    }
    if (hwnd != nullptr) DestroyWindow(hwnd);
    // The parent's list is rebuilt from its remaining live child windows.
    if (parent != nullptr) RebuildChildList(*parent);
}

void Window::FillWindowClass(WNDCLASSW& windowClass) {
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No class background brush, so the window's own painting must cover the client area.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kClassName;
}

void Window::AdjustStyles(DWORD& style, DWORD& /*exStyle*/) {
    style |= WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

void Window::Create() {
    WNDCLASSW windowClass = {};
    FillWindowClass(windowClass);
    WNDCLASSW existing = {};
    // The first Create under this class name registers it. Later windows reuse that registration,
    // so the FillWindowClass settings of any later caller are not applied.
    if (!GetClassInfoW(GetModuleHandleW(nullptr), windowClass.lpszClassName, &existing) &&
        RegisterClassW(&windowClass) == 0) {
        throw std::runtime_error("RegisterClass failed");
    }

    DWORD style = 0;
    DWORD exStyle = 0;
    AdjustStyles(style, exStyle);
    HWND parentWindow = nullptr;
    if (parent != nullptr) {
        // The parent is created first so the child has a window to be created under.
        if (parent->hwnd == nullptr && !parent->destroyed) parent->Create();
        parentWindow = parent->hwnd;
        style |= WS_CHILD;
    }

    // The window starts at zero size; callers position and size it afterwards.
    hwnd = CreateWindowExW(exStyle, windowClass.lpszClassName, TEXT(""), style, 0, 0, 0, 0,
                           parentWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) throw std::runtime_error("CreateWindowEx failed");

    // Attached only now: messages sent during creation reach DefWindowProcW, never OnCreate.
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWindowProc)));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));

    if (DefaultFont == nullptr) {
        DefaultFont = CreateFontW(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, nullptr);
    }
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont), TRUE);
}

// Windows with no object attached get only default handling.
LRESULT Window::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* object = AttachedObject(window);
    if (object == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Handlers may send messages to this window again; each level keeps its own handle.
    HWND outer = object->messageWindow;
    object->messageWindow = window;
    LRESULT result = object->WindowProc(message, wParam, lParam);
    object->messageWindow = outer;
    return result;
}

// The window is subclassed with StaticWindowProc. When that was already the class procedure,
// chaining to it would loop back here, so DefWindowProcW is called instead.
LRESULT Window::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
    if (previousProc == StaticWindowProc) {
        return DefWindowProcW(messageWindow, message, wParam, lParam);
    }
    return CallWindowProcW(previousProc, messageWindow, message, wParam, lParam);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool passOn = true;
    switch (message) {
        case WM_CREATE:
            passOn = OnCreate();
            break;
        case WM_DESTROY:
            passOn = OnDestroy();
            break;
        case WM_SIZE:
            passOn = OnSize();
            break;
        case WM_PAINT:
            passOn = OnPaint();
            break;
        case WM_CLOSE:
            passOn = OnClose();
            break;
        case WM_KEYDOWN:
            passOn = OnKeyDown(wParam);
            break;
        case WM_KEYUP:
            passOn = OnKeyUp(wParam);
            break;
        // lParam is replaced by the target so the default processing sees the focus window in the
        // IDOK case.
        case WM_COMMAND: {
            HWND target = reinterpret_cast<HWND>(lParam);
            // Enter from the dialog handling arrives as IDOK with no control: it goes to the focus.
            if (wParam == IDOK && lParam == 0) target = GetFocus();
            if (target != nullptr) {
                SendMessageW(target, kReflectedCommand, wParam, reinterpret_cast<LPARAM>(target));
            }
            lParam = reinterpret_cast<LPARAM>(target);
            break;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (lParam != 0) {
                SendMessageW(reinterpret_cast<HWND>(lParam), kReflectedScroll, wParam, lParam);
            }
            break;
        case WM_MOUSEMOVE:
            passOn = OnMouseMove(MouseX(lParam), MouseY(lParam));
            break;
        // Buttons are numbered from 0 here: 0 is left, 1 is right, 2 is middle.
        case WM_LBUTTONDOWN:
            passOn = OnMouseDown(MouseX(lParam), MouseY(lParam), 0);
            break;
        case WM_LBUTTONUP:
            passOn = OnMouseUp(MouseX(lParam), MouseY(lParam), 0);
            break;
        case WM_RBUTTONDOWN:
            passOn = OnMouseDown(MouseX(lParam), MouseY(lParam), 1);
            break;
        case WM_RBUTTONUP:
            passOn = OnMouseUp(MouseX(lParam), MouseY(lParam), 1);
            break;
        case WM_MBUTTONDOWN:
            passOn = OnMouseDown(MouseX(lParam), MouseY(lParam), 2);
            break;
        case WM_MBUTTONUP:
            passOn = OnMouseUp(MouseX(lParam), MouseY(lParam), 2);
            break;
        default:
            break;
    }
    return passOn ? DefaultProcessing(message, wParam, lParam) : 0;
}

bool Window::OnCreate() {
    return true;
}

// Overrides must call this, as SimpleCanvasApp does; otherwise GetHandle would try to recreate a
// destroyed window.
bool Window::OnDestroy() {
    hwnd = nullptr;
    destroyed = true;
    return true;
}

bool Window::OnClose() {
    return true;
}
bool Window::OnKeyDown(WPARAM) {
    return true;
}
bool Window::OnKeyUp(WPARAM) {
    return true;
}
bool Window::OnMouseMove(int, int) {
    return true;
}
bool Window::OnMouseDown(int, int, int) {
    return true;
}
bool Window::OnMouseUp(int, int, int) {
    return true;
}
bool Window::OnPaint() {
    return true;
}

// The callback gets the outer window size including the frame, not the client size.
bool Window::OnSize() {
    if (sizeCallback == nullptr) return true;
    RECT outer = {};
    GetWindowRect(GetHandle(), &outer);
    sizeCallback(sizeCallbackData, this, outer.right - outer.left, outer.bottom - outer.top);
    return true;
}

// EnumChildWindows visits descendants at every depth, so the list also holds grandchildren's
// objects.
void Window::RebuildChildList(Window& window) {
    window.children.clear();
    // A null parent would make EnumChildWindows walk every top-level window.
    if (window.hwnd == nullptr) return;
    EnumChildWindows(window.hwnd, EnumChildProc, reinterpret_cast<LPARAM>(&window));
}

// Returning TRUE continues the enumeration; windows without an attached object are skipped.
BOOL Window::EnumChildProc(HWND child, LPARAM window) {
    if (Window* object = AttachedObject(child)) {
        reinterpret_cast<Window*>(window)->children.push_back(object);
    }
    return TRUE;
}
