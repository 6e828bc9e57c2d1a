// GetMessageW blocks until something comes for its thread: a post or input from another
// thread wakes it at once. It has no periodic wake-up, so a lost wake-up leaves the
// waiter blocked and the watchdog fails the test.
#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "winapi/user/user_fixture.h"
#include "winapi/user/watchdog.h"

namespace {

using Waiting = UserTest;

// Lets the waiter reach its wait before the other thread acts. Either order must work;
// the pause only makes the blocked case the one that runs.
void LetTheWaiterBlock() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(Waiting, APostOrInputFromAnotherThreadWakesGetMessage) {
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    Pump();
    DWORD self = GetCurrentThreadId();
    struct Case {
        const char* name;
        std::function<void()> act;  // on the other thread
        BOOL result;
        Expected expected;
    };
    const Case cases[] = {
        {"PostMessageW to the waiter's window",
         [&] { PostMessageW(hwnd, WM_USER + 1, 11, 12); },
         TRUE,
         {WM_USER + 1, 11, 12, hwnd}},
        {"PostThreadMessageW to the waiter",
         [&] { PostThreadMessageW(self, WM_USER + 2, 21, 22); },
         TRUE,
         {WM_USER + 2, 21, 22}},
        {"WM_QUIT posted to the waiter ends its loop",
         [&] { PostThreadMessageW(self, WM_QUIT, 5, 0); },
         FALSE,
         {WM_QUIT, 5, 0}},
        {"input for the waiter's window",
         [&] {
             winapi::testing::PressMouseButton(hwnd, winapi::testing::MouseButton::Right, 7, 8);
         },
         TRUE,
         {WM_RBUTTONDOWN, MK_RBUTTON, Pair(7, 8), hwnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSG msg;
        ASSERT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "the queue starts empty";
        std::atomic<bool> acted = false;
        std::thread other([&] {
            LetTheWaiterBlock();
            acted = true;
            c.act();
        });
        BOOL result;
        {
            Watchdog watchdog(c.name);
            result = GetMessageW(&msg, nullptr, 0, 0);
        }
        EXPECT_TRUE(acted) << "GetMessageW returned before anything came";
        other.join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(MessageName(msg.message), MessageName(c.expected.message));
        EXPECT_EQ(msg.wParam, *c.expected.wParam);
        EXPECT_EQ(msg.lParam, *c.expected.lParam);
        EXPECT_EQ(msg.hwnd, c.expected.hwnd);
    }
}

// A post the filter does not take wakes the waiter too; it goes on waiting, and the
// message stays queued.
TEST_F(Waiting, GetMessageWithAFilterWaitsThroughMessagesItDoesNotTake) {
    HWND wanted = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    HWND other = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    Pump();
    std::atomic<bool> wantedPosted = false;
    std::thread poster([&] {
        LetTheWaiterBlock();
        PostMessageW(other, WM_USER, 1, 0);
        LetTheWaiterBlock();
        wantedPosted = true;
        PostMessageW(wanted, WM_USER, 2, 0);
    });
    MSG msg;
    BOOL result;
    {
        Watchdog watchdog("GetMessageW for one window");
        result = GetMessageW(&msg, wanted, 0, 0);
    }
    EXPECT_TRUE(wantedPosted) << "returned for a message the filter does not take";
    poster.join();
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(msg.hwnd, wanted);
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.wParam, 1u);
}

// Two threads wait in GetMessageW at once; each post wakes the thread it is for.
TEST_F(Waiting, EachPostWakesTheThreadItIsFor) {
    struct Waiter {
        std::promise<DWORD> ready;
        MSG msg = {};
        BOOL result = -2;
        std::thread thread;
    };
    Waiter waiters[2];
    for (Waiter& waiter : waiters) {
        waiter.thread = std::thread([&waiter] {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
            waiter.ready.set_value(GetCurrentThreadId());
            waiter.result = GetMessageW(&waiter.msg, nullptr, 0, 0);
        });
    }
    DWORD ids[2] = {waiters[0].ready.get_future().get(), waiters[1].ready.get_future().get()};
    {
        Watchdog watchdog("two threads in GetMessageW");
        LetTheWaiterBlock();
        EXPECT_TRUE(PostThreadMessageW(ids[1], WM_USER + 1, 1, 0));
        waiters[1].thread.join();
        EXPECT_TRUE(PostThreadMessageW(ids[0], WM_USER, 0, 0));
        waiters[0].thread.join();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(waiters[i].result, TRUE);
        EXPECT_EQ(waiters[i].msg.message, static_cast<UINT>(WM_USER + i));
        EXPECT_EQ(waiters[i].msg.wParam, static_cast<WPARAM>(i));
    }
}

}  // namespace
