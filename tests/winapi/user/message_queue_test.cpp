// The thread's queue: the order PeekMessageW takes messages in, filters, threads, input
// from the driver, TranslateMessage and IsDialogMessageW.
#include <thread>

#include "winapi/user/user_fixture.h"

namespace {

using winapi::testing::MouseButton;
using winapi::testing::PressKey;
using winapi::testing::ReleaseKey;
using winapi::testing::TypeKey;

// Exercises the thread message queue through gtest cases on the UserTest fixture. Each test
// creates windows with Create and fills the queue by posting, invalidating or simulating driver
// input with the winapi::testing helpers. It then drains the queue with Pump and compares the
// recorded messages through ExpectLog, or reads the queue directly with PeekMessageW and
// GetMessageW. Table-driven tests clear log before each case so that one case's messages never
// reach the next. The fixture's hook lets a test run its own handler for a message, as the paint
// test does.
constexpr LPARAM kAltContext = LPARAM{1} << 29;
// Keyboard lParam flags: bit 29 is the context code, set while Alt is down, and bits 30 and 31 are
// the previous-state and transition bits that every key release carries; the low word 1 is the
// repeat count.
constexpr LPARAM kKeyUpBits = (LPARAM{1} << 30) | (LPARAM{1} << 31);

using MessageQueue = UserTest;

// Queue sources are fed in reverse of the order they come out, so the test shows that priority,
// not arrival, decides: posted messages, then input, then WM_QUIT, then WM_PAINT.
TEST_F(MessageQueue, PeekMessageOrderPostedThenInputThenQuitThenPaint) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    // Drains the messages that creating and showing the window produce, so the queue holds only
    // what the test adds below.
    Pump();
    RECT first = {10, 10, 20, 20};
    RECT second = {30, 5, 40, 15};
    InvalidateRect(hwnd, &first, FALSE);
    InvalidateRect(hwnd, &second, FALSE);
    // Posted before the input and the posts, yet expected after them: WM_QUIT waits until no
    // posted or input message is left.
    PostQuitMessage(7);
    winapi::testing::PressMouseButton(hwnd, MouseButton::Left, 3, 4);
    PostMessageW(hwnd, WM_USER + 1, 11, 12);
    // Window-posted and thread-posted messages share one FIFO, so WM_USER + 1 precedes WM_USER +
    // 2.
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0);

    const Expected expected[] = {
        {WM_USER + 1, 11, 12, hwnd},
        {WM_USER + 2, 0, 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, Pair(3, 4), hwnd},
        {WM_QUIT, 7, 0},
        {WM_PAINT, 0, 0, hwnd},
    };
    for (const Expected& e : expected) {
        MSG msg;
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(MessageName(msg.message), MessageName(e.message));
        EXPECT_EQ(msg.wParam, *e.wParam);
        EXPECT_EQ(msg.lParam, *e.lParam);
        EXPECT_EQ(msg.hwnd, e.hwnd);
    }

    // Removing WM_PAINT with PM_REMOVE does not clear it; it is generated again while any update
    // region remains.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT)) << "WM_PAINT stays until validated";
    RECT painted = {};
    // Only WM_PAINT is intercepted. BeginPaint reports the pending region in rcPaint and validates
    // it, and EndPaint ends the paint.
    hook = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return 0;
    };
    DispatchMessageW(&msg);
    // Bounding box of {10,10,20,20} and {30,5,40,15}: left min(10,30)=10, top min(10,5)=5, right
    // max(20,40)=40, bottom max(20,15)=20.
    EXPECT_EQ(painted.left, 10) << "two invalidations paint as their bounding box";
    EXPECT_EQ(painted.top, 5);
    EXPECT_EQ(painted.right, 40);
    EXPECT_EQ(painted.bottom, 20);
    // Validation by BeginPaint leaves nothing to generate, so the queue is now empty.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// No hook is set, so WM_PAINT reaches the default handling. That handling paints, which sends
// WM_ERASEBKGND, and it validates the window, so no update region is left.
TEST_F(MessageQueue, AWmPaintHandlerThatOnlyCallsDefWindowProcValidates) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    log.clear();
    Pump();
    ExpectLog({{WM_PAINT, 0, 0, hwnd}, {WM_ERASEBKGND}});
    RECT update;
    // With no update region GetUpdateRect returns FALSE and still fills update, with an empty
    // rectangle.
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_TRUE(IsRectEmpty(&update));
}

// The window lacks WS_VISIBLE, so the invalidation waits; ShowWindow lets the pending WM_PAINT
// through.
TEST_F(MessageQueue, HiddenWindowsGetNoWmPaintUntilShown) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    InvalidateRect(hwnd, nullptr, FALSE);
    log.clear();
    Pump();
    EXPECT_TRUE(log.empty());
    ShowWindow(hwnd, SW_SHOW);
    log.clear();
    Pump();
    ExpectLog({{WM_PAINT}, {WM_ERASEBKGND}});
}

TEST_F(MessageQueue, FiltersAndNoRemove) {
    HWND a = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    HWND b = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    // Each message has a distinct wParam (1, 2, 3), so the assertions below tell which message a
    // peek returned.
    PostMessageW(a, WM_USER, 1, 0);
    PostMessageW(b, WM_USER + 1, 2, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 3, 0);
    MSG msg;
    // The window filter b skips a's message and the thread message, which has no window.
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u) << "PM_NOREMOVE left it";
    EXPECT_FALSE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
    // The (HWND)-1 filter matches only messages posted with no window, so a's WM_USER is skipped
    // here too.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u) << "(HWND)-1 takes thread messages";
    // Both messages in WM_USER+1..WM_USER+5 have been removed already, so only a's WM_USER
    // remains, outside this range.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 5, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    // The queue is empty by now; the handle is none of those created here, and the call returns
    // FALSE.
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(0x4321), 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, GetMessageEndsWithQuit) {
    // PostMessageW with a null window acts like PostThreadMessageW to the calling thread.
    PostMessageW(nullptr, WM_USER, 5, 0);
    PostQuitMessage(3);
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER)) << "a null window posts to the thread";
    // GetMessageW returns FALSE only for WM_QUIT, whose wParam carries the PostQuitMessage exit
    // code, 3.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // An invalid window filter makes GetMessageW fail with -1, distinct from the FALSE of WM_QUIT;
    // loops that test only for nonzero treat -1 as a message.
    EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x4321), 0, 0), -1);
}

// A message lands in the queue of the thread that owns its target window or thread id, not the
// queue of the thread that posted it.
TEST_F(MessageQueue, EachThreadHasItsOwnQueue) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    DWORD main = GetCurrentThreadId();
    std::thread other([&] {
        // hwnd was created on the main thread, so this lands in the main queue even though another
        // thread posts it.
        PostMessageW(hwnd, WM_USER, 1, 0);
        PostThreadMessageW(main, WM_USER + 1, 2, 0);
        PostMessageW(nullptr, WM_USER + 2, 3, 0);  // to the other thread itself
        MSG msg;
        // Only the WM_USER + 2 that this thread posted to itself is in its queue.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
        EXPECT_FALSE(DestroyWindow(hwnd)) << "only the window's thread destroys it";
    });
    // join finishes all of the other thread's posts before the main thread reads its queue.
    other.join();
    MSG msg;
    // The main queue holds the two messages meant for it, in posting order: hwnd's WM_USER, then
    // the thread's WM_USER + 1.
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, hwnd);
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    DWORD queueless = 0;
    // This thread ends without calling any user function, so no queue exists for its id and
    // PostThreadMessageW fails with the error shown.
    std::thread([&] { queueless = GetCurrentThreadId(); }).join();
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(queueless, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), 1444u);  // ERROR_INVALID_THREAD_ID
}

TEST_F(MessageQueue, MouseInput) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 100, 50, 40, 30, hwnd);
    Pump();
    using winapi::testing::MoveMouse;
    using winapi::testing::PressMouseButton;
    using winapi::testing::ReleaseMouseButton;
    // Each case runs act, pumps, and compares the whole log with expected, so no extra message may
    // appear.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"left click",
         [&] {
             PressMouseButton(hwnd, MouseButton::Left, 5, 6);
             ReleaseMouseButton(hwnd, MouseButton::Left, 5, 6);
         },
         {{WM_LBUTTONDOWN, MK_LBUTTON, Pair(5, 6), hwnd}, {WM_LBUTTONUP, 0, Pair(5, 6), hwnd}}},
        {"right and middle, a drag with both held",
         [&] {
             // The wParam of each button message lists the buttons still down after that event:
             // MK_RBUTTON|MK_MBUTTON while both are held, then MK_MBUTTON after the right release,
             // then 0.
             PressMouseButton(hwnd, MouseButton::Right, 1, 2);
             PressMouseButton(hwnd, MouseButton::Middle, 1, 2);
             MoveMouse(hwnd, 7, 8);
             ReleaseMouseButton(hwnd, MouseButton::Right, 7, 8);
             ReleaseMouseButton(hwnd, MouseButton::Middle, 7, 8);
         },
         {{WM_RBUTTONDOWN, MK_RBUTTON, Pair(1, 2)},
          {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, Pair(1, 2)},
          {WM_MOUSEMOVE, MK_RBUTTON | MK_MBUTTON, Pair(7, 8)},
          {WM_RBUTTONUP, MK_MBUTTON, Pair(7, 8)},
          {WM_MBUTTONUP, 0, Pair(7, 8)}}},
        {"outside the client area: signed coordinates",
         [&] { MoveMouse(hwnd, -1, -2); },
         {{WM_MOUSEMOVE, 0, Pair(-1, -2), hwnd}}},
        {"the wheel: distance in the high word, the point on the screen",
         [&] {
             // Wheel distance is a signed 16-bit value in the high word of wParam: WHEEL_DELTA
             // (120) for one notch, and -240 stored as 0xFF10. The point is in screen coordinates:
             // client (5,6) plus the client origin (8,31) gives (13,37).
             winapi::testing::TurnMouseWheel(hwnd, WHEEL_DELTA, 5, 6);
             winapi::testing::TurnMouseWheel(hwnd, -2 * WHEEL_DELTA, 5, 6);
         },
         {{WM_MOUSEWHEEL, WPARAM{WHEEL_DELTA} << 16, Pair(8 + 5, 31 + 6), hwnd},
          {WM_MOUSEWHEEL, WPARAM{0xFF10} << 16, Pair(13, 37), hwnd}}},
        {"over a child: the child, in its own coordinates",
         [&] { PressMouseButton(hwnd, MouseButton::Left, 110, 60); },
         {{WM_LBUTTONDOWN, MK_LBUTTON, Pair(10, 10), child}}},
        {"Shift held",
         [&] {
             PressKey(hwnd, VK_SHIFT);
             // A release with no matching press still produces WM_LBUTTONUP, and its wParam gets
             // MK_SHIFT from the keyboard state.
             ReleaseMouseButton(hwnd, MouseButton::Left, 0, 0);
             ReleaseKey(hwnd, VK_SHIFT);
         },
         {{WM_KEYDOWN, VK_SHIFT}, {WM_LBUTTONUP, MK_SHIFT, Pair(0, 0)}, {WM_KEYUP, VK_SHIFT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.act();
        Pump();
        ExpectLog(c.expected);
    }
}

// The thread's focus follows the screen's keyboard focus, and comes back to where it was
// inside the window.
TEST_F(MessageQueue, TheFocusFollowsTheScreensKeyboardFocus) {
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    HWND other = Create(WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, top);
    SetFocus(child);
    Pump();
    using winapi::testing::MoveScreenFocus;
    // focus is the GetFocus result expected after each step. The steps share state and must run in
    // table order.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Expected> expected;
        HWND focus;
    };
    const Step steps[] = {
        {"lost: nothing has the focus",
         [&] { MoveScreenFocus(top, false); },
         {{WM_KILLFOCUS, 0, 0, child}},
         nullptr},
        {"lost again: nothing to take", [&] { MoveScreenFocus(top, false); }, {}, nullptr},
        {"gained: back to the child",
         [&] { MoveScreenFocus(top, true); },
         {{WM_SETFOCUS, 0, 0, child}},
         child},
        {"gained while the focus is inside: nothing changes",
         [&] { MoveScreenFocus(top, true); },
         {},
         child},
        {"the focus moved inside, then lost and gained: back to where it was last",
         [&] {
             // SetFocus names the partner window in each wParam: the KILLFOCUS to child carries
             // other, and the SETFOCUS to other carries child. The screen focus messages carry 0.
             SetFocus(other);
             MoveScreenFocus(top, false);
             MoveScreenFocus(top, true);
         },
         {{WM_KILLFOCUS, WPARAM(other), 0, child},
          {WM_SETFOCUS, WPARAM(child), 0, other},
          {WM_KILLFOCUS, 0, 0, other},
          {WM_SETFOCUS, 0, 0, other}},
         other},
        {"lost from the window it came back to",
         [&] { MoveScreenFocus(top, false); },
         {{WM_KILLFOCUS, 0, 0, other}},
         nullptr},
        {"the window that had it is gone: gained by the top-level window",
         [&] {
             DestroyWindow(other);
             // Discards the messages from the destruction, so only the focus change of the gain is
             // compared.
             log.clear();
             MoveScreenFocus(top, true);
         },
         {{WM_SETFOCUS, 0, 0, top}},
         top},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        step.act();
        Pump();
        ExpectLog(step.expected);
        EXPECT_EQ(GetFocus(), step.focus);
    }
}

// All expected WM_CHAR entries fall between the key-down and the key-up, because the character is
// made from the key-down.
TEST_F(MessageQueue, TypedKeysBecomeKeyAndCharacterMessages) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    Pump();
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<Expected> expected;
    };
    // The letter key without Shift types the lowercase character; Shift with '1' gives '!'.
    const Case cases[] = {
        {"a letter: the character comes before the release",
         [&] { TypeKey(hwnd, 'A'); },
         {{WM_KEYDOWN, 'A', 1}, {WM_CHAR, u'a', 1}, {WM_KEYUP, 'A', 1 | kKeyUpBits}}},
        {"the driver's text wins over the built-in layout",
         [&] { TypeKey(hwnd, 'Q', u'\u00e4'); },
         {{WM_KEYDOWN, 'Q'}, {WM_CHAR, u'\u00e4'}, {WM_KEYUP, 'Q'}}},
        {"Shift",
         [&] {
             PressKey(hwnd, VK_SHIFT);
             TypeKey(hwnd, '1');
             ReleaseKey(hwnd, VK_SHIFT);
         },
         {{WM_KEYDOWN, VK_SHIFT},
          {WM_KEYDOWN, '1'},
          {WM_CHAR, u'!'},
          {WM_KEYUP, '1'},
          {WM_KEYUP, VK_SHIFT}}},
        {"Enter types a carriage return",
         [&] { TypeKey(hwnd, VK_RETURN); },
         {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, u'\r'}, {WM_KEYUP, VK_RETURN}}},
        {"a function key types nothing",
         [&] { TypeKey(hwnd, VK_F5); },
         {{WM_KEYDOWN, VK_F5}, {WM_KEYUP, VK_F5}}},
        {"held down: the repeat has the previous-state bit",
         [&] {
             // The second press of a held key sets bit 30, the previous state, and keeps repeat
             // count 1.
             PressKey(hwnd, VK_LEFT);
             PressKey(hwnd, VK_LEFT);
             ReleaseKey(hwnd, VK_LEFT);
         },
         {{WM_KEYDOWN, VK_LEFT, 1},
          {WM_KEYDOWN, VK_LEFT, 1 | (LPARAM{1} << 30)},
          {WM_KEYUP, VK_LEFT, 1 | kKeyUpBits}}},
        {"Alt: system keys and a system character",
         [&] {
             // While Alt is down, keys become WM_SYSKEYDOWN/WM_SYSKEYUP with kAltContext. The Alt
             // release itself carries no context bit.
             PressKey(hwnd, VK_MENU);
             TypeKey(hwnd, 'X');
             ReleaseKey(hwnd, VK_MENU);
         },
         {{WM_SYSKEYDOWN, VK_MENU, 1 | kAltContext},
          {WM_SYSKEYDOWN, 'X', 1 | kAltContext},
          {WM_SYSCHAR, u'x', 1 | kAltContext},
          {WM_SYSKEYUP, 'X', 1 | kAltContext | kKeyUpBits},
          {WM_SYSKEYUP, VK_MENU, 1 | kKeyUpBits}}},
        {"no focus window: system keys to the top-level window",
         [&] {
             // With no focus window, keys go to the top-level window as system messages, but
             // without the Alt context bit since Alt is not held.
             SetFocus(nullptr);
             TypeKey(hwnd, 'B');
         },
         {{WM_KILLFOCUS}, {WM_SYSKEYDOWN, 'B', 1, hwnd}, {WM_SYSCHAR, u'b'}, {WM_SYSKEYUP, 'B'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.act();
        Pump();
        ExpectLog(c.expected);
    }
}

TEST_F(MessageQueue, TranslateMessage) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    // posted and character describe the message TranslateMessage should leave in the queue.
    struct Case {
        UINT message;
        WPARAM key;
        BOOL result;
        UINT posted;  // 0: nothing
        WPARAM character;
    };
    // TRUE is expected for every key-down and key-up, even when no character results (F4,
    // releases); FALSE is expected only for non-key messages.
    const Case cases[] = {
        {WM_KEYDOWN, VK_SPACE, TRUE, WM_CHAR, u' '},
        {WM_KEYDOWN, 'Z', TRUE, WM_CHAR, u'z'},
        {WM_KEYDOWN, VK_ESCAPE, TRUE, WM_CHAR, 0x1B},
        {WM_KEYDOWN, VK_BACK, TRUE, WM_CHAR, 0x08},
        {WM_SYSKEYDOWN, '7', TRUE, WM_SYSCHAR, u'7'},
        {WM_KEYDOWN, VK_F4, TRUE, 0, 0},
        {WM_SYSKEYDOWN, VK_F4, TRUE, 0, 0},
        {WM_KEYUP, 'Z', TRUE, 0, 0},
        {WM_SYSKEYUP, 'Z', TRUE, 0, 0},
        {WM_CHAR, 'z', FALSE, 0, 0},
        {WM_MOUSEMOVE, 0, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MessageName(c.message) + " " + std::to_string(c.key));
        // Fields in order: hwnd, message, wParam, lParam, time, pt. The lParam 0x1234 is only a
        // marker that must be copied into the posted character message.
        MSG msg = {hwnd, c.message, c.key, 0x1234, 0, {}};
        EXPECT_EQ(TranslateMessage(&msg), c.result);
        MSG posted;
        bool any = PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE);
        // A failing count aborts the test, because the following checks read posted.
        ASSERT_EQ(any, c.posted != 0);
        if (!any) continue;
        EXPECT_EQ(posted.hwnd, hwnd);
        EXPECT_EQ(posted.message, c.posted);
        EXPECT_EQ(posted.wParam, c.character);
        EXPECT_EQ(posted.lParam, 0x1234);
    }
}

TEST_F(MessageQueue, IsDialogMessage) {
    HWND dialog = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    HWND child = Create(WS_CHILD, 0, 0, 50, 50, dialog);
    HWND grandchild = Create(WS_CHILD, 0, 0, 10, 10, child);
    HWND other = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    // dialogArg is the dialog passed to IsDialogMessageW, and target is the window the message is
    // addressed to.
    struct Case {
        const char* name;
        HWND dialogArg;
        HWND target;
        UINT message;
        WPARAM wParam;
        BOOL result;
        std::vector<Expected> expected;
        UINT posted;  // what TranslateMessage left in the queue, 0 for nothing
    };
    // Enter and Escape key-downs to the dialog or any descendant become WM_COMMAND IDOK/IDCANCEL
    // sent to the dialog, with nothing posted. Other messages are translated and dispatched,
    // returning TRUE; messages to windows outside the dialog, or a null dialog, return FALSE
    // untouched.
    const Case cases[] = {
        {"Enter to the dialog: IDOK instead",
         dialog,
         dialog,
         WM_KEYDOWN,
         VK_RETURN,
         TRUE,
         {{WM_COMMAND, IDOK, 0, dialog}},
         0},
        {"Escape to a descendant: IDCANCEL to the dialog",
         dialog,
         grandchild,
         WM_KEYDOWN,
         VK_ESCAPE,
         TRUE,
         {{WM_COMMAND, IDCANCEL, 0, dialog}},
         0},
        {"another key: translated and dispatched",
         dialog,
         child,
         WM_KEYDOWN,
         'A',
         TRUE,
         {{WM_KEYDOWN, 'A', 0, child}},
         WM_CHAR},
        {"release of Enter: dispatched",
         dialog,
         dialog,
         WM_KEYUP,
         VK_RETURN,
         TRUE,
         {{WM_KEYUP, VK_RETURN, 0, dialog}},
         0},
        {"a carriage-return character: dispatched",
         dialog,
         dialog,
         WM_CHAR,
         u'\r',
         TRUE,
         {{WM_CHAR, u'\r', 0, dialog}},
         0},
        {"a mouse message: dispatched",
         dialog,
         child,
         WM_LBUTTONDOWN,
         MK_LBUTTON,
         TRUE,
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, child}},
         0},
        {"another window: not the dialog's", dialog, other, WM_KEYDOWN, VK_RETURN, FALSE, {}, 0},
        {"no dialog", nullptr, dialog, WM_KEYDOWN, VK_RETURN, FALSE, {}, 0},
    };
    // Each case checks the return value, what was dispatched, and what the translation left in the
    // queue; the PM_REMOVE peek empties the queue for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        MSG msg = {c.target, c.message, c.wParam, 0, 0, {}};
        EXPECT_EQ(IsDialogMessageW(c.dialogArg, &msg), c.result);
        ExpectLog(c.expected);
        MSG posted;
        bool any = PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE);
        EXPECT_EQ(any ? posted.message : 0u, c.posted);
    }
}

}  // namespace
