/*
 * Checks the assertion services: how source paths are cut to a base name, how formatted message
 * boxes read and which window owns them, and how the assertion report and the main-thread check
 * show a box and then end the process with status 1.
 */
#include "services/assert.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib_test_util.h"

namespace {

using winapi::testing::MessageBoxes;

// The cut is made after the last backslash whenever there is one, so "src\lib/core" keeps its
// slash and gives "lib/core"; a slash counts only when no backslash is present.
TEST(SourceBaseName, BackslashWinsOverSlash) {
    const char* const cases[][2] = {
        {"core", "core"},
        {"a/b/core", "core"},
        {"a\\b\\core", "core"},
        {"src\\lib/core", "lib/core"},
    };
    for (const auto& c : cases) EXPECT_STREQ(SourceBaseName(c[0]), c[1]) << c[0];
}

TEST(ShowMessageF, FormatsAndOwnsTheBoxByTheShownCanvas) {
    ShowMessageF("caption", "%d-%s-%%", 42, "x");
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "42-x-%");
    EXPECT_EQ(boxes[0].caption, "caption");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(boxes[0].owner, CanvasWindow());
    EXPECT_TRUE(IsWindowVisible(CanvasWindow()));
}

TEST(ShowMessageF, HasNoOwnerOnceTheCanvasIsClosed) {
    // The canvas must exist before WM_CLOSE can reach its window; the box shown afterwards then
    // has no owner.
    GetCanvas();
    SendMessageW(CanvasWindow(), WM_CLOSE, 0, 0);
    ShowMessageF("after", "closed");
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
}

// The headless display writes every message box to standard error, which the
// death tests match; the process must end with status 1.
TEST(ReportAssertionDeathTest, ShowsMessageFileAndLineThenEnds) {
    // The format text appears in the box exactly as given, "%" and "%s" included, and 77 comes out
    // as the line after the file's base name.
    EXPECT_EXIT(ReportAssertion("100% sure %s", 77), testing::ExitedWithCode(1),
                "ASSERT failed!.*100% sure %s\n\nassert_test.cpp line 77");
}

TEST(CheckMainThreadDeathTest, AnotherThreadIsStopped) {
    // The thread ends inside GetCanvas, and the report names simple_canvas_app.cpp with whatever
    // line that check sits on.
    EXPECT_EXIT(
        {
            std::thread other([] { GetCanvas(); });
            other.join();
        },
        testing::ExitedWithCode(1),
        "ASSERT failed!.*Only the main\\(\\) thread can call this "
        "function\\.\n\nsimple_canvas_app\\.cpp line [0-9]+");
}

TEST(CheckMainThread, PassesOnTheMainThread) {
    CheckMainThread(__LINE__);
    // MainThreadId must already be set and equal to this thread, and a passing check shows no box.
    EXPECT_NE(MainThreadId, 0u);
    EXPECT_EQ(MainThreadId, GetCurrentThreadId());
    EXPECT_TRUE(MessageBoxes().empty());
}

}  // namespace
