/*
 * Tests PumpMessages, which takes waiting messages and copies key and mouse messages into KeyQueue
 * and MouseQueue. It checks that a quit marks the canvas closed while later messages are still
 * taken, that key messages are copied whether or not dialog handling consumed them, and that Enter
 * reaches a focused child. It also checks that both queues stay within their limits: KeyQueue
 * drops the oldest, and MouseQueue keeps presses and releases in order.
 */
#include "canvas/pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "lib_test_util.h"

namespace {

using namespace winapi::testing;

TEST(PumpMessages, QuitMarksTheCanvasClosedAndTheRestStillRuns) {
    HWND canvas = CanvasWindow();
    PostQuitMessage(0);
    PostMessageW(canvas, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
    // IsCanvasClosed pumps by itself: the press posted after the quit still lands in MouseQueue,
    // and the window survives the quit.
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
    // Enter gives no WM_CHAR, while 'A' is translated, so its WM_CHAR sits between its down and
    // its up.
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST(PumpMessages, EnterReachesTheFocusedWindowAsAReflectedCommand) {
    // Static, because the captureless lambda used as the window procedure can reach only static
    // storage.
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
    // Only WM_USER + 1 is looked for; any other messages the focused window got are ignored.
    EXPECT_NE(std::find(received.begin(), received.end(), WM_USER + 1), received.end());
}

TEST(KeyQueue, KeepsOnlyTheNewestMessages) {
    HWND canvas = CanvasWindow();
    // Each message carries its index in wParam, so after kKeyQueueLimit + 10 posts the oldest one
    // kept is 10: the first ten were dropped.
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

// gtest uses this to print a mismatched MouseMessage as its kind in hex and its x.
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
    // In the first case all six clicks are kept in order and, of all the moves, only the last one
    // after the final click. Clicks past the bound drop the oldest clicks, here the first six.
    // Moves after a full queue of clicks push out the first click to keep only the newest move.
    // Kinds that are never reported leave a full queue unchanged.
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
        for (const MouseMessage& m : c.posted)
            PostMessageW(canvas, m.message, 0, MAKELPARAM(m.x, 0));
        PumpMessages();
        MouseMessages kept;
        // LOWORD gives x back, since x was posted in the low word of lParam with y 0.
        for (const MSG& msg : MouseQueue) kept.push_back({msg.message, LOWORD(msg.lParam)});
        EXPECT_EQ(kept.size(), c.kept.size()) << c.name;
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

}  // namespace
