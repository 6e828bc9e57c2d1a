#include "canvas/pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "lib_test_util.h"

namespace {

using namespace winapi::testing;

struct MouseEvent {
    int x, y, button;
    bool operator==(const MouseEvent&) const = default;
};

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
    const Case cases[] = {
        {WM_MOUSEMOVE, 0},   {WM_LBUTTONDOWN, 1},    {WM_LBUTTONUP, -1},     {WM_LBUTTONDBLCLK, {}},
        {WM_RBUTTONDOWN, 2}, {WM_RBUTTONUP, -2},     {WM_RBUTTONDBLCLK, {}}, {WM_MBUTTONDOWN, 3},
        {WM_MBUTTONUP, -3},  {WM_MBUTTONDBLCLK, {}}, {WM_MOUSEWHEEL, {}},    {WM_XBUTTONDOWN, {}},
        {WM_XBUTTONUP, {}},  {WM_XBUTTONDBLCLK, {}}, {WM_MOUSEHWHEEL, {}},
    };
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
    EXPECT_EQ(NextMouseEvent(), std::nullopt);
    EXPECT_TRUE(MouseQueue.empty());
}

TEST(GetMouseEvent, AppliesOriginAndYAxis) {
    SimpleCanvasApp* canvas = GetCanvas();
    canvas->originY = 100;
    canvas->yAxisSign = -1;
    Post(CanvasWindow(), WM_LBUTTONDOWN, 20, 30);
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{20, 70, 1}));
    canvas->originX = 5;
    canvas->originY = 0;
    canvas->yAxisSign = 1;
    PostMessageW(CanvasWindow(), WM_LBUTTONUP, 0, MAKELPARAM(0xFFFF, 7));
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{-1 - 5, 7, -1}));
}

TEST(GetMouseEvent, InjectedClicksArriveThroughTheDisplay) {
    HWND canvas = CanvasWindow();
    ShowCanvas(true);
    PressMouseButton(canvas, MouseButton::Right, 30, 40);
    ReleaseMouseButton(canvas, MouseButton::Right, 31, 41);
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{30, 40, 2}));
    EXPECT_EQ(NextMouseEvent(), (MouseEvent{31, 41, -2}));
    // The press gave the canvas the keyboard focus.
    EXPECT_EQ(GetFocus(), canvas);
}

TEST(GetMouseEvent, SleepsWhenThereIsNothing) {
    GetCanvas();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NextMouseEvent(), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
}

TEST(PumpMessages, QuitMarksTheCanvasClosedAndTheRestStillRuns) {
    HWND canvas = CanvasWindow();
    PostQuitMessage(0);
    Post(canvas, WM_LBUTTONDOWN, 1, 2);
    EXPECT_TRUE(IsCanvasClosed());
    EXPECT_TRUE(IsWindow(canvas));
    EXPECT_EQ(MouseQueue.size(), 1u);
}

TEST(PumpMessages, CopiesKeyMessagesWhetherOrNotTheDialogHandlingTookThem) {
    HWND canvas = CanvasWindow();
    ShowCanvas(true);
    TypeKey(canvas, VK_RETURN);  // taken by the dialog handling
    TypeKey(canvas, 'A', u'a');  // translated and dispatched, WM_CHAR follows
    PumpMessages();
    std::vector<UINT> kinds;
    for (const MSG& msg : KeyQueue) kinds.push_back(msg.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST(PumpMessages, EnterReachesTheFocusedWindowAsAReflectedCommand) {
    static std::vector<UINT> received;
    WNDCLASSW recording = {};
    recording.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        received.push_back(m);
        return DefWindowProcW(h, m, w, l);
    };
    recording.lpszClassName = TEXT("focus");
    RegisterClassW(&recording);
    HWND canvas = CanvasWindow();
    ShowCanvas(true);
    HWND focused = CreateWindowExW(0, TEXT("focus"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                   canvas, nullptr, nullptr, nullptr);
    SetFocus(focused);
    received.clear();
    TypeKey(focused, VK_RETURN);
    PumpMessages();
    EXPECT_NE(std::find(received.begin(), received.end(), WM_USER + 1), received.end());
}

TEST(GetKeyEvent, TakesTheCanvasKeysDownAndUp) {
    HWND canvas = CanvasWindow();
    ShowCanvas(true);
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

TEST(KeyQueue, KeepsOnlyTheNewestMessages) {
    HWND canvas = CanvasWindow();
    for (size_t i = 0; i < kKeyQueueLimit + 10; ++i) PostMessageW(canvas, WM_KEYUP, i, 0);
    PumpMessages();
    ASSERT_EQ(KeyQueue.size(), kKeyQueueLimit);
    EXPECT_EQ(KeyQueue.front().wParam, 10u);
}

// A mouse message as the pump posts and keeps it: its kind and x (y is 0).
struct MouseMessage {
    UINT message;
    int x;
    bool operator==(const MouseMessage&) const = default;
};
using MouseMessages = std::vector<MouseMessage>;

void PrintTo(const MouseMessage& m, std::ostream* os) {
    *os << std::hex << "0x" << m.message << std::dec << "@" << m.x;
}

// Left presses at even x and releases at odd x, for x in [from, to).
MouseMessages Clicks(int from, int to) {
    MouseMessages clicks;
    for (int x = from; x < to; ++x)
        clicks.push_back({UINT(x % 2 ? WM_LBUTTONUP : WM_LBUTTONDOWN), x});
    return clicks;
}

MouseMessages Moves(int from, int to) {
    MouseMessages moves;
    for (int x = from; x < to; ++x) moves.push_back({WM_MOUSEMOVE, x});
    return moves;
}

MouseMessages operator+(MouseMessages first, const MouseMessages& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(MouseQueue, StaysBoundedKeepingPressesAndReleasesInOrder) {
    const int limit = static_cast<int>(kMouseQueueLimit);
    struct Case {
        const char* name;
        MouseMessages posted, kept;
    };
    const Case cases[] = {
        {"moves around clicks",
         Moves(0, limit) + Clicks(limit, limit + 4) + Moves(limit + 4, 2 * limit) +
             Clicks(2 * limit, 2 * limit + 2) + Moves(2 * limit + 2, 2 * limit + 10),
         Clicks(limit, limit + 4) + Clicks(2 * limit, 2 * limit + 2) +
             Moves(2 * limit + 9, 2 * limit + 10)},
        {"clicks beyond the bound", Clicks(0, limit + 6), Clicks(6, limit + 6)},
        {"moves after a full queue of clicks", Clicks(0, limit) + Moves(limit, limit + 50),
         Clicks(1, limit) + Moves(limit + 49, limit + 50)},
        {"kinds never reported after a full queue of clicks",
         Clicks(0, limit) +
             MouseMessages{
                 {WM_MOUSEWHEEL, 0}, {WM_LBUTTONDBLCLK, 0}, {WM_XBUTTONDOWN, 0}, {WM_XBUTTONUP, 0}},
         Clicks(0, limit)},
    };
    HWND canvas = CanvasWindow();
    for (const Case& c : cases) {
        MouseQueue.clear();
        for (const MouseMessage& m : c.posted) Post(canvas, m.message, m.x, 0);
        PumpMessages();
        MouseMessages kept;
        for (const MSG& msg : MouseQueue) kept.push_back({msg.message, LOWORD(msg.lParam)});
        EXPECT_EQ(kept.size(), c.kept.size()) << c.name;
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST(SetCanvasTitle, GivesTheWindowItsTitle) {
    struct Case {
        const char* title;
        const char* shown;
    };
    const Case cases[] = {{"Pelm 1", "Pelm 1"}, {"Z\xC3\xBCrich", "Z\xC3\xBCrich"}, {nullptr, ""}};
    for (const Case& c : cases) {
        SetCanvasTitle(c.title);
        ScreenWindow screen;
        ASSERT_TRUE(GetScreenWindow(CanvasWindow(), &screen));
        EXPECT_EQ(screen.title, c.shown);
    }
}

// Closing by the frame's button and by Alt+F4 both end in the same state.
void ExpectClosedBy(void (*close)(HWND)) {
    SetCanvasTitle("Pelm 1");
    ShowCanvas(true);
    SimpleCanvasApp* canvas = GetCanvas();
    HWND hwnd = CanvasWindow();
    EXPECT_FALSE(IsCanvasClosed());
    close(hwnd);
    EXPECT_TRUE(IsCanvasClosed());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetCanvas(), canvas);
    ShowCanvas(true);
    EXPECT_EQ(canvas->GetHandle(), nullptr);
    EXPECT_TRUE(IsCanvasClosed());
}

TEST(IsCanvasClosed, AfterTheCloseButton) {
    ExpectClosedBy(PressCloseButton);
}
TEST(IsCanvasClosed, AfterAltF4) {
    ExpectClosedBy(PressAltF4);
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
        if (seen.size() == 3 && !closing) {
            PressCloseButton(hwnd);
            closing = true;
        }
    }
    bool ok = seen == std::vector<MouseEvent>{{12, 34, 1}, {12, 34, -1}, {56, 78, 3}};
    std::exit(ok ? 0 : 3);
}

TEST(ProgramDeathTest, ReportsClicksAndEndsWhenClosed) {
    EXPECT_EXIT(RunSmallProgram(), testing::ExitedWithCode(0), "");
}

}  // namespace
