// A fixture for USER tests: a registered class whose procedure records every message it
// receives, a pump, and comparison of what arrived with a table of expected messages.
#pragma once

#include <gtest/gtest.h>
#include <winapi_testing.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A message a table expects; a null hwnd matches any window, unset parameters any value.
struct Expected {
    UINT message;
    std::optional<WPARAM> wParam = std::nullopt;
    std::optional<LPARAM> lParam = std::nullopt;
    HWND hwnd = nullptr;
};

inline LPARAM Pair(int low, int high) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}

// Readable names for the messages the tests meet.
inline std::string MessageName(UINT message) {
    static const std::pair<UINT, const char*> kNames[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    };
    for (const auto& [value, name] : kNames) {
        if (value == message) return name;
    }
    return "message " + std::to_string(message);
}

class UserTest : public ::testing::Test {
  protected:
    static constexpr const WCHAR* kClass = u"recorder";
    // A captioned window's frame: left and right 8, top 31, bottom 8.
    static constexpr int kFrameWidth = 16;
    static constexpr int kFrameHeight = 39;

    using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    void SetUp() override {
        winapi::testing::ResetUser();
        current = this;
        ASSERT_NE(RegisterRecorder(kClass, 0, nullptr), 0);
    }

    void TearDown() override {
        winapi::testing::ResetUser();
        current = nullptr;
    }

    // Registers a class with the recording procedure.
    static ATOM RegisterRecorder(const WCHAR* name, UINT style, HBRUSH background) {
        WNDCLASSW wc = {};
        wc.style = style;
        wc.lpfnWndProc = Record;
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        return RegisterClassW(&wc);
    }

    // Records, then lets the hook answer; what it leaves goes to DefWindowProcW.
    static LRESULT CALLBACK Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        current->log.push_back(Received{hwnd, message, wParam, lParam});
        if (current->hook) {
            if (auto result = current->hook(hwnd, message, wParam, lParam)) return *result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static HWND Create(DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                       const WCHAR* className = kClass, const WCHAR* title = u"") {
        return CreateWindowExW(0, className, title, style, x, y, width, height, parent, nullptr,
                               nullptr, nullptr);
    }

    // Takes, translates and dispatches every message waiting; returns the quit codes seen.
    std::vector<WPARAM> Pump() {
        std::vector<WPARAM> quits;
        MSG msg;
        for (int taken = 0; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++taken) {
            if (taken == 1000) {
                ADD_FAILURE() << "the queue does not run dry; last " << MessageName(msg.message);
                break;
            }
            if (msg.message == WM_QUIT) {
                quits.push_back(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return quits;
    }

    void ExpectLog(const std::vector<Expected>& expected) {
        std::string got;
        for (const Received& r : log) got += MessageName(r.message) + " ";
        ASSERT_EQ(log.size(), expected.size()) << "received: " << got;
        for (size_t i = 0; i < expected.size(); ++i) {
            const Expected& e = expected[i];
            const Received& r = log[i];
            SCOPED_TRACE("message " + std::to_string(i) + " of: " + got);
            EXPECT_EQ(MessageName(r.message), MessageName(e.message));
            EXPECT_EQ(r.wParam, e.wParam.value_or(r.wParam));
            EXPECT_EQ(r.lParam, e.lParam.value_or(r.lParam));
            EXPECT_EQ(r.hwnd, e.hwnd != nullptr ? e.hwnd : r.hwnd);
        }
    }

    std::vector<Received> log;
    Hook hook;
    static inline UserTest* current = nullptr;
};
