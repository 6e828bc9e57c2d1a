// The canvas window asks for a fine timer resolution once, and gives it back as it goes.
#include <gtest/gtest.h>

#include "lib_test_util.h"

namespace {

using winapi::testing::TimerPeriodRequests;

TEST(CanvasTimerPeriod, HeldOnceWhileTheWindowLives) {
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
    ASSERT_EQ(TimerPeriodRequests(), 0);
    const HWND window = CanvasWindow();
    EXPECT_EQ(TimerPeriodRequests(), 1);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TimerPeriodRequests(), 0);
}

}  // namespace
