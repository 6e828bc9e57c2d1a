/*
 * Checks the canvas window's title and how it closes: SetCanvasTitle sets the title the window
 * shows, and closing by the frame button or by Alt+F4 leaves the canvas marked closed, its window
 * destroyed and GetCanvas still giving the same object.
 */
#include <gtest/gtest.h>

#include "lib_test_util.h"

namespace {

using namespace winapi::testing;

TEST(SetCanvasTitle, GivesTheWindowItsTitle) {
    struct Case {
        const char* title;
        const char* shown;
    };
    // UTF-8 text reaches the title unchanged, and a null title gives an empty one.
    const Case cases[] = {{"Pelm 1", "Pelm 1"}, {"Z\xC3\xBCrich", "Z\xC3\xBCrich"}, {nullptr, ""}};
    for (const Case& c : cases) {
        SetCanvasTitle(c.title);
        ScreenWindow screen;
        ASSERT_TRUE(GetScreenWindow(CanvasWindow(), &screen));
        EXPECT_EQ(screen.title, c.shown);
    }
}

// Closing by the frame's button and by Alt+F4 both end in the same state.
void ExpectClosedBy(void (*close)(HWND)) {
    SetCanvasTitle("Pelm 1");
    ShowCanvas(true);
    SimpleCanvasApp* canvas = GetCanvas();
    HWND hwnd = CanvasWindow();
    EXPECT_FALSE(IsCanvasClosed());
    close(hwnd);
    EXPECT_TRUE(IsCanvasClosed());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetCanvas(), canvas);
    // Showing again after a close makes no new window: the handle stays null and the canvas stays
    // closed.
    ShowCanvas(true);
    EXPECT_EQ(canvas->GetHandle(), nullptr);
    EXPECT_TRUE(IsCanvasClosed());
}

TEST(IsCanvasClosed, AfterTheCloseButton) {
    ExpectClosedBy(PressCloseButton);
}
TEST(IsCanvasClosed, AfterAltF4) {
    ExpectClosedBy(PressAltF4);
}

}  // namespace
