// A fixture for USER tests: a registered class whose procedure records every message it
// receives and how it came, a pump, and comparison of what arrived with a table of
// expected messages.
#pragma once

#include <gtest/gtest.h>
#include <winapi_testing.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "winapi/portable.h"

// How a message reached the procedure, told only by what a test sees on any Win32 system,
// so that the same tables can be checked against the real one.
namespace msgflags {
enum : unsigned {
    sent = 1,        // called directly, by SendMessageW or by the system itself
    posted = 2,      // taken from the queue by the test's own loop and dispatched
    defwinproc = 4,  // arrived while the procedure was inside its own DefWindowProcW call
};
}  // namespace msgflags

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned flags = 0;       // msgflags
    UINT windowPosFlags = 0;  // WINDOWPOS.flags of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
};

// A message a table expects; a null hwnd matches any window, unset parameters any value.
struct Expected {
    UINT message;
    std::optional<WPARAM> wParam = std::nullopt;
    std::optional<LPARAM> lParam = std::nullopt;
    HWND hwnd = nullptr;
};

// One message of an expected sequence. Its flags must match exactly; unset parameters and
// a null hwnd match any. For WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, whose wParam is
// unused, wParam stands for WINDOWPOS.flags.
struct MessageSeq {
    UINT message;
    unsigned flags;
    std::optional<WPARAM> wParam = std::nullopt;
    std::optional<LPARAM> lParam = std::nullopt;
    HWND hwnd = nullptr;
};

// Sequences one after another.
inline std::vector<MessageSeq> Join(std::initializer_list<std::span<const MessageSeq>> parts) {
    std::vector<MessageSeq> all;
    for (std::span<const MessageSeq> part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A sequence as it arrives when the procedure's own DefWindowProcW call causes it.
inline std::vector<MessageSeq> FromDefWindowProc(std::span<const MessageSeq> seq) {
    std::vector<MessageSeq> nested(seq.begin(), seq.end());
    for (MessageSeq& m : nested) m.flags |= msgflags::defwinproc;
    return nested;
}

inline LPARAM Pair(int low, int high) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}

// Readable names for the messages the tests meet.
inline std::string MessageName(UINT message) {
    static const std::pair<UINT, const char*> kNames[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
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

inline std::string FlagNames(unsigned flags) {
    std::string names;
    for (auto [bit, name] :
         {std::pair{msgflags::sent, "sent"}, std::pair{msgflags::posted, "posted"},
          std::pair{msgflags::defwinproc, "defwinproc"}}) {
        if ((flags & bit) != 0) names += (names.empty() ? "" : "|") + std::string(name);
    }
    return names.empty() ? "-" : names;
}

inline std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

inline bool CarriesWindowPos(UINT message) {
    return message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED;
}

class UserTest : public ::testing::Test {
  protected:
    static constexpr const WCHAR* kClass = WSTR("recorder");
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
        UserTest& self = *current;
        Received received{hwnd, message, wParam, lParam};
        // The dispatched message is the first to reach a procedure inside DispatchMessageW;
        // what its handling sends meanwhile was sent.
        bool dispatched = self.dispatching != nullptr && self.dispatching->hwnd == hwnd &&
                          self.dispatching->message == message;
        if (dispatched) self.dispatching = nullptr;
        received.flags = dispatched ? msgflags::posted : msgflags::sent;
        if (self.defWindowProcDepth > 0) received.flags |= msgflags::defwinproc;
        if (CarriesWindowPos(message) && lParam != 0) {
            received.windowPosFlags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
        }
        self.log.push_back(received);
        if (self.hook) {
            if (auto result = self.hook(hwnd, message, wParam, lParam)) return *result;
        }
        ++self.defWindowProcDepth;
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        --self.defWindowProcDepth;
        return result;
    }

    static HWND Create(DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                       const WCHAR* className = kClass, const WCHAR* title = WSTR("")) {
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
            Dispatch(msg);
        }
        return quits;
    }

    // DispatchMessageW, with the message recorded as posted when it reaches the procedure.
    LRESULT Dispatch(const MSG& msg) {
        dispatching = &msg;
        LRESULT result = DispatchMessageW(&msg);
        dispatching = nullptr;
        return result;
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

    // Compares the log with an expected sequence: the messages and how each came, in order,
    // then the parameters of each.
    void ExpectSequence(std::span<const MessageSeq> expected) {
        std::string want, got;
        for (const MessageSeq& e : expected)
            want += MessageName(e.message) + " " + FlagNames(e.flags) + "\n";
        for (const Received& r : log)
            got += MessageName(r.message) + " " + FlagNames(r.flags) + "\n";
        EXPECT_EQ(got, want);
        if (log.size() != expected.size()) return;
        for (size_t i = 0; i < expected.size(); ++i) {
            const MessageSeq& e = expected[i];
            const Received& r = log[i];
            if (r.message != e.message) continue;
            SCOPED_TRACE("message " + std::to_string(i) + ", " + MessageName(r.message));
            bool windowPos = CarriesWindowPos(r.message);
            WPARAM wParam = windowPos ? r.windowPosFlags : r.wParam;
            EXPECT_EQ(Hex(wParam), Hex(e.wParam.value_or(wParam)))
                << (windowPos ? "WINDOWPOS.flags" : "wParam");
            EXPECT_EQ(r.lParam, e.lParam.value_or(r.lParam));
            EXPECT_EQ(r.hwnd, e.hwnd != nullptr ? e.hwnd : r.hwnd);
        }
    }

    void ExpectSequence(std::initializer_list<MessageSeq> expected) {
        ExpectSequence(std::span<const MessageSeq>(expected.begin(), expected.size()));
    }

    std::vector<Received> log;
    Hook hook;
    const MSG* dispatching = nullptr;  // the message DispatchMessageW is handing over
    int defWindowProcDepth = 0;
    static inline UserTest* current = nullptr;
};
