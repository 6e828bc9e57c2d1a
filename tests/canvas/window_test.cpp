/*
 * Tests the library's Window wrapper through the Win32 messages it handles. LoggingWindow records
 * which handler ran and answers with a chosen result. RecordingProc, once registered under a class
 * name, captures every message that the wrapper passes on to the class procedure. SetUp resets the
 * thread's windows and classes and empties the shared classProcSaw before each case. The cases
 * cover lazy creation and subclassing, ending a message with false, teardown, reflection of
 * commands to child controls, parent and child object ownership, and the order of handlers for
 * simulated input drained by Pump.
 */
#include "canvas/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib_test_util.h"

namespace {

// What a class procedure saw: the library's default processing ends up here.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The defaulted equality lets the reflection test compare whole vectors of Seen in one
    // EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};
// Shared by every case; several tests clear it again after creating their window, so that only the
// messages they send afterwards count.
std::vector<Seen> classProcSaw;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    classProcSaw.push_back({hwnd, message, wParam, lParam});
    // Passing on to DefWindowProcW keeps default behaviour, so a WM_CLOSE that gets this far still
    // destroys the window.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers a class under name whose procedure records; a first registration of
// the library's own class name makes every Window use it.
void RegisterRecordingClass(const WCHAR* name) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
}

// Matches on handle and message only and ignores the parameters; any one matching record is
// enough.
bool SawMessage(HWND hwnd, UINT message) {
    for (const Seen& seen : classProcSaw) {
        if (seen.hwnd == hwnd && seen.message == message) return true;
    }
    return false;
}

// A window that logs its handlers and answers them with `result`.
class LoggingWindow : public Window {
  public:
    explicit LoggingWindow(Window* parent = nullptr, bool* deleted = nullptr)
        : Window(parent, "logging"), deleted(deleted) {}
    ~LoggingWindow() override {
        if (deleted) *deleted = true;
    }
    // These accessors expose Window's own state (handle, destroyed flag, previous procedure, child
    // list) so the tests can check it directly.
    HWND Hwnd() const { return hwnd; }
    bool Destroyed() const { return destroyed; }
    WNDPROC PreviousProc() const { return previousProc; }
    const std::vector<Window*>& Children() const { return children; }

    bool OnCreate() override { return Log("OnCreate"); }
    // Unlike the other handlers, this one also calls the base after logging, so Window's own
    // destroy handling still runs.
    bool OnDestroy() override {
        Log("OnDestroy");
        return Window::OnDestroy();
    }
    bool OnClose() override { return Log("OnClose"); }
    bool OnSize() override { return Log("OnSize"); }
    bool OnPaint() override { return Log("OnPaint"); }
    bool OnKeyDown(WPARAM key) override { return Log("OnKeyDown " + std::to_string(key)); }
    bool OnKeyUp(WPARAM key) override { return Log("OnKeyUp " + std::to_string(key)); }
    bool OnMouseMove(int x, int y) override {
        return Log("OnMouseMove " + std::to_string(x) + " " + std::to_string(y));
    }
    bool OnMouseDown(int x, int y, int b) override {
        return Log("OnMouseDown " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::to_string(b));
    }
    bool OnMouseUp(int x, int y, int b) override {
        return Log("OnMouseUp " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::to_string(b));
    }

    std::vector<std::string> log;
    // Every logged handler returns this; setting it to false makes handlers report the message as
    // not handled further.
    bool result = true;
    // When given, the destructor sets the flag, so a test can see that a parent deleted this
    // object.
    bool* deleted;

  private:
    bool Log(const std::string& entry) {
        log.push_back(entry);
        return result;
    }
};

// Every case starts with no windows, classes or queued messages of the thread.
class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        winapi::testing::ResetUser();
        classProcSaw.clear();
    }
};

TEST_F(WindowTest, IsMadeAtFirstUseOnceAndCreationMessagesMissTheObject) {
    RegisterRecordingClass(TEXT("orvikwindow"));
    LoggingWindow window;
    // No handle exists yet; the first call that needs one, here SetTitle, creates the window.
    EXPECT_EQ(window.Hwnd(), nullptr);
    window.SetTitle(TEXT("first"));
    HWND hwnd = window.Hwnd();
    ASSERT_NE(hwnd, nullptr);
    window.Show(true);
    EXPECT_EQ(window.GetHandle(), hwnd);

    // Creation went to the class procedure only; OnCreate never ran.
    EXPECT_TRUE(SawMessage(hwnd, WM_NCCREATE));
    EXPECT_TRUE(SawMessage(hwnd, WM_CREATE));
    for (const std::string& entry : window.log) EXPECT_NE(entry, "OnCreate");
    EXPECT_EQ(window.PreviousProc(), RecordingProc);
    // The object's address kept in GWLP_USERDATA is how later messages find their LoggingWindow.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    // The default font was sent to the attached window and passed on.
    ASSERT_NE(DefaultFont, nullptr);
    // WM_SETFONT reached the class procedure with the default font as wParam and TRUE, meaning
    // redraw, as lParam.
    EXPECT_NE(std::find(classProcSaw.begin(), classProcSaw.end(),
                        Seen{hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont), TRUE}),
              classProcSaw.end());
}

TEST_F(WindowTest, MouseAndKeyMessagesReachTheirHandlersWithSignedCoordinates) {
    LoggingWindow window;
    HWND hwnd = window.GetHandle();
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* logged;
    };
    // MAKELPARAM(0xFFFF, 0x8000) must come out as -1 and -32768, so each 16-bit half is read as
    // signed. The last number logged is the button: left 0, right 1, middle 2. A double click
    // reaches no handler.
    const Case cases[] = {
        {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), "OnMouseMove 3 4"},
        {WM_LBUTTONDOWN, 0, MAKELPARAM(0xFFFF, 0x8000), "OnMouseDown -1 -32768 0"},
        {WM_LBUTTONUP, 0, MAKELPARAM(5, 6), "OnMouseUp 5 6 0"},
        {WM_RBUTTONDOWN, 0, MAKELPARAM(7, 8), "OnMouseDown 7 8 1"},
        {WM_RBUTTONUP, 0, MAKELPARAM(7, 8), "OnMouseUp 7 8 1"},
        {WM_MBUTTONDOWN, 0, MAKELPARAM(9, 10), "OnMouseDown 9 10 2"},
        {WM_MBUTTONUP, 0, MAKELPARAM(9, 10), "OnMouseUp 9 10 2"},
        {WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1), nullptr},
        {WM_KEYDOWN, 'A', 0, "OnKeyDown 65"},
        {WM_KEYUP, 'A', 0, "OnKeyUp 65"},
    };
    for (const Case& c : cases) {
        window.log.clear();
        SendMessageW(hwnd, c.message, c.wParam, c.lParam);
        if (c.logged) {
            EXPECT_EQ(window.log, std::vector<std::string>{c.logged}) << c.message;
        } else {
            EXPECT_TRUE(window.log.empty()) << c.message;
        }
    }
}

TEST_F(WindowTest, FalseFromAHandlerEndsTheMessage) {
    RegisterRecordingClass(TEXT("orvikwindow"));
    LoggingWindow window;
    HWND hwnd = window.GetHandle();
    window.result = false;
    classProcSaw.clear();
    // OnClose returned false, so SendMessage returns 0 and WM_CLOSE never reaches DefWindowProcW;
    // the window survives.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(SawMessage(hwnd, WM_CLOSE));

    window.result = true;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, ClosingDestroysForGoodAndTeardownKeepsTheOwnHandle) {
    RegisterRecordingClass(TEXT("orvikwindow"));
    LoggingWindow window;
    HWND hwnd = window.GetHandle();
    classProcSaw.clear();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    // After WM_CLOSE the object has forgotten its handle. The records made during teardown still
    // carry the old hwnd.
    EXPECT_EQ(window.Hwnd(), nullptr);
    EXPECT_TRUE(window.Destroyed());
    EXPECT_EQ(window.log, (std::vector<std::string>{"OnClose", "OnDestroy"}));
    // WM_DESTROY and WM_NCDESTROY went on with the window's own handle.
    EXPECT_TRUE(SawMessage(hwnd, WM_DESTROY));
    EXPECT_TRUE(SawMessage(hwnd, WM_NCDESTROY));

    // A destroyed Window is not created again: GetHandle stays null even after Show.
    window.Show(true);
    EXPECT_EQ(window.GetHandle(), nullptr);
}

TEST_F(WindowTest, CommandsAreReflectedToTheirTarget) {
    RegisterRecordingClass(TEXT("target"));
    LoggingWindow window;
    HWND hwnd = window.GetHandle();
    HWND focused = CreateWindowExW(0, TEXT("target"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                   hwnd, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, TEXT("target"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                 hwnd, nullptr, nullptr, nullptr);
    SetFocus(focused);
    struct Case {
        UINT message;
        WPARAM wParam;
        HWND lParam;
        HWND reflectedTo;  // null: reflected nowhere
        UINT reflectedAs;
    };
    // WM_COMMAND is re-sent as WM_USER + 1 to the control named in lParam. With no control, only
    // IDOK goes on, and it goes to the focused child. Scroll messages go as WM_USER + 2, and only
    // when a control is named.
    const Case cases[] = {
        {WM_COMMAND, IDOK, nullptr, focused, WM_USER + 1},
        {WM_COMMAND, IDOK, other, other, WM_USER + 1},
        {WM_COMMAND, 5, nullptr, nullptr, 0},
        {WM_COMMAND, 5, other, other, WM_USER + 1},
        {WM_HSCROLL, 7, other, other, WM_USER + 2},
        {WM_VSCROLL, 8, other, other, WM_USER + 2},
        {WM_HSCROLL, 7, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        classProcSaw.clear();
        SendMessageW(hwnd, c.message, c.wParam, reinterpret_cast<LPARAM>(c.lParam));
        std::vector<Seen> expected;
        if (c.reflectedTo) {
            // The reflected message keeps wParam and carries the target's own handle as lParam.
            expected.push_back(
                {c.reflectedTo, c.reflectedAs, c.wParam, reinterpret_cast<LPARAM>(c.reflectedTo)});
        }
        EXPECT_EQ(classProcSaw, expected) << c.message << " " << c.wParam;
    }
}

TEST_F(WindowTest, DeletingAParentDeletesTheChildObjectsItFound) {
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* parent = new LoggingWindow();
    auto* first = new LoggingWindow(parent, &firstDeleted);
    auto* second = new LoggingWindow(parent, &secondDeleted);
    HWND firstHwnd = first->GetHandle();  // makes the parent first
    HWND secondHwnd = second->GetHandle();
    EXPECT_EQ(GetParent(firstHwnd), parent->Hwnd());
    // The list comes back in creation order, first before second.
    Window::RebuildChildList(*parent);
    EXPECT_EQ(parent->Children(), (std::vector<Window*>{first, second}));

    // Deleting the parent deletes both child objects and destroys their windows.
    delete parent;
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
    EXPECT_FALSE(IsWindow(firstHwnd));
    EXPECT_FALSE(IsWindow(secondHwnd));
}

TEST_F(WindowTest, DeletingAChildTakesItOutOfItsParentsList) {
    LoggingWindow parent;
    auto* child = new LoggingWindow(&parent);
    auto* kept = new LoggingWindow(&parent);
    child->GetHandle();
    kept->GetHandle();
    Window::RebuildChildList(parent);
    delete child;
    // Only the deleted child leaves the parent's list; kept stays in it.
    EXPECT_EQ(parent.Children(), std::vector<Window*>{kept});
}

// Drains the thread's messages as the library's pump does, without the canvas.
void Pump() {
    MSG msg;
    // PeekMessageW does not block, so the loop ends as soon as the queue is empty.
    // TranslateMessage turns key presses into WM_CHAR, which reaches no logged handler.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST_F(WindowTest, HandlersRunInTheOrderAPersonCausesThem) {
    using winapi::testing::MouseButton;
    LoggingWindow window;
    // The position and size are set before the window exists.
    window.SetPositionAndSize(10, 10, 200, 150);
    HWND hwnd = window.GetHandle();
    struct Step {
        const char* what;
        void (*act)(LoggingWindow&, HWND);
        std::vector<std::string> handlers;
    };
    // Each step acts, drains the queue, and then expects exactly these handlers in this order.
    const Step steps[] = {
        // Sized while hidden, so showing only paints.
        {"show", [](LoggingWindow& w, HWND) { w.Show(true); }, {"OnPaint"}},
        {"click",
         [](LoggingWindow&, HWND h) {
             winapi::testing::MoveMouse(h, 4, 5);
             winapi::testing::PressMouseButton(h, MouseButton::Left, 4, 5);
             winapi::testing::ReleaseMouseButton(h, MouseButton::Left, 4, 5);
         },
         {"OnMouseMove 4 5", "OnMouseDown 4 5 0", "OnMouseUp 4 5 0"}},
        {"key",
         [](LoggingWindow&, HWND h) { winapi::testing::TypeKey(h, 'K', u'k'); },
         {"OnKeyDown 75", "OnKeyUp 75"}},
        {"resize", [](LoggingWindow& w, HWND) { w.SetSize(220, 160); }, {"OnSize", "OnPaint"}},
        {"close button",
         [](LoggingWindow&, HWND h) { winapi::testing::PressCloseButton(h); },
         {"OnClose", "OnDestroy"}},
    };
    for (const Step& step : steps) {
        window.log.clear();
        step.act(window, hwnd);
        Pump();
        EXPECT_EQ(window.log, step.handlers) << step.what;
    }
}

TEST_F(WindowTest, AltF4ClosesThroughTheCloseHandler) {
    LoggingWindow window;
    window.SetPositionAndSize(10, 10, 200, 150);
    window.Show(true);
    Pump();
    window.log.clear();
    winapi::testing::PressAltF4(window.GetHandle());
    Pump();
    std::vector<std::string> closing;
    // The Alt+F4 key messages may log handlers of their own, so only the close and destroy entries
    // are compared.
    for (const std::string& entry : window.log) {
        if (entry == "OnClose" || entry == "OnDestroy") closing.push_back(entry);
    }
    EXPECT_EQ(closing, (std::vector<std::string>{"OnClose", "OnDestroy"}));
    EXPECT_TRUE(window.Destroyed());
}

}  // namespace
