// The stamp program on an X server (Xvfb) against a minimal Xlib program that draws the
// same picture with XPutImage: the time from a synthesized click (XTest) to the stamped
// pixels being readable from the server, and from process start to the first painted
// frame. A third subject, a plain Win32 program with a GetMessageW loop on the same
// driver, shows what the driver and USER add without the stamp program's sleeps.
// Wall-clock figures; the table at the end holds the click target:
// stamp <= 1.3 x reference + one pump turn.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/e2e/x_harness.h"
#include "bench_common.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using e2e::Clock;
using std::chrono::milliseconds;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Set in the environment of this binary started again as the minimal Xlib program
// ("xlib") or the Win32 program ("win32").
constexpr char kSubjectSwitch[] = "ORVIK_CLICK_BENCH_SUBJECT";
constexpr double kClickRatio = 1.3;

// --- The minimal Xlib program: the picture in a window at 200, 100 like the stamp
// program's, every button press blends the stamp into it and sends the changed
// rectangle with XPutImage.
int RunReference() {
    e2e::Picture london = e2e::LoadPicture("london.png");
    e2e::Picture stamp = e2e::LoadPicture("stamp.png");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || london.width == 0 || stamp.width == 0) return 2;
    std::vector<uint32_t> canvas = e2e::Background(london, kWidth, kHeight);
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 200, 100, kWidth,
                                        kHeight, 0, 0, 0);
    XStoreName(display, window, "Reference");
    XSelectInput(display, window, ExposureMask | ButtonPressMask);
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen),
                     static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                     reinterpret_cast<char*>(canvas.data()), kWidth, kHeight, 32, kWidth * 4);
    GC gc = DefaultGC(display, screen);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose) {
            const XExposeEvent& e = event.xexpose;
            XPutImage(display, window, gc, image, e.x, e.y, e.x, e.y,
                      static_cast<unsigned>(e.width), static_cast<unsigned>(e.height));
        } else if (event.type == ButtonPress && event.xbutton.button <= Button3) {
            int x = event.xbutton.x;
            int y = event.xbutton.y;
            e2e::Stamp(canvas, kWidth, kHeight, stamp, x, y);
            int left = std::max(x - stamp.width / 2, 0);
            int top = std::max(y - stamp.height / 2, 0);
            int right = std::min(x - stamp.width / 2 + stamp.width, kWidth);
            int bottom = std::min(y - stamp.height / 2 + stamp.height, kHeight);
            if (right > left && bottom > top) {
                XPutImage(display, window, gc, image, left, top, left, top,
                          static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
            }
        }
        XFlush(display);
    }
}

// --- The Win32 program: the same window through USER and GDI, a procedure that blends
// the stamp at a press and invalidates its rectangle, WM_PAINT copying the picture with
// StretchDIBits, and a GetMessageW loop.
struct Win32Canvas {
    std::vector<uint32_t> pixels;
    e2e::Picture stamp;
};
Win32Canvas* win32Canvas = nullptr;

LRESULT CALLBACK Win32Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Canvas& canvas = *win32Canvas;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            int x = static_cast<int16_t>(LOWORD(lParam));
            int y = static_cast<int16_t>(HIWORD(lParam));
            e2e::Stamp(canvas.pixels, kWidth, kHeight, canvas.stamp, x, y);
            RECT changed = {x - canvas.stamp.width / 2, y - canvas.stamp.height / 2,
                            x - canvas.stamp.width / 2 + canvas.stamp.width,
                            y - canvas.stamp.height / 2 + canvas.stamp.height};
            InvalidateRect(hwnd, &changed, FALSE);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = kWidth;
            info.bmiHeader.biHeight = -kHeight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, canvas.pixels.data(),
                          &info, DIB_RGB_COLORS, SRCCOPY);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

int RunWin32() {
    e2e::Picture london = e2e::LoadPicture("london.png");
    Win32Canvas canvas{e2e::Background(london, kWidth, kHeight), e2e::LoadPicture("stamp.png")};
    if (london.width == 0 || canvas.stamp.width == 0) return 2;
    win32Canvas = &canvas;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Win32Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"clickbench";
    RegisterClassW(&windowClass);
    HWND hwnd = CreateWindowExW(0, u"clickbench", u"Win32", WS_OVERLAPPEDWINDOW, 200, 100, kWidth,
                                kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    RECT client;
    RECT outer;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    int frameWidth = (outer.right - outer.left) - client.right;
    int frameHeight = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(hwnd, nullptr, 200, 100, kWidth + frameWidth, kHeight + frameHeight,
                 SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// The benchmark binary is the other subjects too, started again with the switch set.
const bool kIsSubject = [] {
    const char* subject = std::getenv(kSubjectSwitch);
    if (subject == nullptr) return false;
    std::exit(std::string(subject) == "win32" ? RunWin32() : RunReference());
}();

// --- Driving either program.

struct Subject {
    const char* name;   // stamp, xlib or win32
    const char* title;  // its window's
};

const Subject kSubjects[] = {{"stamp", "Pelm 1"}, {"xlib", "Reference"}, {"win32", "Win32"}};

std::string ExecutableFolder() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string self(path, static_cast<size_t>(length));
    return self.substr(0, self.rfind('/'));
}

// One Xvfb for the whole run, ended at exit.
e2e::VirtualDisplay* Server() {
    static std::unique_ptr<e2e::VirtualDisplay> server = [] {
        auto started = std::make_unique<e2e::VirtualDisplay>();
        std::string error;
        if (!started->Start(error)) {
            std::fprintf(stderr, "click_bench: %s\n", error.c_str());
            started.reset();
        }
        return started;
    }();
    return server.get();
}

// Starts the subject from the assets folder: the stamp program built beside the
// benchmarks, or this binary as one of the other two.
bool StartSubject(e2e::Process& process, const Subject& subject) {
    std::string folder = ExecutableFolder();
    if (std::string(subject.name) == "stamp") {
        return process.Start({folder + "/../app/stamp"}, AssetsDir(), Server()->Name());
    }
    setenv(kSubjectSwitch, subject.name, 1);
    bool started = process.Start({folder + "/click_bench"}, AssetsDir(), Server()->Name());
    unsetenv(kSubjectSwitch);
    return started;
}

// Polls one pixel of the window until it has the value; false after 10 s.
bool WaitForPixel(Display* display, Window window, int x, int y, uint32_t value) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    do {
        std::vector<uint32_t> pixel = e2e::ReadPixels(display, window, e2e::Box{x, y, 1, 1});
        if (pixel.size() == 1 && pixel[0] == value) return true;
    } while (Clock::now() < deadline);
    return false;
}

// Per-run medians of each figure, for the table at the end.
std::map<std::string, std::vector<double>>& Medians() {
    static std::map<std::string, std::vector<double>> medians;
    return medians;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Record(const std::string& name, const std::vector<double>& seconds) {
    Medians()[name].push_back(Median(seconds));
}

// Click-to-pixels: a press and release with XTest at a new point each time (a grid of
// stamps that never overlap), timed until the stamp's centre pixel reads as the stamp
// program's maths say. The centre of the stamp is opaque: its value does not depend on
// what was under it.
void ClickToPixels(benchmark::State& state, const Subject* subject) {
    e2e::Picture london = e2e::LoadPicture(AssetsDir() + "/london.png");
    e2e::Picture stamp = e2e::LoadPicture(AssetsDir() + "/stamp.png");
    if (Server() == nullptr || london.width == 0 || stamp.width == 0) {
        state.SkipWithError("no Xvfb or no pictures");
        return;
    }
    Display* display = Server()->Connection();
    e2e::Process program;
    Window window = 0;
    std::vector<uint32_t> canvas = e2e::Background(london, kWidth, kHeight);
    if (StartSubject(program, *subject)) {
        window = e2e::WaitForWindow(display, subject->title, std::chrono::seconds(20));
    }
    if (window == 0 || !WaitForPixel(display, window, 320, 240, canvas[240 * kWidth + 320])) {
        state.SkipWithError("the program did not show its picture");
        return;
    }
    e2e::Box at = e2e::Geometry(display, window);
    std::vector<double> seconds;
    int index = 0;
    for (auto _ : state) {
        int x = 60 + (index % 6) * 100;
        int y = 50 + (index / 6 % 4) * 110;
        ++index;
        e2e::Stamp(canvas, kWidth, kHeight, stamp, x, y);
        Clock::time_point start = Clock::now();
        XTestFakeMotionEvent(display, -1, at.x + x, at.y + y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        bool shown = WaitForPixel(display, window, x, y, canvas[y * kWidth + x]);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("the stamp did not show");
            break;
        }
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    Record(std::string("ClickToPixels/") + subject->name, seconds);
}

// Start-to-first-frame: from starting the process to the picture's centre pixel being
// readable from the server; the process is killed untimed.
void StartToFirstFrame(benchmark::State& state, const Subject* subject) {
    e2e::Picture london = e2e::LoadPicture(AssetsDir() + "/london.png");
    if (Server() == nullptr || london.width == 0) {
        state.SkipWithError("no Xvfb or no picture");
        return;
    }
    Display* display = Server()->Connection();
    uint32_t centre = e2e::Background(london, kWidth, kHeight)[240 * kWidth + 320];
    std::vector<double> seconds;
    for (auto _ : state) {
        e2e::Process program;
        Clock::time_point start = Clock::now();
        Window window = 0;
        if (StartSubject(program, *subject)) {
            window = e2e::WaitForWindow(display, subject->title, std::chrono::seconds(20));
        }
        if (window == 0 || !WaitForPixel(display, window, 320, 240, centre)) {
            state.SkipWithError("the program did not show its picture");
            break;
        }
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    Record(std::string("StartToFirstFrame/") + subject->name, seconds);
}

// One turn of the stamp program's loop beyond its work: the 1 ms sleep of IsCanvasClosed.
void PumpTurn(benchmark::State& state) {
    std::vector<double> seconds;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(milliseconds(1));
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    Record("PumpTurn", seconds);
}

std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    return text;
}

// The figures of the whole run (medians over the runs' medians), each against the
// minimal program, and the click target for the stamp program and for the Win32 program.
void PrintTable() {
    auto median = [](const std::string& name) { return Median(Medians()[name]); };
    std::printf("\nWall-clock medians under Xvfb, against the minimal Xlib program\n");
    for (const char* figure : {"ClickToPixels", "StartToFirstFrame"}) {
        double xlib = median(std::string(figure) + "/xlib");
        for (const char* subject : {"stamp", "win32"}) {
            double time = median(std::string(figure) + "/" + subject);
            std::printf("%-18s %-6s %12s   xlib %12s   ratio %6.2f\n", figure, subject,
                        Milliseconds(time).c_str(), Milliseconds(xlib).c_str(),
                        xlib > 0 && time > 0 ? time / xlib : 0.0);
        }
    }
    double xlib = median("ClickToPixels/xlib");
    double turn = median("PumpTurn");
    double limit = kClickRatio * xlib + turn;
    for (const char* subject : {"stamp", "win32"}) {
        double time = median(std::string("ClickToPixels/") + subject);
        bool measured = time > 0 && xlib > 0 && turn > 0;
        std::printf("click target %-6s %s <= %.1f x xlib %s + pump turn %s = %s  %s\n", subject,
                    Milliseconds(time).c_str(), kClickRatio, Milliseconds(xlib).c_str(),
                    Milliseconds(turn).c_str(), Milliseconds(limit).c_str(),
                    !measured       ? "not measured"
                    : time <= limit ? "ok"
                                    : "OVER");
    }
}

void Register() {
    for (const Subject& subject : kSubjects) {
        benchmark::RegisterBenchmark((std::string("ClickToPixels/") + subject.name).c_str(),
                                     ClickToPixels, &subject)
            ->UseManualTime()
            ->Iterations(24)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("StartToFirstFrame/") + subject.name).c_str(),
                                     StartToFirstFrame, &subject)
            ->UseManualTime()
            ->Iterations(8)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("PumpTurn", PumpTurn)
        ->UseManualTime()
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
    Medians();  // made before the exit hook, so it outlives it
    std::atexit(PrintTable);
}

const bool kRegistered = AddBenchmarkSetup(Register);

}  // namespace
