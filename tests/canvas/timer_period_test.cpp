// The canvas window asks for a fine timer resolution once, and gives it back as it goes.
#include <gtest/gtest.h>

#include "lib_test_util.h"

namespace {

using winapi::testing::TimerPeriodRequests;

// The real Win32 does not tell a program which periods it asked for (-1).
constexpr const char* kUntold = "the system does not tell the periods asked";

TEST(CanvasTimerPeriod, HeldOnceWhileTheWindowLives) {
    if (TimerPeriodRequests() < 0) GTEST_SKIP() << kUntold;
    EXPECT_EQ(TimerPeriodRequests(), 0);
    ShowCanvas(true);
    SetCanvasTitle("timer");
    GetCanvas()->Show(true);
    EXPECT_EQ(TimerPeriodRequests(), 1);
    SendMessageW(CanvasWindow(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(CanvasWindow()));
    EXPECT_EQ(TimerPeriodRequests(), 0);
    // The closed canvas makes no window again, so it asks for nothing more.
    ShowCanvas(true);
    EXPECT_EQ(TimerPeriodRequests(), 0);
}

TEST(CanvasTimerPeriod, GivenBackWhenTheWindowIsDestroyedDirectly) {
    if (TimerPeriodRequests() < 0) GTEST_SKIP() << kUntold;
    ASSERT_EQ(TimerPeriodRequests(), 0);
    const HWND window = CanvasWindow();
    EXPECT_EQ(TimerPeriodRequests(), 1);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TimerPeriodRequests(), 0);
}

}  // namespace
