// The in-memory display driver: native windows are records, the screen of each window is
// a frame buffer that receives what USER presents, and input comes from an injected queue.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "drivers/driver.h"

namespace winapi::headless {

// What the screen shows of one window.
struct NativeWindow {
    HWND parent = nullptr;
    RECT outer = {};
    RECT client = {};  // same coordinates as outer
    bool visible = false;
    std::string title;
    int width = 0;  // frame size: the client area's
    int height = 0;
    std::vector<uint32_t> frame;  // blue, green, red, unused; top row first
    int presents = 0;
};

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};

class HeadlessDriver : public DisplayDriver {
  public:
    void CreateNativeWindow(HWND hwnd, HWND parent, const RECT& outer, const RECT& client) override;
    void DestroyNativeWindow(HWND hwnd) override;
    void SetTitle(HWND hwnd, const std::string& utf8) override;
    void SetVisible(HWND hwnd, bool visible) override;
    void SetPlacement(HWND hwnd, const RECT& outer, const RECT& client) override;
    void Present(HWND hwnd, const SurfaceView& surface, const RECT& rect) override;
    bool PollEvents() override;
    void WaitEvents(int wake) override;
    // Writes the box to standard error, records it and answers with the next scripted
    // answer, else IDOK.
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;

    // Queues input for the pump of the window's thread, and wakes that thread.
    void Inject(const input::Event& event);
    // A copy of the window's record; false when there is none.
    bool Snapshot(HWND hwnd, NativeWindow& out);
    std::vector<MessageBoxRecord> MessageBoxes();
    void QueueAnswer(int answer);
    // Forgets waiting events, message boxes and answers; windows stay.
    void Reset();

    // The canvas of a scripted run is the first top-level window shown. Blocks until there
    // is one and its thread has looked for input since: a program loads its pictures
    // before its loop, so waits counted from then do not depend on how long that took.
    HWND WaitForCanvas();
    // Queues input for the canvas; false once the canvas is gone or the run has ended.
    bool InjectIntoCanvas(input::Event event);
    // What the canvas shows, or showed last before it went; false when it was never shown.
    bool CanvasFrame(NativeWindow& out);
    // The process is ending: no more input for the canvas.
    void EndScript();

  private:
    std::mutex mutex_;
    std::map<HWND, NativeWindow> windows_;
    std::deque<input::Event> events_;
    std::vector<MessageBoxRecord> boxes_;
    std::deque<int> answers_;
    std::condition_variable canvasShown_;
    HWND canvas_ = nullptr;
    bool canvasLooked_ = false;  // the canvas's thread polled for input after it was shown
    bool canvasGone_ = false;
    bool scriptEnded_ = false;
    NativeWindow lastCanvas_;
};

// The process's headless driver (the default display driver).
HeadlessDriver& Driver();

// Writes the window's presented frame as a binary PPM (P6) image; false when there is no
// such window or the file cannot be written.
bool DumpFrame(HWND hwnd, const char* path);

}  // namespace winapi::headless
