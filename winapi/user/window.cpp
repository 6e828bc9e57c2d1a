// Window objects: the handle table, the window tree, creation and destruction.
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "drivers/driver.h"
#include "user/internal.h"

namespace winapi::user {

namespace {

// Where and how large a top-level window given CW_USEDEFAULT becomes (outer rectangle).
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

struct WindowTable {
    std::unordered_map<HWND, WindowPtr> windows;
    std::vector<HWND> topLevels;  // top of the Z order first
    uintptr_t nextHandle = 0x10010;
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

// Call with the USER lock held.
WindowPtr FindLocked(HWND hwnd) {
    auto& windows = Table().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second;
}

std::vector<HWND>& SiblingsLocked(const Window& window) {
    if (window.parent != nullptr) {
        if (auto parent = FindLocked(window.parent)) return parent->children;
    }
    return Table().topLevels;
}

// The index just below the last topmost window among top-level siblings.
size_t BelowTopmostLocked(const std::vector<HWND>& siblings) {
    size_t index = 0;
    while (index < siblings.size()) {
        auto sibling = FindLocked(siblings[index]);
        if (sibling == nullptr || (sibling->exStyle & WS_EX_TOPMOST) == 0) break;
        ++index;
    }
    return index;
}

void MarkDestroying(HWND hwnd) {
    if (auto window = LookupWindow(hwnd)) window->destroying = true;
    for (HWND child : ChildrenOf(hwnd)) MarkDestroying(child);
}

// WM_DESTROY goes to a parent before its children.
void SendDestroy(HWND hwnd) {
    auto window = LookupWindow(hwnd);
    if (window == nullptr) return;
    Send(*window, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(hwnd)) SendDestroy(child);
}

// WM_NCDESTROY goes to children before their parent; then the handle is gone.
void FreeWindow(HWND hwnd) {
    auto window = LookupWindow(hwnd);
    if (window == nullptr) return;
    for (HWND child : ChildrenOf(hwnd)) FreeWindow(child);
    Send(*window, WM_NCDESTROY, 0, 0);
    window->destroyed = true;
    DropFocusWithin(*window);
    ReleaseSurface(*window);
    {
        auto lock = LockUser();
        auto& siblings = SiblingsLocked(*window);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
        Table().windows.erase(hwnd);
        window->windowClass->windows--;
    }
    RemoveWindowMessages(hwnd);
    CurrentDriver().DestroyNativeWindow(hwnd);
}

}  // namespace

std::unique_lock<std::mutex> LockUser() {
    static std::mutex mutex;
    return std::unique_lock<std::mutex>(mutex);
}

// Any live window, whatever its thread; null for anything else.
WindowPtr LookupWindow(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    auto lock = LockUser();
    auto window = FindLocked(hwnd);
    return window != nullptr && !window->destroyed ? window : nullptr;
}

// A live window of the calling thread; otherwise null with ERROR_INVALID_WINDOW_HANDLE
// or, for another thread's window, ERROR_ACCESS_DENIED.
WindowPtr OwnWindow(HWND hwnd) {
    auto window = LookupWindow(hwnd);
    if (window == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    if (window->thread != GetCurrentThreadId()) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    return window;
}

// The window's children, top of the Z order first.
std::vector<HWND> ChildrenOf(HWND hwnd) {
    auto lock = LockUser();
    auto window = FindLocked(hwnd);
    return window == nullptr ? std::vector<HWND>{} : window->children;
}

// The thread's top-level windows, top of the Z order first (every thread's for 0).
std::vector<HWND> TopLevelWindows(DWORD thread) {
    auto lock = LockUser();
    std::vector<HWND> result;
    for (HWND hwnd : Table().topLevels) {
        auto window = FindLocked(hwnd);
        if (window != nullptr && (thread == 0 || window->thread == thread)) {
            result.push_back(hwnd);
        }
    }
    return result;
}

// Every live window of the thread, parents before their children, in Z order.
std::vector<WindowPtr> ThreadWindows(DWORD thread) {
    auto lock = LockUser();
    std::vector<WindowPtr> result;
    std::function<void(HWND)> visit = [&](HWND hwnd) {
        auto window = FindLocked(hwnd);
        if (window == nullptr) return;
        if (window->thread == thread && !window->destroyed) result.push_back(window);
        for (HWND child : window->children) visit(child);
    };
    for (HWND hwnd : Table().topLevels) visit(hwnd);
    return result;
}

// Moves the window among its siblings. Topmost top-level windows stay above the others;
// an insert-after handle that is no sibling leaves the order as it was.
void Reorder(Window& window, HWND insertAfter) {
    auto lock = LockUser();
    auto& siblings = SiblingsLocked(window);
    auto self = std::find(siblings.begin(), siblings.end(), window.handle);
    if (self == siblings.end()) return;
    size_t oldIndex = static_cast<size_t>(self - siblings.begin());
    siblings.erase(self);
    bool topLevel = window.parent == nullptr;
    size_t index = oldIndex;
    if (insertAfter == HWND_TOPMOST && topLevel) {
        window.exStyle |= WS_EX_TOPMOST;
        index = 0;
    } else if (insertAfter == HWND_NOTOPMOST && topLevel) {
        window.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        index = BelowTopmostLocked(siblings);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
               insertAfter == HWND_NOTOPMOST) {
        bool topmost = topLevel && (window.exStyle & WS_EX_TOPMOST) != 0;
        index = topLevel && !topmost ? BelowTopmostLocked(siblings) : 0;
    } else if (insertAfter == HWND_BOTTOM) {
        index = siblings.size();
    } else {
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (after != siblings.end()) index = static_cast<size_t>(after - siblings.begin()) + 1;
    }
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), window.handle);
}

// True when hwnd is ancestor or lies below it.
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd) {
    auto lock = LockUser();
    for (auto window = FindLocked(hwnd); window != nullptr; window = FindLocked(window->parent)) {
        if (window->handle == ancestor) return true;
    }
    return false;
}

// The top-level window at the root of hwnd's tree.
HWND RootOf(HWND hwnd) {
    auto lock = LockUser();
    auto window = FindLocked(hwnd);
    while (window != nullptr && window->parent != nullptr) window = FindLocked(window->parent);
    return window == nullptr ? nullptr : window->handle;
}

// Calls the window's current procedure on this thread.
LRESULT Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = window.proc;
    return proc == nullptr ? 0 : proc(window.handle, message, wParam, lParam);
}

}  // namespace winapi::user

using namespace winapi::user;

// Creates a window of a registered class, sending WM_NCCREATE and WM_CREATE to the class
// procedure; with WS_VISIBLE it is then shown, which sends the first WM_SIZE and WM_MOVE.
// NULL with ERROR_CANNOT_FIND_WND_CLASS, ERROR_TLW_WITH_WSCHILD (WS_CHILD without a
// parent), the parent's lookup error, or when WM_NCCREATE returns FALSE or WM_CREATE -1.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
    auto cls = FindClass(lpClassName);
    if (cls == nullptr) {
        SetLastError(kErrorCannotFindWndClass);
        return nullptr;
    }
    WindowPtr parent;
    if (hWndParent != nullptr && (parent = OwnWindow(hWndParent)) == nullptr) return nullptr;
    bool child = (dwStyle & WS_CHILD) != 0;
    if (child && parent == nullptr) {
        SetLastError(kErrorTlwWithWsChild);
        return nullptr;
    }

    DWORD style = dwStyle;
    // An overlapped window always has a caption and clips its siblings.
    if (!child && (style & WS_POPUP) == 0) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    auto window = std::make_shared<Window>();
    window->thread = GetCurrentThreadId();
    window->windowClass = cls;
    window->proc = cls->info.lpfnWndProc;
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = dwExStyle;
    window->instance = hInstance;
    window->id = child ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
    window->extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
    window->parent = child ? hWndParent : nullptr;
    window->owner = !child && hWndParent != nullptr ? RootOf(hWndParent) : nullptr;
    window->frame = FrameFor(style);

    if (X == CW_USEDEFAULT) {
        X = child ? 0 : kDefaultX;
        Y = child ? 0 : kDefaultY;
    }
    if (nWidth == CW_USEDEFAULT) {
        nWidth = child ? 0 : kDefaultWidth;
        nHeight = child ? 0 : kDefaultHeight;
    }
    // The outer rectangle holds at least the frame: the client area is never negative.
    nWidth = std::max<int>(nWidth, window->frame.left + window->frame.right);
    nHeight = std::max<int>(nHeight, window->frame.top + window->frame.bottom);
    window->rect = RECT{X, Y, X + nWidth, Y + nHeight};

    HWND hwnd;
    {
        auto lock = LockUser();
        auto& table = Table();
        hwnd = reinterpret_cast<HWND>(table.nextHandle);
        table.nextHandle += 4;
        window->handle = hwnd;
        table.windows.emplace(hwnd, window);
        if (child) {
            // A new child goes to the bottom: siblings keep the order they were made in.
            parent->children.push_back(hwnd);
        } else {
            auto& tops = table.topLevels;
            size_t index = (dwExStyle & WS_EX_TOPMOST) != 0 ? 0 : BelowTopmostLocked(tops);
            tops.insert(tops.begin() + static_cast<std::ptrdiff_t>(index), hwnd);
        }
        cls->windows++;
    }
    winapi::CurrentDriver().CreateNativeWindow(hwnd, window->parent, window->rect,
                                               ClientRectInParent(*window));

    CREATESTRUCTW create = {lpParam,
                            hInstance,
                            hMenu,
                            hWndParent,
                            nHeight,
                            nWidth,
                            Y,
                            X,
                            static_cast<LONG>(dwStyle),
                            lpWindowName,
                            lpClassName,
                            dwExStyle};
    if (!Send(*window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        FreeWindow(hwnd);
        return nullptr;
    }
    if (window->destroyed) return nullptr;
    if (Send(*window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (window->destroyed) return nullptr;
    if ((dwStyle & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
    return window->destroyed ? nullptr : hwnd;
}

// Destroys a window of the calling thread and everything below it: a visible window is
// hidden first, WM_DESTROY goes to the parent before its children, WM_NCDESTROY to the
// children before the parent, both with each window's own handle; then the handles, their
// DCs, native windows and queued messages are gone. FALSE for a window that is not the
// calling thread's.
BOOL DestroyWindow(HWND hWnd) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return FALSE;
    // Already on its way out (a handler of its own destruction asked again).
    if (window->destroying) return TRUE;
    MarkDestroying(hWnd);
    if ((window->style & WS_VISIBLE) != 0) {
        PlaceWindow(window, nullptr, 0, 0, 0, 0,
                    SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE,
                    false);
    }
    SendDestroy(hWnd);
    FreeWindow(hWnd);
    return TRUE;
}

// True for a live window of any thread.
BOOL IsWindow(HWND hWnd) {
    return LookupWindow(hWnd) != nullptr;
}

// True when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hWnd) {
    auto window = OwnWindow(hWnd);
    return window != nullptr && IsShown(*window);
}

// The parent of a child window, the owner of a popup window, otherwise NULL.
HWND GetParent(HWND hWnd) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return nullptr;
    if ((window->style & WS_CHILD) != 0) return window->parent;
    if ((window->style & WS_POPUP) != 0) return window->owner;
    return nullptr;
}

// Calls lpEnumFunc for every window below hWndParent, each child followed by its own
// descendants, in Z order, until it returns FALSE. A null parent enumerates the top-level
// windows. Windows destroyed during the walk are skipped.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (lpEnumFunc == nullptr) return FALSE;
    if (hWndParent == nullptr) {
        for (HWND hwnd : TopLevelWindows(0)) {
            if (IsWindow(hwnd) && !lpEnumFunc(hwnd, lParam)) break;
        }
        return TRUE;
    }
    std::function<bool(HWND)> walk = [&](HWND parent) {
        for (HWND child : ChildrenOf(parent)) {
            if (!IsWindow(child)) continue;
            if (!lpEnumFunc(child, lParam) || !walk(child)) return false;
        }
        return true;
    };
    walk(hWndParent);
    return TRUE;
}
