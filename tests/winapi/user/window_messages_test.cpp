// The messages a window receives when it is made, shown, moved, retitled, focused, closed
// and destroyed, and how each came (sent, posted, from DefWindowProcW), compared with tables
// of what the real system sends.
#include "winapi/user/user_fixture.h"

namespace {

using namespace msgflags;
using winapi::testing::PressAltF4;
using winapi::testing::PressCloseButton;

// Bit 29 of a key message's lParam is the context code, set while Alt is held down; the cases OR
// it with 1, a repeat count of one.
constexpr LPARAM kAltContext = LPARAM{1} << 29;

// A top-level window at (10, 20), 300 x 200 outside: its client area is 284 x 161 at
// (18, 51).
constexpr int kX = 10, kY = 20, kWidth = 300, kHeight = 200;
// From the numbers above: the frame takes 300 - 284 = 16 across and 200 - 161 = 39 down, and the
// client area starts 8 right and 31 below the window corner, so (10 + 8, 20 + 31) = (18, 51).
const LPARAM kClientSize = Pair(284, 161);
const LPARAM kClientOrigin = Pair(18, 51);

// WINDOWPOS flags the system adds for WM_WINDOWPOSCHANGED when the client area kept its
// size or its place; the platform's headers do not name them.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
// The flags WM_WINDOWPOSCHANGED carries when a window is shown or hidden without moving or
// resizing: neither it nor its client area changed size or place.
constexpr UINT kSwpUnchanged = SWP_NOSIZE | SWP_NOMOVE | kSwpNoClientSize | kSwpNoClientMove;

// Both creation messages come straight from CreateWindowExW, before anything else the window
// receives.
const MessageSeq kCreateSeq[] = {{WM_NCCREATE, sent}, {WM_CREATE, sent}};

// ShowWindow of a hidden top-level window. Showing activates it, and the default handling
// of WM_ACTIVATE gives it the focus.
const MessageSeq kShowSeq[] = {
    {WM_SHOWWINDOW, sent, TRUE},
    {WM_WINDOWPOSCHANGING, sent},
    {WM_ACTIVATE, sent, WA_ACTIVE},
    {WM_SETFOCUS, sent | defwinproc, 0},
    {WM_WINDOWPOSCHANGED, sent, SWP_SHOWWINDOW | kSwpUnchanged},
};
// The first show also reports the size and place, from ShowWindow itself.
const MessageSeq kFirstSizeSeq[] = {
    {WM_SIZE, sent, SIZE_RESTORED, kClientSize},
    {WM_MOVE, sent, 0, kClientOrigin},
};

// ShowWindow(SW_HIDE) of a shown, focused top-level window.
const MessageSeq kHideSeq[] = {
    {WM_SHOWWINDOW, sent, FALSE},
    {WM_WINDOWPOSCHANGING, sent},
    {WM_KILLFOCUS, sent, 0},
    {WM_WINDOWPOSCHANGED, sent, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE | kSwpUnchanged},
};

// DestroyWindow of a shown, focused top-level window: hidden first, without WM_SHOWWINDOW.
const MessageSeq kDestroySeq[] = {
    {WM_WINDOWPOSCHANGING, sent},
    {WM_KILLFOCUS, sent, 0},
    {WM_WINDOWPOSCHANGED, sent, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE | kSwpUnchanged},
    {WM_DESTROY, sent},
    {WM_NCDESTROY, sent},
};

using WindowMessages = UserTest;

// Each case creates one window and compares everything logged during CreateWindowExW. Only the
// WS_VISIBLE case runs the show sequence and its first WM_SIZE and WM_MOVE inside the call.
TEST_F(WindowMessages, CreationSendsWhatTheRealSystemSends) {
    struct Case {
        const char* name;
        DWORD style;
        std::vector<MessageSeq> expected;
    };
    const Case cases[] = {
        {"hidden: no WM_SIZE before the first show", WS_OVERLAPPEDWINDOW, Join({kCreateSeq})},
        {"visible: shown inside CreateWindowExW, focused, first WM_SIZE and WM_MOVE",
         WS_OVERLAPPEDWINDOW | WS_VISIBLE, Join({kCreateSeq, kShowSeq, kFirstSizeSeq})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the messages from destroying the previous case's window do not count
        // against this one.
        log.clear();
        HWND hwnd = Create(c.style, kX, kY, kWidth, kHeight, nullptr, kClass, WSTR("Pelm 1"));
        ASSERT_NE(hwnd, nullptr);
        ExpectSequence(c.expected);
        // Every logged message went to the new window, so no other window received any of them.
        for (const Received& r : log) EXPECT_EQ(r.hwnd, hwnd);
        WCHAR title[16];
        // GetWindowTextW returns the characters copied without the terminator: six for "Pelm 1".
        EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 6);
        EXPECT_EQ(U16(title), u"Pelm 1");
        // Destroyed here so the next case starts with no window of this class alive.
        DestroyWindow(hwnd);
    }
}

// What the recording calls posted: only the message DispatchMessageW hands over; what its
// handling sends meanwhile, even the same message to the same window, was sent.
TEST_F(WindowMessages, PostedIsTheDispatchedMessageOnly) {
    // The hook below resends WM_USER only when wParam is 1, so the nested send with wParam 2 does
    // not trigger another.
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    hook = [](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER && wParam == 1) SendMessageW(h, WM_USER, 2, 0);
        return std::nullopt;
    };
    log.clear();
    // The posted message waits in the queue until Pump, so the later SendMessageW is delivered
    // first and heads the expected log.
    PostMessageW(hwnd, WM_USER, 1, 0);
    SendMessageW(hwnd, WM_USER, 0, 0);
    Pump();
    // The third entry is the hook's nested SendMessageW, made while the posted message is being
    // dispatched, and it is logged as sent.
    ExpectSequence({{WM_USER, sent, 0}, {WM_USER, posted, 1}, {WM_USER, sent, 2}});
}

// The last argument of CreateWindowExW must reach lpCreateParams, and the style, place and size
// must reach both creation messages unchanged.
TEST_F(WindowMessages, CreationHandsTheParametersToWmNcCreateAndWmCreate) {
    int param = 7;
    std::vector<CREATESTRUCTW> seen;
    hook = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NCCREATE || message == WM_CREATE) {
            // The structure is copied out so that the checks can run after CreateWindowExW has
            // returned.
            seen.push_back(*reinterpret_cast<CREATESTRUCTW*>(lParam));
        }
        return std::nullopt;
    };
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kClass, WSTR("t"), WS_OVERLAPPEDWINDOW, kX, kY,
                                kWidth, kHeight, nullptr, nullptr, nullptr, &param);
    ASSERT_NE(hwnd, nullptr);
    // The hook records only these two messages, so a count of two means each arrived exactly once.
    ASSERT_EQ(seen.size(), 2u);
    for (const CREATESTRUCTW& cs : seen) {
        EXPECT_EQ(cs.lpCreateParams, &param);
        EXPECT_EQ(cs.x, kX);
        EXPECT_EQ(cs.cy, kHeight);
        // CREATESTRUCTW keeps the style as a LONG, hence the cast of the DWORD constant.
        EXPECT_EQ(cs.style, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
        EXPECT_EQ(cs.dwExStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    }
}

// The steps run in order on one window, each starting from the state the previous one left. The
// second column is what ShowWindow must return: whether the window was visible before the call.
TEST_F(WindowMessages, ShowingAndHiding) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    struct Step {
        const char* name;
        int command;
        BOOL wasVisible;
        std::vector<MessageSeq> expected;
    };
    const Step steps[] = {
        {"first show", SW_SHOW, FALSE, Join({kShowSeq, kFirstSizeSeq})},
        {"show again: nothing", SW_SHOW, TRUE, {}},
        {"hide: the focus goes", SW_HIDE, TRUE, Join({kHideSeq})},
        {"hide again: nothing", SW_HIDE, FALSE, {}},
        {"second show: no WM_SIZE", SW_SHOWNORMAL, FALSE, Join({kShowSeq})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        EXPECT_EQ(ShowWindow(hwnd, step.command), step.wasVisible);
        ExpectSequence(step.expected);
        // IsWindowVisible and the native window from GetScreenWindow must both agree with the
        // command just given.
        EXPECT_EQ(IsWindowVisible(hwnd), step.command != SW_HIDE);
        winapi::testing::ScreenWindow screen;
        ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
        EXPECT_EQ(screen.visible, step.command != SW_HIDE);
    }
}

// The close command is posted; DefWindowProcW(WM_SYSCOMMAND) sends WM_CLOSE, whose default
// handling destroys the window.
TEST_F(WindowMessages, ClosingByTheUserAndByTheProgram) {
    const MessageSeq closeCommand[] = {{WM_SYSCOMMAND, posted, SC_CLOSE}};
    // Alt itself and then F4 each come as WM_SYSKEYDOWN with the context bit and a repeat count of
    // one, followed by the posted close command.
    const MessageSeq altF4[] = {{WM_SYSKEYDOWN, posted, VK_MENU, 1 | kAltContext},
                                {WM_SYSKEYDOWN, posted, VK_F4, 1 | kAltContext},
                                {WM_SYSCOMMAND, posted, SC_CLOSE}};
    const MessageSeq close[] = {{WM_CLOSE, sent}};
    // WM_CLOSE and the whole destroy sequence are expected as arriving through DefWindowProcW,
    // since DefWindowProcW sends WM_CLOSE for the close command and destroys the window when
    // WM_CLOSE reaches it.
    const std::vector<MessageSeq> closing = FromDefWindowProc(Join({close, kDestroySeq}));
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        std::vector<MessageSeq> expected;
    };
    const Case cases[] = {
        {"close button", PressCloseButton, Join({closeCommand, closing})},
        {"Alt+F4", PressAltF4, Join({altF4, closing})},
        {"DestroyWindow", [](HWND hwnd) { DestroyWindow(hwnd); }, Join({kDestroySeq})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, kX, kY, kWidth, kHeight);
        // Drains what creating and showing queued, so that only messages caused by the action are
        // logged.
        Pump();
        log.clear();
        c.act(hwnd);
        // The close button and Alt+F4 only post messages; nothing happens until this Pump
        // dispatches them.
        Pump();
        ExpectSequence(c.expected);
        EXPECT_FALSE(IsWindow(hwnd));
        // The destroyed window had the focus, and no other window takes it.
        EXPECT_EQ(GetFocus(), nullptr);
        winapi::testing::ScreenWindow screen;
        EXPECT_FALSE(winapi::testing::GetScreenWindow(hwnd, &screen)) << "native window gone";
    }
}

// The hook answers WM_CLOSE with 0, so DefWindowProcW never sees it and never destroys the window.
// WM_CLOSE is still logged as sent by DefWindowProcW while handling WM_SYSCOMMAND.
TEST_F(WindowMessages, AProcedureThatKeepsWmCloseKeepsTheWindow) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, kX, kY, kWidth, kHeight);
    hook = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE) return 0;
        return std::nullopt;
    };
    Pump();
    log.clear();
    PressCloseButton(hwnd);
    Pump();
    ExpectSequence(
        std::vector<MessageSeq>{{WM_SYSCOMMAND, posted, SC_CLOSE}, {WM_CLOSE, sent | defwinproc}});
    EXPECT_TRUE(IsWindow(hwnd));
}

// Each case calls DefWindowProcW directly rather than sending a message, then checks what it sent
// and whether it posted SC_CLOSE. The hook below keeps WM_CLOSE, so the close-command case leaves
// top alive for the cases after it.
TEST_F(WindowMessages, DefaultHandlingOfCloseKeysAndCommands) {
    HWND top = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    HWND child = Create(WS_CHILD, 0, 0, 10, 10, top);
    struct Case {
        const char* name;
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<MessageSeq> expected;  // sent by DefWindowProcW, called by the test itself
        HWND postedTo;                     // WM_SYSCOMMAND SC_CLOSE posted there, or nothing
    };
    const Case cases[] = {
        {"Alt+F4 posts the close command", top, WM_SYSKEYDOWN, VK_F4, 1 | kAltContext, {}, top},
        {"from a child, to its top-level window",
         child,
         WM_SYSKEYDOWN,
         VK_F4,
         kAltContext,
         {},
         top},
        {"F4 without the Alt bit", top, WM_SYSKEYDOWN, VK_F4, 1, {}, nullptr},
        {"a plain key-down of F4", top, WM_KEYDOWN, VK_F4, 1 | kAltContext, {}, nullptr},
        {"Alt with another key", top, WM_SYSKEYDOWN, VK_F5, 1 | kAltContext, {}, nullptr},
        {"the close command sends WM_CLOSE",
         top,
         WM_SYSCOMMAND,
         SC_CLOSE | 0x3,
         0,
         {{WM_CLOSE, sent, 0, 0, top}},
         nullptr},
        {"another command does nothing", top, WM_SYSCOMMAND, 0xF020, 0, {}, nullptr},
    };
    hook = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CLOSE) return 0;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_EQ(DefWindowProcW(c.hwnd, c.message, c.wParam, c.lParam), 0);
        ExpectSequence(c.expected);
        MSG msg;
        // PeekMessageW with PM_REMOVE takes the posted command off the queue, so it cannot be
        // counted in the next case.
        bool queued = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        ASSERT_EQ(queued, c.postedTo != nullptr);
        if (!queued) continue;
        EXPECT_EQ(msg.hwnd, c.postedTo);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_CLOSE));
    }
}

// WM_DESTROY goes to the parent first and then down the tree in creation order. WM_NCDESTROY goes
// deepest first and reaches the parent last, after all its children are gone.
TEST_F(WindowMessages, DestroyingAParentWithChildren) {
    HWND parent = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    HWND first = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent);
    HWND grandchild = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, first);
    HWND second = Create(WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, parent);
    ASSERT_TRUE(parent && first && grandchild && second);
    log.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    ExpectSequence({{WM_DESTROY, sent, 0, 0, parent},
                    {WM_DESTROY, sent, 0, 0, first},
                    {WM_DESTROY, sent, 0, 0, grandchild},
                    {WM_DESTROY, sent, 0, 0, second},
                    {WM_NCDESTROY, sent, 0, 0, grandchild},
                    {WM_NCDESTROY, sent, 0, 0, first},
                    {WM_NCDESTROY, sent, 0, 0, second},
                    {WM_NCDESTROY, sent, 0, 0, parent}});
    for (HWND hwnd : {parent, first, grandchild, second}) {
        EXPECT_FALSE(IsWindow(hwnd));
        // Cleared first, so the 1400 checked below can only come from this GetWindowLongPtrW call.
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE), 0);
        EXPECT_EQ(GetLastError(), 1400u);  // ERROR_INVALID_WINDOW_HANDLE
        EXPECT_FALSE(DestroyWindow(hwnd));
        EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
    }
}

// The hook calls IsWindow inside both destroy messages and must see TRUE both times. The WM_USER
// posted before destroying is dropped together with the window, so the later Pump delivers
// nothing.
TEST_F(WindowMessages, TheHandleStaysValidUntilWmNcDestroyReturns) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    std::vector<BOOL> alive;
    hook = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY || message == WM_NCDESTROY) alive.push_back(IsWindow(h));
        return std::nullopt;
    };
    PostMessageW(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    EXPECT_EQ(alive, (std::vector<BOOL>{TRUE, TRUE}));
    log.clear();
    Pump();
    EXPECT_TRUE(log.empty()) << "messages posted to the window went with it";
}

// WM_MOVE and WM_SIZE come from DefWindowProcW(WM_WINDOWPOSCHANGED), for a client area that
// moved or changed size. Activation is left out: it is not what these cases are about.
TEST_F(WindowMessages, SetWindowPos) {
    // kKeep leaves z-order and activation alone. Worked numbers for the cases: moving to (50, 60)
    // puts the client area at (50 + 8, 60 + 31) = (58, 91), and 400 x 300 leaves a client area of
    // (400 - 16) x (300 - 39) = 384 x 261.
    constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
    struct Case {
        const char* name;
        UINT flags;
        int x, y, cx, cy;
        std::vector<MessageSeq> expected;
        RECT window;
    };
    const Case cases[] = {
        {"move",
         SWP_NOSIZE | kKeep,
         50,
         60,
         0,
         0,
         {{WM_WINDOWPOSCHANGING, sent},
          {WM_WINDOWPOSCHANGED, sent, SWP_NOSIZE | kKeep | kSwpNoClientSize},
          {WM_MOVE, sent | defwinproc, 0, Pair(58, 91)}},
         {50, 60, 350, 260}},
        {"size",
         SWP_NOMOVE | kKeep,
         0,
         0,
         400,
         300,
         {{WM_WINDOWPOSCHANGING, sent},
          {WM_WINDOWPOSCHANGED, sent, SWP_NOMOVE | kKeep | kSwpNoClientMove},
          {WM_SIZE, sent | defwinproc, SIZE_RESTORED, Pair(384, 261)}},
         {kX, kY, kX + 400, kY + 300}},
        {"move and size",
         kKeep,
         0,
         0,
         100,
         50,
         {{WM_WINDOWPOSCHANGING, sent},
          {WM_WINDOWPOSCHANGED, sent, kKeep},
          {WM_MOVE, sent | defwinproc, 0, Pair(8, 31)},
          {WM_SIZE, sent | defwinproc, SIZE_RESTORED, Pair(84, 11)}},
         {0, 0, 100, 50}},
        {"same place: no WM_MOVE or WM_SIZE",
         kKeep,
         kX,
         kY,
         kWidth,
         kHeight,
         {{WM_WINDOWPOSCHANGING, sent},
          {WM_WINDOWPOSCHANGED, sent, kKeep | kSwpNoClientSize | kSwpNoClientMove}},
         {kX, kY, kX + kWidth, kY + kHeight}},
        {"smaller than the frame: an empty client area",
         SWP_NOMOVE | kKeep,
         0,
         0,
         5,
         5,
         {{WM_WINDOWPOSCHANGING, sent},
          {WM_WINDOWPOSCHANGED, sent, SWP_NOMOVE | kKeep | kSwpNoClientMove},
          {WM_SIZE, sent | defwinproc, SIZE_RESTORED, Pair(0, 0)}},
         {kX, kY, kX + kFrameWidth, kY + kFrameHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case, so every case starts from (10, 20) at 300 x 200.
        HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
        log.clear();
        EXPECT_TRUE(SetWindowPos(hwnd, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
        ExpectSequence(c.expected);
        RECT window;
        GetWindowRect(hwnd, &window);
        EXPECT_EQ(window.left, c.window.left);
        EXPECT_EQ(window.top, c.window.top);
        EXPECT_EQ(window.right, c.window.right);
        EXPECT_EQ(window.bottom, c.window.bottom);
        winapi::testing::ScreenWindow screen;
        ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
        // The native window's outer rectangle must end where GetWindowRect says it does.
        EXPECT_EQ(screen.outer.right, c.window.right);
        EXPECT_EQ(screen.outer.bottom, c.window.bottom);
        DestroyWindow(hwnd);
    }
}

// The hook answers WM_WINDOWPOSCHANGED itself, so DefWindowProcW never sees it. Although the
// window moves and resizes, no WM_MOVE or WM_SIZE follows.
TEST_F(WindowMessages, WmMoveAndWmSizeComeFromTheDefaultHandlingOfWmWindowPosChanged) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    hook = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_WINDOWPOSCHANGED) return 0;
        return std::nullopt;
    };
    log.clear();
    SetWindowPos(hwnd, nullptr, 1, 2, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectSequence(
        {{WM_WINDOWPOSCHANGING, sent}, {WM_WINDOWPOSCHANGED, sent, SWP_NOZORDER | SWP_NOACTIVATE}});
}

TEST_F(WindowMessages, WmWindowPosChangingMayRewriteTheRequest) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    hook = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // The hook widens the request to 116, so the client area becomes 116 - 16 = 100 wide, and
        // the untouched height gives 139 - 39 = 100.
        if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->cx = 116;
        return std::nullopt;
    };
    SetWindowPos(hwnd, nullptr, 0, 0, 500, 139, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 100);
}

// EnumChildWindows with no parent walks the top-level windows from the top down, so the helper
// returns the z-order.
TEST_F(WindowMessages, ZOrderOfTopLevelWindows) {
    HWND a = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    HWND b = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    HWND c = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    auto order = [] {
        std::vector<HWND> windows;
        EnumChildWindows(
            nullptr,
            [](HWND hwnd, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    };
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a})) << "a new window goes on top";
    // HWND_TOP lifts a above c; HWND_BOTTOM then returns it to the end of the list.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, keep);
    EXPECT_EQ(order(), (std::vector<HWND>{a, c, b}));
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, keep);
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
    // An insert-after window places c directly below b.
    SetWindowPos(c, b, 0, 0, 0, 0, keep);
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, keep);
    // Once a is topmost, lifting c with HWND_TOP still leaves it below a.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep);
    EXPECT_EQ(order(), (std::vector<HWND>{a, c, b})) << "a topmost window stays above";
    EXPECT_NE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // With SWP_NOZORDER the insert-after argument b is ignored and the order stays as it was.
    SetWindowPos(a, b, 0, 0, 0, 0, keep | SWP_NOZORDER);
    EXPECT_EQ(order(), (std::vector<HWND>{a, c, b})) << "SWP_NOZORDER";
}

TEST_F(WindowMessages, SetWindowTextW) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight);
    log.clear();
    // The new title is 8 UTF-16 units long, since the accented letter takes a single unit.
    EXPECT_TRUE(SetWindowTextW(hwnd, WSTR("Pelm \u00e9 1")));
    ExpectSequence({{WM_SETTEXT, sent, 0}});
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 8);
    WCHAR full[16];
    EXPECT_EQ(GetWindowTextW(hwnd, full, 16), 8);
    EXPECT_EQ(U16(full), u"Pelm \u00e9 1");
    WCHAR cut[5];
    // A buffer of 5 keeps 4 characters and the terminator, and the return value counts only the 4.
    EXPECT_EQ(GetWindowTextW(hwnd, cut, 5), 4);
    EXPECT_EQ(U16(cut), u"Pelm");
    winapi::testing::ScreenWindow screen;
    ASSERT_TRUE(winapi::testing::GetScreenWindow(hwnd, &screen));
    // The native window holds the title as UTF-8 bytes.
    EXPECT_EQ(screen.title, "Pelm \xc3\xa9 1");

    // A null text clears the title.
    EXPECT_TRUE(SetWindowTextW(hwnd, nullptr));
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);

    hook = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The hook's FALSE becomes SetWindowTextW's result, and because DefWindowProcW never
        // handled WM_SETTEXT, the title stays empty.
        if (message == WM_SETTEXT) return FALSE;
        return std::nullopt;
    };
    EXPECT_FALSE(SetWindowTextW(hwnd, WSTR("refused")));
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 0) << "only DefWindowProcW stores the title";
}

// Within the active window the focus moves by SetFocus alone: WM_KILLFOCUS to the window
// losing it, then WM_SETFOCUS to the one gaining it, both sent by SetFocus itself.
TEST_F(WindowMessages, FocusChanges) {
    // b is a child of the active window a, so SetFocus can move the focus between them without
    // changing activation.
    HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, kX, kY, kWidth, kHeight);
    HWND b = Create(WS_CHILD, 0, 0, 10, 10, a);
    SetFocus(nullptr);  // the window stays active
    auto wp = [](HWND hwnd) { return reinterpret_cast<WPARAM>(hwnd); };
    struct Step {
        HWND target;
        HWND previous;
        std::vector<MessageSeq> expected;
    };
    // WM_KILLFOCUS carries the window gaining the focus and WM_SETFOCUS the one losing it; nullptr
    // in either place means none. Setting the focus to the window that already has it sends
    // nothing.
    const Step steps[] = {
        {a, nullptr, {{WM_SETFOCUS, sent, 0, 0, a}}},
        {b, a, {{WM_KILLFOCUS, sent, wp(b), 0, a}, {WM_SETFOCUS, sent, wp(a), 0, b}}},
        {b, b, {}},
        {nullptr, b, {{WM_KILLFOCUS, sent, 0, 0, b}}},
    };
    for (const Step& step : steps) {
        log.clear();
        EXPECT_EQ(SetFocus(step.target), step.previous);
        ExpectSequence(step.expected);
        EXPECT_EQ(GetFocus(), step.target);
    }
    SetFocus(b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr) << "the focus goes with its window";
    // A handle that is no window does not take the focus, and SetFocus returns nullptr.
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x1234)), nullptr);
}

}  // namespace
