// Classes, window data, geometry, the window tree, rectangles, stock resources and
// message boxes.
// The platform's commctrl.h needs windows.h first.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "winapi/user/user_fixture.h"

namespace {

using Windows = UserTest;

// Answers WM_USER with 42 and forwards every other message to the procedure stored in the window's
// first extra-bytes slot. The slot holds Record once the test has put it there, so the window
// class needs at least sizeof(LONG_PTR) extra bytes.
LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return 42;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, 0));
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

// The fixture's recorder class is found with a null instance and with the module handle, and also
// under an upper-case name.
TEST_F(Windows, ClassesByNamePerProcess) {
    WNDCLASSW info = {};
    ASSERT_TRUE(GetClassInfoW(nullptr, kClass, &info));
    EXPECT_EQ(info.lpfnWndProc, &Record);
    EXPECT_EQ(U16(info.lpszClassName), U16(kClass));
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), WSTR("RECORDER"), &info))
        << "names ignore case; classes belong to the process";

    SetLastError(0);
    // Registering the name again fails with 1410, and the class keeps its first style of 0 instead
    // of taking CS_OWNDC.
    EXPECT_EQ(RegisterRecorder(WSTR("Recorder"), CS_OWNDC, nullptr), 0);
    EXPECT_EQ(GetLastError(), 1410u);  // ERROR_CLASS_ALREADY_EXISTS
    ASSERT_TRUE(GetClassInfoW(nullptr, kClass, &info));
    EXPECT_EQ(info.style, 0u) << "the first registration stands";

    SetLastError(0);
    EXPECT_FALSE(GetClassInfoW(nullptr, WSTR("unknown"), &info));
    EXPECT_EQ(GetLastError(), 1411u);  // ERROR_CLASS_DOES_NOT_EXIST

    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    // Unregistering fails while a window of the class exists and succeeds once that window is
    // destroyed; after that the class can no longer be found.
    EXPECT_FALSE(UnregisterClassW(kClass, nullptr)) << "a window of the class is alive";
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
    EXPECT_FALSE(GetClassInfoW(nullptr, kClass, &info));
}

// Every case must return nullptr and log exactly the listed messages. The first three cases fail
// before any message is sent.
TEST_F(Windows, CreationFailures) {
    struct Case {
        const char* name;
        std::function<HWND()> create;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"unknown class",
         [] { return Create(WS_OVERLAPPEDWINDOW, 0, 0, 9, 9, nullptr, WSTR("x")); },
         {}},
        {"WS_CHILD without a parent", [] { return Create(WS_CHILD, 0, 0, 9, 9); }, {}},
        {"a parent that is no window",
         [] { return Create(WS_CHILD, 0, 0, 9, 9, reinterpret_cast<HWND>(0x4321)); },
         {}},
        {"WM_NCCREATE refused",
         [this] {
             hook = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                 if (message == WM_NCCREATE) return FALSE;
                 return std::nullopt;
             };
             return Create(WS_OVERLAPPEDWINDOW, 0, 0, 9, 9);
         },
         {{WM_NCCREATE}, {WM_NCDESTROY}}},
        {"WM_CREATE refused",
         [this] {
             hook = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                 if (message == WM_CREATE) return -1;
                 return std::nullopt;
             };
             // WS_VISIBLE is set, yet no show messages follow, because the refusal comes before
             // showing; WM_DESTROY and WM_NCDESTROY do follow.
             return Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 9, 9);
         },
         {{WM_NCCREATE}, {WM_CREATE}, {WM_DESTROY}, {WM_NCDESTROY}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Reset before each call, so a hook set by an earlier case cannot refuse this one's
        // creation.
        hook = nullptr;
        EXPECT_EQ(c.create(), nullptr);
        ExpectLog(c.expected);
        // Any window that got messages during the failed creation is gone afterwards.
        for (const Received& r : log) EXPECT_FALSE(IsWindow(r.hwnd));
    }
}

TEST_F(Windows, SubclassingReturnsTheClassProcedure) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Record;
    // One LONG_PTR of extra bytes, read and written at index 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = WSTR("with extra");
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, WSTR("with extra"));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 0) << "extra bytes start zeroed";

    // Setting GWLP_WNDPROC returns the old procedure, Record, which is then kept at index 0 for
    // Subclass to forward to.
    LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&Record));
    EXPECT_EQ(SetWindowLongPtrW(hwnd, 0, previous), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Subclass));

    log.clear();
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 42) << "the subclass answers";
    // Subclass answered WM_USER without calling Record, so nothing was logged.
    EXPECT_TRUE(log.empty());
    SendMessageW(hwnd, WM_USER + 1, 5, 6);
    ExpectLog({{WM_USER + 1, 5, 6, hwnd}});  // the rest goes on to the class procedure

    SetLastError(0);
    // A procedure cannot be set through the 32-bit call: it fails with 1413 and the procedure
    // stays Subclass.
    EXPECT_EQ(SetWindowLongW(hwnd, GWLP_WNDPROC, 0), 0) << "a procedure needs the pointer size";
    EXPECT_EQ(GetLastError(), 1413u);  // ERROR_INVALID_INDEX
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Subclass));
    SetLastError(0);
    // Index 1 would read a LONG_PTR ending past the single slot of extra bytes.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 1), 0) << "past the extra bytes";
    EXPECT_EQ(GetLastError(), 1413u);
}

TEST_F(Windows, UserDataAndStyles) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50);
    int object = 0;
    // Returns the previous user data, which starts at 0.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));

    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE),
              static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS))
        << "an overlapped window clips its siblings";
    log.clear();
    // The new value lacks WS_CLIPSIBLINGS and WS_VISIBLE. WS_CLIPSIBLINGS is dropped, but
    // WS_VISIBLE is kept, as the check below shows.
    LONG old = SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(old, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS));
    ExpectLog({{WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE)},
               {WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE)}});
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE), static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE))
        << "visibility changes only by showing or hiding";
    EXPECT_TRUE(IsWindowVisible(hwnd));
    SetWindowLongW(hwnd, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE), WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
}

// Each case checks the window rectangle and the client size. The overlapped cases lose 16 across
// and 39 down to the frame, for example 100 x 100 to 84 x 61. A border costs the popup 1 on each
// side, 40 x 30 to 38 x 28, and CW_USEDEFAULT yields 800 x 600 at (100, 100), so 784 x 561.
TEST_F(Windows, ClientAndWindowRectangles) {
    struct Case {
        const char* name;
        DWORD style;
        int x, y, width, height;
        RECT window;  // screen coordinates
        SIZE client;
    };
    const Case cases[] = {
        {"overlapped: caption and borders",
         WS_OVERLAPPEDWINDOW,
         10,
         20,
         300,
         200,
         {10, 20, 310, 220},
         {284, 161}},
        {"overlapped without styles still has a caption",
         WS_OVERLAPPED,
         0,
         0,
         100,
         100,
         {0, 0, 100, 100},
         {84, 61}},
        {"made with no size: just the frame",
         WS_OVERLAPPEDWINDOW,
         0,
         0,
         0,
         0,
         {0, 0, kFrameWidth, kFrameHeight},
         {0, 0}},
        {"plain popup: no frame", WS_POPUP, 5, 5, 40, 30, {5, 5, 45, 35}, {40, 30}},
        {"popup with a border", WS_POPUP | WS_BORDER, 5, 5, 40, 30, {5, 5, 45, 35}, {38, 28}},
        {"default place and size",
         WS_OVERLAPPEDWINDOW,
         CW_USEDEFAULT,
         0,
         CW_USEDEFAULT,
         0,
         {100, 100, 900, 700},
         {784, 561}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own window, destroyed at the end of the iteration.
        HWND hwnd = Create(c.style, c.x, c.y, c.width, c.height);
        RECT window, client;
        ASSERT_TRUE(GetWindowRect(hwnd, &window));
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_EQ(window.left, c.window.left);
        EXPECT_EQ(window.top, c.window.top);
        EXPECT_EQ(window.right, c.window.right);
        EXPECT_EQ(window.bottom, c.window.bottom);
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, c.client.cx);
        EXPECT_EQ(client.bottom, c.client.cy);
        DestroyWindow(hwnd);
    }
}

TEST_F(Windows, AClientSizeSetThroughTheFrameIsExact) {
    // How a program sizes a window by its client area: measure the frame, add it.
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 0, 0);
    RECT client, window;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    // Created with no size, the window is just its frame, so the window size minus the client size
    // is the frame, for example 16 across and 39 down as measured in the other cases.
    int extraWidth = (window.right - window.left) - client.right;
    int extraHeight = (window.bottom - window.top) - client.bottom;
    SetWindowPos(hwnd, nullptr, 200, 100, 640 + extraWidth, 480 + extraHeight, SWP_NOACTIVATE);
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(window.left, 200);
    EXPECT_EQ(window.top, 100);
}

TEST_F(Windows, ChildWindowsHaveNoFrameAndParentRelativePlaces) {
    HWND parent = Create(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    HWND child = Create(WS_CHILD, 5, 6, 50, 40, parent);
    RECT window, client;
    GetWindowRect(child, &window);
    GetClientRect(child, &client);
    // The child's (5, 6) is relative to the parent's client area at (18, 51), so on screen it sits
    // at (23, 57). Its right edge is 18 + 5 + 50 = 73, and it has no frame, so the client area is
    // its full 50 x 40.
    EXPECT_EQ(window.left, 18 + 5);
    EXPECT_EQ(window.top, 51 + 6);
    EXPECT_EQ(window.right, 18 + 55);
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 40);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(child, GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(Windows, EnumChildWindowsWalksTheTreeInOrder) {
    HWND root = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    HWND first = Create(WS_CHILD, 0, 0, 9, 9, root);
    HWND inner = Create(WS_CHILD, 0, 0, 9, 9, first);
    HWND second = Create(WS_CHILD, 0, 0, 9, 9, root);
    struct Walk {
        std::vector<HWND> seen;
        size_t stopAfter;
    };
    // The callback returns FALSE once stopAfter windows have been seen, and that ends the walk
    // early.
    auto enumerate = [](HWND parent, size_t stopAfter) {
        Walk walk{{}, stopAfter};
        EnumChildWindows(
            parent,
            [](HWND hwnd, LPARAM data) {
                auto* w = reinterpret_cast<Walk*>(data);
                w->seen.push_back(hwnd);
                return w->seen.size() < w->stopAfter ? TRUE : FALSE;
            },
            reinterpret_cast<LPARAM>(&walk));
        return walk.seen;
    };
    // Depth first: first, then its child inner, then second.
    EXPECT_EQ(enumerate(root, 99), (std::vector<HWND>{first, inner, second}));
    EXPECT_EQ(enumerate(root, 2), (std::vector<HWND>{first, inner}));
    EXPECT_EQ(enumerate(first, 99), (std::vector<HWND>{inner}));
    EXPECT_TRUE(enumerate(second, 99).empty());
}

// RECT has no operator==, so the fields are compared one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Windows, RectangleArithmetic) {
    struct Case {
        RECT a, b;
        BOOL intersects;
        RECT intersection;
        RECT bounds;
    };
    // In order: overlapping rectangles; rectangles that only share the edge x = 10, which do not
    // intersect; an empty b, left out of the union; an empty a, so the union is b; and two empty
    // rectangles, where the union is empty and UnionRect returns FALSE.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},
        {{2, 2, 2, 2}, {-5, -5, -1, -1}, FALSE, {0, 0, 0, 0}, {-5, -5, -1, -1}},
        {{5, 5, 1, 1}, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Filled with 9s so that a call which failed to write its output would show up.
        RECT r = {9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.intersects);
        EXPECT_TRUE(Same(r, c.intersection));
        EXPECT_EQ(UnionRect(&r, &c.a, &c.b), IsRectEmpty(&c.bounds) ? FALSE : TRUE);
        EXPECT_TRUE(Same(r, c.bounds));
        RECT aliased = c.a;
        IntersectRect(&aliased, &aliased, &c.b);
        EXPECT_TRUE(Same(aliased, c.intersection)) << "the output may be an input";
    }
    RECT r;
    SetRect(&r, 1, 2, 3, 4);
    OffsetRect(&r, 10, -2);
    // (1, 2, 3, 4) moved by (10, -2) gives (11, 0, 13, 2).
    EXPECT_TRUE(Same(r, RECT{11, 0, 13, 2}));
    SetRectEmpty(&r);
    EXPECT_TRUE(Same(r, RECT{0, 0, 0, 0}));
    EXPECT_TRUE(IsRectEmpty(nullptr));
}

TEST_F(Windows, StockIconsAndCursorsAndCommonControls) {
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_NE(icon, nullptr);
    EXPECT_NE(cursor, nullptr);
    // Loading the same stock icon again returns the same handle.
    EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), icon);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), IDI_APPLICATION), nullptr)
        << "the program has no icon resources";
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(5)), nullptr);

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&controls));
    // A structure size smaller than INITCOMMONCONTROLSEX makes the call fail.
    controls.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&controls));
}

TEST_F(Windows, MessageBoxesAreRecordedAndAnswered) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    // With no answer set, an MB_OK box returns IDOK.
    EXPECT_EQ(MessageBoxA(hwnd, "text\n\nfile line 3", "ASSERT failed!", MB_OK), IDOK);
    // The set answer applies to the next box only.
    winapi::testing::AnswerNextMessageBox(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    // Documented: 0 on failure; Wine returns -1 for an owner that is no window.
    if (!UnderWine()) {
        EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(0x4321), "no owner", "x", MB_OK), 0);
    }

    auto boxes = winapi::testing::MessageBoxes();
    // Two boxes: the box with an owner that is no window is not among them, whichever branch ran
    // above.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, hwnd);
    EXPECT_EQ(boxes[0].text, "text\n\nfile line 3");
    EXPECT_EQ(boxes[0].caption, "ASSERT failed!");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_EQ(boxes[1].caption, "Error") << "a null caption shows as Error";
    EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONERROR));
    // Resetting the user state also clears the recorded boxes.
    winapi::testing::ResetUser();
    EXPECT_TRUE(winapi::testing::MessageBoxes().empty());
}

TEST_F(Windows, MessageBoxesAreWrittenToStandardErrorForDyingProcesses) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, kClass, WSTR("Pelm \u00e9"));
    // EXPECT_EXIT runs the block in a child process and matches its standard error against a
    // regular expression, which is why the parentheses are escaped. Each line says whether the
    // owner was hidden or visible when its box came up, and _Exit(1) supplies the expected exit
    // code.
    EXPECT_EXIT(
        {
            MessageBoxA(hwnd, "text", "caption", MB_OK);
            ShowWindow(hwnd, SW_SHOW);
            MessageBoxA(hwnd, "again", "caption", MB_OK);
            MessageBoxA(nullptr, "alone", "Error", MB_OK);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(1),
        "message box over \"Pelm \xc3\xa9\" \\(hidden\\)\ncaption\ntext\n"
        "message box over \"Pelm \xc3\xa9\" \\(visible\\)\ncaption\nagain\n"
        "message box without owner\nError\nalone\n");
}

}  // namespace
