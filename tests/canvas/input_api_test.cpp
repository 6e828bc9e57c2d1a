/*
 * Tests how the canvas turns window messages into the mouse and key events a program reads.
 * Messages are posted to the canvas window or injected through the display, then read back with
 * GetMouseEvent or GetKeyEvent, one event per call. The tests check which kinds are reported and
 * with which codes, how moves are merged or lost, how the origin and y axis change coordinates,
 * and that MouseQueue is empty after each single event is read. The last test runs a whole program
 * loop in a child process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "canvas/pump.h"
#include "lib_test_util.h"

namespace {

using namespace winapi::testing;

struct MouseEvent {
    int x, y, button;
    bool operator==(const MouseEvent&) const = default;
};

// The outputs start at -99, so a call that returns false but still writes them is caught; nullopt
// means no event.
std::optional<MouseEvent> NextMouseEvent() {
    MouseEvent event = {-99, -99, -99};
    if (!GetMouseEvent(event.x, event.y, event.button)) {
        EXPECT_EQ(event, (MouseEvent{-99, -99, -99})) << "outputs written without an event";
        return std::nullopt;
    }
    return event;
}

void Post(HWND hwnd, UINT message, int x, int y) {
    PostMessageW(hwnd, message, 0, MAKELPARAM(x, y));
}

TEST(GetMouseEvent, ReportsPressesReleasesAndMovesByTheirCodes) {
    HWND canvas = CanvasWindow();
    struct Case {
        UINT message;
        std::optional<int> code;  // none: dropped
    };
    // Codes are 0 for a move, 1, 2 and 3 for a left, right and middle press, and the negative for
    // each release; double clicks, wheels and X buttons are dropped.
    const Case cases[] = {
        {WM_MOUSEMOVE, 0},   {WM_LBUTTONDOWN, 1},    {WM_LBUTTONUP, -1},     {WM_LBUTTONDBLCLK, {}},
        {WM_RBUTTONDOWN, 2}, {WM_RBUTTONUP, -2},     {WM_RBUTTONDBLCLK, {}}, {WM_MBUTTONDOWN, 3},
        {WM_MBUTTONUP, -3},  {WM_MBUTTONDBLCLK, {}}, {WM_MOUSEWHEEL, {}},    {WM_XBUTTONDOWN, {}},
        {WM_XBUTTONUP, {}},  {WM_XBUTTONDBLCLK, {}}, {WM_MOUSEHWHEEL, {}},
    };
    // x grows by one per case, so each reported event can be told apart by its position.
    int x = 10;
    for (const Case& c : cases) {
        Post(canvas, c.message, x, 20);
        std::optional<MouseEvent> event = NextMouseEvent();
        if (c.code) {
            EXPECT_EQ(event, (MouseEvent{x, 20, *c.code})) << c.message;
        } else {
            EXPECT_EQ(event, std::nullopt) << c.message;
        }
        EXPECT_TRUE(MouseQueue.empty()) << c.message;
        ++x;
    }
}

TEST(GetMouseEvent, CollapsesMovesAndReportsOneEventPerCall) {
    HWND canvas = CanvasWindow();
    Post(canvas, WM_MOUSEMOVE, 1, 1);
    Post(canvas, WM_MOUSEMOVE, 2, 2);
    Post(canvas, WM_LBUTTONDOWN, 3, 3);
    Post(canvas, WM_MOUSEMOVE, 4, 4);
    // The two moves before the press are not reported; the press comes first, and the move posted
    // after it comes on the next call.
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{3, 3, 1}));
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{4, 4, 0}));
    EXPECT_EQ(NextMouseEvent(), std::nullopt);
}

TEST(GetMouseEvent, DropsOtherWindowsMessages) {
    HWND canvas = CanvasWindow();
    HWND child = CreateWindowExW(0, TEXT("orvikwindow"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                 50, canvas, nullptr, nullptr, nullptr);
    Post(canvas, WM_MOUSEMOVE, 1, 1);
    Post(child, WM_LBUTTONDOWN, 2, 2);
    // Neither message is reported: the child's press is dropped, and the canvas move posted before
    // it is not returned either.
    EXPECT_EQ(NextMouseEvent(), std::nullopt);
    EXPECT_TRUE(MouseQueue.empty());
}

TEST(GetMouseEvent, LosesAMoveOnceAKindNeverReportedFollowsIt) {
    HWND canvas = CanvasWindow();
    for (UINT follower : {WM_MOUSEWHEEL, WM_LBUTTONDBLCLK, WM_XBUTTONUP}) {
        // The move is lost together with its follower, and nothing stays queued for the next call.
        Post(canvas, WM_MOUSEMOVE, 1, 1);
        Post(canvas, follower, 2, 2);
        EXPECT_EQ(NextMouseEvent(), std::nullopt) << follower;
        EXPECT_TRUE(MouseQueue.empty()) << follower;
    }
}

TEST(GetMouseEvent, AppliesOriginAndYAxis) {
    SimpleCanvasApp* canvas = GetCanvas();
    canvas->originY = 100;
    canvas->yAxisSign = -1;
    Post(CanvasWindow(), WM_LBUTTONDOWN, 20, 30);
    // With originY 100 and yAxisSign -1, y 30 becomes 100 - 30 = 70, while x stays 20.
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{20, 70, 1}));
    canvas->originX = 5;
    canvas->originY = 0;
    canvas->yAxisSign = 1;
    // 0xFFFF in the low word is x = -1 read as signed 16 bits; originX 5 is then subtracted,
    // giving -6.
    PostMessageW(CanvasWindow(), WM_LBUTTONUP, 0, MAKELPARAM(0xFFFF, 7));
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{-1 - 5, 7, -1}));
}

TEST(GetMouseEvent, InjectedClicksArriveThroughTheDisplay) {
    HWND canvas = CanvasWindow();
    ShowCanvas(true);
    PressMouseButton(canvas, MouseButton::Right, 30, 40);
    ReleaseMouseButton(canvas, MouseButton::Right, 31, 41);
    // Each event keeps its own position: the press at 30,40 and the release at 31,41.
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{30, 40, 2}));
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{31, 41, -2}));
    // The press gave the canvas the keyboard focus.
    EXPECT_EQ(GetFocus(), canvas);
}

TEST(GetMouseEvent, SleepsWhenThereIsNothing) {
    GetCanvas();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NextMouseEvent(), std::nullopt);
    // With nothing queued, the call waits at least 1 ms instead of returning at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
}

TEST(GetKeyEvent, TakesTheCanvasKeysDownAndUp) {
    HWND canvas = CanvasWindow();
    ShowCanvas(true);
    // Typing Q queues a key down, a WM_CHAR and a key up; GetKeyEvent reports only the down and
    // the up, each with the virtual key 'Q', then returns false.
    TypeKey(canvas, 'Q', u'q');
    int key = 0;
    bool pressed = false;
    ASSERT_TRUE(GetKeyEvent(key, pressed));
    EXPECT_EQ(key, 'Q');
    EXPECT_TRUE(pressed);
    ASSERT_TRUE(GetKeyEvent(key, pressed));  // WM_CHAR is passed over
    EXPECT_EQ(key, 'Q');
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(GetKeyEvent(key, pressed));
}

// The smallest whole program: title, show, and a loop on the closed flag and the
// mouse; ends with 0 when the clicks came as made and the close button ended it.
[[noreturn]] void RunSmallProgram() {
    SetCanvasTitle("Pelm 1");
    ShowCanvas(true);
    HWND hwnd = CanvasWindow();
    PressMouseButton(hwnd, MouseButton::Left, 12, 34);
    ReleaseMouseButton(hwnd, MouseButton::Left, 12, 34);
    PressMouseButton(hwnd, MouseButton::Middle, 56, 78);
    std::vector<MouseEvent> seen;
    bool closing = false;
    while (!IsCanvasClosed()) {
        int x, y, button;
        if (GetMouseEvent(x, y, button)) seen.push_back({x, y, button});
        // The close is pressed once, after the third event; the loop then ends only when
        // IsCanvasClosed turns true.
        if (seen.size() == 3 && !closing) {
            PressCloseButton(hwnd);
            closing = true;
        }
    }
    bool ok = seen == std::vector<MouseEvent>{{12, 34, 1}, {12, 34, -1}, {56, 78, 3}};
    std::exit(ok ? 0 : 3);
}

TEST(ProgramDeathTest, ReportsClicksAndEndsWhenClosed) {
    // EXPECT_EXIT runs this in a child process, so the closed canvas does not carry over into
    // other tests.
    EXPECT_EXIT(RunSmallProgram(), testing::ExitedWithCode(0), "");
}

}  // namespace
