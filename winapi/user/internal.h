// USER's shared state: window classes, window objects and the per-thread queues.
// Locking: one mutex guards the tables, the window tree and the queues, and is never held
// while a window procedure or the display driver runs. A window's other fields belong to
// the thread that created it; calls from other threads are refused (PostMessageW and
// IsWindow excepted).
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winapi::user {

// Error codes of the real system that USER reports through SetLastError.
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorTlwWithWsChild = 1406;
constexpr DWORD kErrorCannotFindWndClass = 1407;
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorClassHasWindows = 1412;
constexpr DWORD kErrorInvalidIndex = 1413;
constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr DWORD kErrorResourceNameNotFound = 1814;

// WINDOWPOS flags the system adds for WM_WINDOWPOSCHANGED when the client area kept its
// size or its position (DefWindowProcW then sends no WM_SIZE or WM_MOVE).
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

std::unique_lock<std::mutex> LockUser();

// Two 16-bit values in an lParam, as WM_SIZE, WM_MOVE and the mouse messages carry them.
inline LPARAM PackPair(int low, int high) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}

struct WindowClass {
    ATOM atom = 0;
    WNDCLASSW info = {};
    std::u16string name;
    std::u16string menuName;
    int windows = 0;  // live windows of the class; guarded by the USER lock
};

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;  // cbWndExtra bytes
    HWND parent = nullptr;             // for WS_CHILD windows
    HWND owner = nullptr;              // for top-level windows created with a parent handle
    std::vector<HWND> children;        // top of the Z order first; guarded by the USER lock
    RECT rect = {};                    // outer rectangle in the parent's client coordinates
                                       // (screen coordinates for a top-level window)
    RECT frame = {};                   // frame thickness on each side
    std::u16string title;
    bool shownOnce = false;
    bool destroying = false;
    bool destroyed = false;
    RECT update = {};  // bounding box of the update region, client coordinates
    bool eraseDue = false;
    RECT eraseArea = {};  // what DefWindowProcW(WM_ERASEBKGND) fills while BeginPaint erases
    HDC dc = nullptr;
    bool dcHeld = false;        // given out by GetDC and not released: presented at every pump
    unsigned paintsEnded = 0;   // EndPaint calls, so WM_PAINT does not present twice
    HWND savedFocus = nullptr;  // of a top-level window: the focus inside it when the
                                // display's keyboard focus left it
};

using WindowPtr = std::shared_ptr<Window>;

// --- class.cpp
std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
void ForgetClasses();

// --- window.cpp
// Any live window, whatever its thread; null for anything else.
WindowPtr LookupWindow(HWND hwnd);
// A live window of the calling thread; otherwise null with the last error set.
WindowPtr OwnWindow(HWND hwnd);
// Snapshots of the tree, top of the Z order first.
std::vector<HWND> ChildrenOf(HWND hwnd);
std::vector<HWND> TopLevelWindows(DWORD thread);
// Every live window of the thread, parents before their children.
std::vector<WindowPtr> ThreadWindows(DWORD thread);
// Moves a window within its siblings as SetWindowPos's hWndInsertAfter asks.
void Reorder(Window& window, HWND insertAfter);
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd);
HWND RootOf(HWND hwnd);
// Calls the window's current procedure on this thread.
LRESULT Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// --- window_pos.cpp
RECT FrameFor(DWORD style);
RECT ClientRectInParent(const Window& window);
SIZE ClientSize(const Window& window);
POINT ClientScreenOrigin(const Window& window);
bool IsShown(const Window& window);  // the window and all its ancestors have WS_VISIBLE
BOOL PlaceWindow(const WindowPtr& window, HWND insertAfter, int x, int y, int cx, int cy,
                 UINT flags, bool fromDriver);

// --- message_queue.cpp
struct QueuedInput {
    MSG msg;
    char16_t text;  // for a key press: what the driver said it types (0: not said)
};

struct ThreadState {
    DWORD id = 0;
    std::deque<MSG> posted;         // PostMessageW and PostThreadMessageW; USER lock
    std::deque<QueuedInput> input;  // from the display driver; USER lock
    bool quitPending = false;
    int quitCode = 0;
    // Readable while something came for the thread since it last woke: made at its first
    // wait, closed when the thread ends; -1 without. USER lock.
    int wake = -1;
    // Touched by the owning thread only: the focus, and the keyboard as of the last key
    // message taken from the queue (what TranslateMessage goes by).
    HWND focus = nullptr;
    bool keyDown[256] = {};
    char16_t keyText[256] = {};
};
ThreadState& CurrentThread();
// The queue of a thread that has one, or null; call with the USER lock held.
ThreadState* FindThreadLocked(DWORD thread);
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, char16_t text = 0);
void RemoveWindowMessages(HWND hwnd);
void ResetQueue(ThreadState& thread);
DWORD MessageTime();

// --- paint.cpp
HDC WindowDC(Window& window);
void ResizeSurface(Window& window);
void InvalidateClient(Window& window, const RECT* rect, bool erase);
void Present(Window& window, const RECT& rect);
void PresentHeldSurfaces();
HWND NextWindowToPaint(DWORD thread, HWND filter);
void ReleaseSurface(Window& window);

// --- focus.cpp
// Takes the focus away silently when it lies in a window that is going away.
void DropFocusWithin(Window& window);

// --- text.cpp
void StoreTitle(Window& window, LPCWSTR text);
std::string ToUtf8(std::u16string_view text);

// --- input.cpp
POINT CursorPos();
char16_t CharForKey(UINT vk);
void ResetInput();

}  // namespace winapi::user
