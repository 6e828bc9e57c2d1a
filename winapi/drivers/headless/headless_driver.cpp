// The in-memory display driver.
#include "drivers/headless/headless_driver.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace winapi::headless {

namespace {

// Gives a frame a new size; what was shown stays at the top-left, the rest is black.
void ResizeFrame(NativeWindow& window) {
    int width = std::max<int>(window.client.right - window.client.left, 0);
    int height = std::max<int>(window.client.bottom - window.client.top, 0);
    if (width == window.width && height == window.height) return;
    std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < std::min(height, window.height); ++y) {
        std::copy_n(window.frame.begin() + static_cast<std::ptrdiff_t>(y) * window.width,
                    std::min(width, window.width),
                    frame.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    window.frame = std::move(frame);
    window.width = width;
    window.height = height;
}

}  // namespace

void HeadlessDriver::CreateNativeWindow(HWND hwnd, HWND parent, const RECT& outer,
                                        const RECT& client) {
    std::lock_guard<std::mutex> lock(mutex_);
    NativeWindow& window = windows_[hwnd];
    window = NativeWindow{};
    window.parent = parent;
    window.outer = outer;
    window.client = client;
    ResizeFrame(window);
}

void HeadlessDriver::DestroyNativeWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    // A scripted run's pictures after the canvas is gone show it as it was last seen.
    if (hwnd == canvas_ && !canvasGone_) {
        lastCanvas_ = std::move(it->second);
        canvasGone_ = true;
    }
    windows_.erase(it);
}

void HeadlessDriver::SetTitle(HWND hwnd, const std::string& utf8) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.title = utf8;
}

void HeadlessDriver::SetVisible(HWND hwnd, bool visible) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    it->second.visible = visible;
    if (visible && canvas_ == nullptr && it->second.parent == nullptr) {
        canvas_ = hwnd;
        canvasShown_.notify_all();
    }
}

void HeadlessDriver::SetPlacement(HWND hwnd, const RECT& outer, const RECT& client) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    it->second.outer = outer;
    it->second.client = client;
    ResizeFrame(it->second);
}

// Copies the rectangle, clipped to the frame and the surface, into the frame.
void HeadlessDriver::Present(HWND hwnd, const SurfaceView& surface, const RECT& rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || surface.bits == nullptr) return;
    NativeWindow& window = it->second;
    int left = std::max<int>(rect.left, 0);
    int top = std::max<int>(rect.top, 0);
    int right = std::min({static_cast<int>(rect.right), window.width, surface.width});
    int bottom = std::min({static_cast<int>(rect.bottom), window.height, surface.height});
    for (int y = top; y < bottom; ++y) {
        const uint8_t* source = surface.bits + static_cast<ptrdiff_t>(y) * surface.stride +
                                static_cast<ptrdiff_t>(left) * 4;
        uint32_t* target = window.frame.data() + static_cast<ptrdiff_t>(y) * window.width + left;
        if (right > left) std::memcpy(target, source, static_cast<size_t>(right - left) * 4);
    }
    window.presents++;
}

// Delivers, in order, the events of windows that the calling thread owns; events of
// windows that are gone are dropped, those of other threads wait for their pumps.
bool HeadlessDriver::PollEvents() {
    std::vector<input::Event> mine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        DWORD self = GetCurrentThreadId();
        if (canvas_ != nullptr && !canvasLooked_ && input::WindowThread(canvas_) == self) {
            canvasLooked_ = true;
            canvasShown_.notify_all();
        }
        for (auto it = events_.begin(); it != events_.end();) {
            DWORD owner = input::WindowThread(it->hwnd);
            if (owner == self) mine.push_back(*it);
            it = owner == self || owner == 0 ? events_.erase(it) : std::next(it);
        }
    }
    for (const input::Event& event : mine) {
        if (event.kind == input::Event::Kind::Placement) {
            // The native window moved by itself; its frame keeps the same thickness.
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = windows_.find(event.hwnd);
            if (it != windows_.end()) {
                NativeWindow& window = it->second;
                RECT inset = {window.client.left - window.outer.left,
                              window.client.top - window.outer.top,
                              window.outer.right - window.client.right,
                              window.outer.bottom - window.client.bottom};
                window.outer = event.rect;
                window.client =
                    RECT{event.rect.left + inset.left, event.rect.top + inset.top,
                         event.rect.right - inset.right, event.rect.bottom - inset.bottom};
                ResizeFrame(window);
            }
        }
        input::Deliver(event);
    }
    return !mine.empty();
}

// Input comes only through Inject, which wakes the window's thread.
void HeadlessDriver::WaitEvents(int wake) {
    pollfd descriptor = {wake, POLLIN, 0};
    poll(&descriptor, 1, -1);
}

// Shown on standard error, where a test that watches a dying process can see it:
//   message box over "<owner's title>" (visible|hidden)   or   message box without owner
//   <caption>
//   <text>
int HeadlessDriver::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(owner);
    if (it == windows_.end()) {
        std::fprintf(stderr, "message box without owner\n%s\n%s\n", caption, text);
    } else {
        std::fprintf(stderr, "message box over \"%s\" (%s)\n%s\n%s\n", it->second.title.c_str(),
                     it->second.visible ? "visible" : "hidden", caption, text);
    }
    std::fflush(stderr);
    boxes_.push_back(MessageBoxRecord{owner, text, caption, type});
    if (answers_.empty()) return IDOK;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void HeadlessDriver::Inject(const input::Event& event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    input::WakeThread(input::WindowThread(event.hwnd));
}

HWND HeadlessDriver::WaitForCanvas() {
    std::unique_lock<std::mutex> lock(mutex_);
    canvasShown_.wait(lock, [this] { return canvas_ != nullptr && canvasLooked_; });
    return canvas_;
}

// Wakes the canvas's thread under the lock (USER's lock comes after ours, as in
// PollEvents): once EndScript has returned, this thread no longer touches USER, whose
// state goes away as the process ends.
bool HeadlessDriver::InjectIntoCanvas(input::Event event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (canvas_ == nullptr || canvasGone_ || scriptEnded_) return false;
    event.hwnd = canvas_;
    events_.push_back(event);
    input::WakeThread(input::WindowThread(event.hwnd));
    return true;
}

bool HeadlessDriver::CanvasFrame(NativeWindow& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (canvas_ == nullptr) return false;
    out = canvasGone_ ? lastCanvas_ : windows_[canvas_];
    return true;
}

void HeadlessDriver::EndScript() {
    std::lock_guard<std::mutex> lock(mutex_);
    scriptEnded_ = true;
}

bool HeadlessDriver::Snapshot(HWND hwnd, NativeWindow& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return false;
    out = it->second;
    return true;
}

std::vector<MessageBoxRecord> HeadlessDriver::MessageBoxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

void HeadlessDriver::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

void HeadlessDriver::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    boxes_.clear();
    answers_.clear();
}

HeadlessDriver& Driver() {
    // Never destroyed: windows may outlive static destruction.
    static HeadlessDriver* const driver = new HeadlessDriver;
    return *driver;
}

}  // namespace winapi::headless
