// Message queues, one per thread: posting, sending and taking messages.
// A thread's messages come out in this order: posted messages in the order posted, then
// input from the display driver in the order it happened, then the quit message of
// PostQuitMessage, then WM_PAINT for a visible window with a non-empty update region.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

#include "drivers/driver.h"
#include "user/internal.h"

namespace winapi::user {

namespace {

std::unordered_map<DWORD, std::unique_ptr<ThreadState>>& Threads() {
    static std::unordered_map<DWORD, std::unique_ptr<ThreadState>> threads;
    return threads;
}

thread_local ThreadState* currentThread = nullptr;

// Closes the calling thread's wake-up when the thread ends, so that no later post writes
// to a descriptor number the process has given to something else.
struct WakeOwner {
    ThreadState* thread = nullptr;
    ~WakeOwner() {
        if (thread == nullptr) return;
        auto lock = LockUser();
        if (thread->wake < 0) return;
        close(thread->wake);
        thread->wake = -1;
    }
};
thread_local WakeOwner wakeOwner;

// Signals a thread that something came for it, unless it is the calling thread (which is
// not waiting). Call with the USER lock held.
void WakeLocked(const ThreadState& thread) {
    if (thread.wake < 0 || thread.id == GetCurrentThreadId()) return;
    uint64_t one = 1;
    // Only a full counter fails, and that one wakes the thread as well.
    [[maybe_unused]] ssize_t written = write(thread.wake, &one, sizeof one);
}

// The thread's queue, made on first need; call with the USER lock held.
ThreadState& ThreadLocked(DWORD thread) {
    auto& slot = Threads()[thread];
    if (slot == nullptr) {
        slot = std::make_unique<ThreadState>();
        slot->id = thread;
    }
    return *slot;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// A window filter of (HWND)-1 takes only messages posted to the thread itself.
bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (msg.hwnd != nullptr) return false;
    } else if (filter != nullptr && msg.hwnd != filter) {
        return false;
    }
    return InRange(msg.message, filterMin, filterMax);
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, MessageTime(), CursorPos()};
}

// Takes the first matching message of one queue; call with the USER lock held.
bool TakeLocked(std::deque<MSG>& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax,
                bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, filter, filterMin, filterMax)) continue;
        *out = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

// Takes the first matching input message; a key message taken for good updates the
// thread's keyboard state. Call with the USER lock held.
bool TakeInputLocked(ThreadState& thread, MSG* out, HWND filter, UINT filterMin, UINT filterMax,
                     bool remove) {
    auto& queue = thread.input;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(it->msg, filter, filterMin, filterMax)) continue;
        *out = it->msg;
        if (!remove) return true;
        UINT message = it->msg.message;
        auto vk = static_cast<size_t>(it->msg.wParam & 0xFF);
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
            thread.keyDown[vk] = true;
            thread.keyText[vk] = it->text;
        } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
            thread.keyDown[vk] = false;
            thread.keyText[vk] = 0;
        }
        queue.erase(it);
        return true;
    }
    return false;
}

}  // namespace

// The calling thread's queue, made on first need.
ThreadState& CurrentThread() {
    if (currentThread == nullptr) {
        auto lock = LockUser();
        currentThread = &ThreadLocked(GetCurrentThreadId());
    }
    return *currentThread;
}

ThreadState* FindThreadLocked(DWORD thread) {
    auto it = Threads().find(thread);
    return it == Threads().end() ? nullptr : it->second.get();
}

// Queues input for the window's thread, behind earlier input; ignored for a dead window.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, char16_t text) {
    auto window = LookupWindow(hwnd);
    if (window == nullptr) return;
    MSG msg = MakeMessage(hwnd, message, wParam, lParam);
    auto lock = LockUser();
    ThreadState& thread = ThreadLocked(window->thread);
    thread.input.push_back(QueuedInput{msg, text});
    WakeLocked(thread);
}

// Drops every queued message of a window that is being destroyed.
void RemoveWindowMessages(HWND hwnd) {
    auto lock = LockUser();
    for (auto& [id, state] : Threads()) {
        std::erase_if(state->posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
        std::erase_if(state->input,
                      [hwnd](const QueuedInput& input) { return input.msg.hwnd == hwnd; });
    }
}

// Empties a queue and forgets its quit message and keyboard state.
void ResetQueue(ThreadState& thread) {
    auto lock = LockUser();
    thread.posted.clear();
    thread.input.clear();
    thread.quitPending = false;
    thread.quitCode = 0;
    std::fill(std::begin(thread.keyDown), std::end(thread.keyDown), false);
    std::fill(std::begin(thread.keyText), std::end(thread.keyText), u'\0');
}

// Milliseconds since the process started using USER, as MSG::time carries them.
DWORD MessageTime() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace winapi::user

namespace winapi::input {

using namespace winapi::user;

void WakeThread(DWORD thread) {
    auto lock = LockUser();
    if (ThreadState* state = FindThreadLocked(thread)) WakeLocked(*state);
}

// The first wait only makes the thread's wake-up and returns: what came before it was
// not signalled, so the caller looks at its queue once more. A process out of descriptors
// gets none, and its thread looks every millisecond instead.
void WaitForMessages() {
    ThreadState& thread = CurrentThread();
    int wake;
    {
        auto lock = LockUser();
        if (thread.wake < 0) {
            thread.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            wakeOwner.thread = &thread;
            if (thread.wake >= 0) return;
        }
        wake = thread.wake;
    }
    if (wake < 0) {
        Sleep(1);
        return;
    }
    winapi::CurrentDriver().WaitEvents(wake);
    uint64_t count;
    [[maybe_unused]] ssize_t drained = read(wake, &count, sizeof count);
}

}  // namespace winapi::input

using namespace winapi::user;

// Queues a message for the window's thread; a null window posts to the calling thread.
// FALSE with ERROR_INVALID_WINDOW_HANDLE for anything else that is not a window.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == nullptr) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    auto window = LookupWindow(hWnd);
    if (window == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    MSG msg = MakeMessage(hWnd, Msg, wParam, lParam);
    auto lock = LockUser();
    ThreadState& thread = ThreadLocked(window->thread);
    thread.posted.push_back(msg);
    WakeLocked(thread);
    return TRUE;
}

// Queues a window-less message for a thread. FALSE with ERROR_INVALID_THREAD_ID for a
// thread that has no queue (the calling thread always gets one).
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (idThread == GetCurrentThreadId()) CurrentThread();
    MSG msg = MakeMessage(nullptr, Msg, wParam, lParam);
    auto lock = LockUser();
    ThreadState* state = FindThreadLocked(idThread);
    if (state == nullptr) {
        SetLastError(kErrorInvalidThreadId);
        return FALSE;
    }
    state->posted.push_back(msg);
    WakeLocked(*state);
    return TRUE;
}

// Makes the calling thread's queue yield WM_QUIT with this exit code once nothing posted
// is left before it.
void PostQuitMessage(int nExitCode) {
    ThreadState& thread = CurrentThread();
    auto lock = LockUser();
    thread.quitPending = true;
    thread.quitCode = nExitCode;
}

// Calls the window's procedure at once and returns its result. 0 with
// ERROR_INVALID_WINDOW_HANDLE for no window, and with ERROR_ACCESS_DENIED for a window of
// another thread: sending across threads is not supported.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto window = OwnWindow(hWnd);
    if (window == nullptr) return 0;
    return Send(*window, Msg, wParam, lParam);
}

// Takes the next message of the calling thread in queue order (see the top of this file),
// after turning waiting driver events into input and presenting window DCs in use. A
// window filter takes that window's messages, (HWND)-1 only thread messages; the range
// filter (both 0: everything) applies to all but WM_QUIT. WM_PAINT stays until the update
// region is validated. FALSE when nothing matches, or for a filter window that is not the
// calling thread's.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (lpMsg == nullptr) return FALSE;
    bool threadOnly = hWnd == reinterpret_cast<HWND>(-1);
    if (hWnd != nullptr && !threadOnly && OwnWindow(hWnd) == nullptr) return FALSE;
    ThreadState& thread = CurrentThread();
    winapi::CurrentDriver().PollEvents();
    PresentHeldSurfaces();
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    MSG quit = MakeMessage(nullptr, WM_QUIT, 0, 0);
    {
        auto lock = LockUser();
        if (TakeLocked(thread.posted, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove) ||
            TakeInputLocked(thread, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) {
            return TRUE;
        }
        if (thread.quitPending && (hWnd == nullptr || threadOnly)) {
            quit.wParam = static_cast<WPARAM>(thread.quitCode);
            *lpMsg = quit;
            if (remove) thread.quitPending = false;
            return TRUE;
        }
    }
    if (threadOnly || !InRange(WM_PAINT, wMsgFilterMin, wMsgFilterMax)) return FALSE;
    HWND paint = NextWindowToPaint(thread.id, hWnd);
    if (paint == nullptr) return FALSE;
    *lpMsg = MakeMessage(paint, WM_PAINT, 0, 0);
    return TRUE;
}

// Waits for and takes the next message as PeekMessageW with PM_REMOVE would. FALSE for
// WM_QUIT, -1 for a filter window that is not the calling thread's, otherwise TRUE.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (lpMsg == nullptr) return -1;
    if (hWnd != nullptr && hWnd != reinterpret_cast<HWND>(-1) && OwnWindow(hWnd) == nullptr) {
        return -1;
    }
    while (!PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) {
        winapi::input::WaitForMessages();
    }
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}
