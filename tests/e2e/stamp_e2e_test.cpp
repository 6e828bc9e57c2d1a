// The real stamp program on an X server of its own (Xvfb), driven as a person would
// drive it (xdotool, a window manager's close request) and checked by what the server
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "x_harness.h"

#include <X11/Xutil.h>

namespace {

using namespace e2e;
using std::chrono::seconds;

constexpr int kWidth = 640;  // the canvas's client area
constexpr int kHeight = 480;
const Box kClient = {0, 0, kWidth, kHeight};

class StampProgram : public ::testing::Test {
  protected:
    void SetUp() override { StartServer({}); }

    void StartServer(const std::vector<std::string>& arguments) {
        std::string error;
        // Without a server the tests cannot say anything: that is a failure, not a skip.
        ASSERT_TRUE(server_.Start(error, arguments)) << error;
        display_ = server_.Connection();
    }

    // Starts the program in the folder and waits for its canvas window.
    Window StartProgram(const std::string& folder) {
        EXPECT_TRUE(program_.Start({ORVIK_STAMP_PROGRAM}, folder, server_.Name()));
        Window canvas = WaitForWindow(display_, "Pelm 1", seconds(20));
        EXPECT_NE(canvas, 0u) << "no window titled \"Pelm 1\"; output: " << program_.Output();
        return canvas;
    }

    // Moves the pointer to a client point of the window and clicks a button there.
    void Click(Window window, int button, int x, int y) {
        Box at = Geometry(display_, window);
        ASSERT_TRUE(RunToEnd({"xdotool", "mousemove", std::to_string(at.x + x),
                              std::to_string(at.y + y), "click", std::to_string(button)},
                             server_.Name()));
    }

    // Gives the window the keyboard (there is no window manager to do it) and types keys.
    void PressKeys(Window window, const char* keys) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        ASSERT_TRUE(RunToEnd({"xdotool", "key", keys}, server_.Name()));
    }

    // The program's exit status, nullopt when it still runs after 20 s.
    std::optional<int> ExitStatus() { return program_.Wait(seconds(20)); }

    VirtualDisplay server_;
    Display* display_ = nullptr;
    Process program_;
};

// The picture comes up in the window a window manager is asked to put at 200, 100; each
// press of each button stamps, near the edges too, and only the press does; closing the
// window the way a window manager does ends the program with status 0.
TEST_F(StampProgram, ShowsThePictureAndStampsEveryButtonPress) {
    Picture london = LoadPicture(std::string(ORVIK_ASSETS) + "/london.png");
    Picture stamp = LoadPicture(std::string(ORVIK_ASSETS) + "/stamp.png");
    ASSERT_GT(london.width, 0);
    ASSERT_GT(stamp.width, 0);
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    Box geometry = Geometry(display_, canvas);
    EXPECT_EQ(geometry.width, kWidth);
    EXPECT_EQ(geometry.height, kHeight);
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display_, canvas, &hints, &supplied));
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_EQ(hints.x, 200);
    EXPECT_EQ(hints.y, 100);

    std::vector<uint32_t> expected = Background(london, kWidth, kHeight);
    std::string why;
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, seconds(20), why)) << why;

    struct Press {
        int button;  // X11's numbers: 1 left, 2 middle, 3 right
        int x;
        int y;
    };
    const Press presses[] = {
        {1, 100, 100}, {2, 320, 240}, {3, 500, 300}, {1, 0, 0},    {2, 639, 479},
        {3, 3, 476},   {1, 636, 2},   {3, 639, 200}, {2, 40, 479}, {1, 330, 250},
    };
    for (const Press& press : presses) {
        Click(canvas, press.button, press.x, press.y);
        Stamp(expected, kWidth, kHeight, stamp, press.x, press.y);
        ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, seconds(10), why))
            << "after button " << press.button << " at " << press.x << ", " << press.y << ": "
            << why;
    }

    SendCloseRequest(display_, canvas);
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

// The user makes the window larger (here another client resizes it, as a window manager
// would): the program's client area follows and shows more of its picture.
TEST_F(StampProgram, AResizeByTheUserShowsMoreOfThePicture) {
    Picture london = LoadPicture(std::string(ORVIK_ASSETS) + "/london.png");
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    std::string why;
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, Background(london, kWidth, kHeight),
                              seconds(20), why))
        << why;
    XResizeWindow(display_, canvas, 900, 700);
    XSync(display_, False);
    const Box larger = {0, 0, 900, 700};
    EXPECT_TRUE(
        WaitForPixels(display_, canvas, larger, Background(london, 900, 700), seconds(10), why))
        << why;
    SendCloseRequest(display_, canvas);
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

// A server without shared memory (a remote one, say) gets the same pixels through plain
// image requests.
class StampProgramWithoutSharedMemory : public StampProgram {
  protected:
    void SetUp() override { StartServer({"-extension", "MIT-SHM"}); }
};

TEST_F(StampProgramWithoutSharedMemory, ShowsThePictureAndAStamp) {
    Picture london = LoadPicture(std::string(ORVIK_ASSETS) + "/london.png");
    Picture stamp = LoadPicture(std::string(ORVIK_ASSETS) + "/stamp.png");
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    std::vector<uint32_t> expected = Background(london, kWidth, kHeight);
    std::string why;
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, seconds(20), why)) << why;
    Click(canvas, 3, 200, 200);
    Stamp(expected, kWidth, kHeight, stamp, 200, 200);
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, seconds(10), why)) << why;
    SendCloseRequest(display_, canvas);
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

TEST_F(StampProgram, AltF4EndsTheProgram) {
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    PressKeys(canvas, "alt+F4");
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

// A folder whose london.png is cut short: the program stops at loading it with the
// assertion dialog over its canvas.
class DamagedPicture : public StampProgram {
  protected:
    void SetUp() override {
        StampProgram::SetUp();
        folder_ =
            std::filesystem::temp_directory_path() / ("orvik-damaged-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(std::string(ORVIK_ASSETS) + "/stamp.png", folder_ / "stamp.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ifstream whole(std::string(ORVIK_ASSETS) + "/london.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream cut(folder_ / "london.png", std::ios::binary);
        cut << bytes.substr(0, bytes.size() / 2);
    }

    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Starts the program and waits for its dialog; checks it stands over the canvas,
    // transient for it, while the canvas still repaints.
    Window StartAndWaitForDialog() {
        canvas_ = StartProgram(folder_);
        if (canvas_ == 0) return 0;
        Window dialog = WaitForWindow(display_, "ASSERT failed!", seconds(20));
        EXPECT_NE(dialog, 0u) << program_.Output();
        if (dialog == 0) return 0;
        EXPECT_EQ(TransientFor(display_, dialog), canvas_);
        Box over = Geometry(display_, dialog);
        Box under = Geometry(display_, canvas_);
        EXPECT_GE(over.x, under.x);
        EXPECT_GE(over.y, under.y);
        EXPECT_LE(over.x + over.width, under.x + under.width);
        EXPECT_LE(over.y + over.height, under.y + under.height);
        ExpectAbove(dialog, canvas_);
        ExpectCanvasRepaints();
        return dialog;
    }

    // The dialog comes later than the canvas in the root's stacking order.
    void ExpectAbove(Window top, Window bottom) {
        Window root;
        Window parent;
        Window* children = nullptr;
        unsigned int count = 0;
        ASSERT_TRUE(
            XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count));
        std::vector<Window> order(children, children + count);
        XFree(children);
        auto topAt = std::find(order.begin(), order.end(), top);
        auto bottomAt = std::find(order.begin(), order.end(), bottom);
        EXPECT_TRUE(topAt != order.end() && bottomAt != order.end() && topAt > bottomAt);
    }

    // Nothing was drawn, so the canvas shows white; it paints that again after the
    // server loses its top strip (another client draws over it and asks for a repaint).
    void ExpectCanvasRepaints() {
        const Box strip = {0, 0, kWidth, 40};
        std::vector<uint32_t> white(static_cast<size_t>(kWidth) * 40, 0xFFFFFF);
        std::string why;
        EXPECT_TRUE(WaitForPixels(display_, canvas_, strip, white, seconds(10), why)) << why;
        GC gc = XCreateGC(display_, canvas_, 0, nullptr);
        XSetForeground(display_, gc, BlackPixel(display_, DefaultScreen(display_)));
        XFillRectangle(display_, canvas_, gc, 0, 0, kWidth, 40);
        XFreeGC(display_, gc);
        XClearArea(display_, canvas_, 0, 0, kWidth, 40, True);
        XSync(display_, False);
        EXPECT_TRUE(WaitForPixels(display_, canvas_, strip, white, seconds(10), why)) << why;
    }

    std::filesystem::path folder_;
    Window canvas_ = 0;
};

// Every way of answering the dialog ends the program with status 1.
enum class Answer { kEnter, kEscape, kClickOk, kCloseButton };

class DamagedPictureAnswered : public DamagedPicture, public ::testing::WithParamInterface<Answer> {
  protected:
    // Clicks the middle of the OK button, found by its blue border.
    void ClickOk(Window dialog) {
        Box area = Geometry(display_, dialog);
        std::vector<uint32_t> pixels =
            ReadPixels(display_, dialog, Box{0, 0, area.width, area.height});
        int left = area.width, top = area.height, right = -1, bottom = -1;
        for (int y = 0; y < area.height && !pixels.empty(); ++y) {
            for (int x = 0; x < area.width; ++x) {
                if (pixels[static_cast<size_t>(y) * area.width + x] != 0x0078D7) continue;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, left) << "no OK button in the dialog";
        Click(dialog, 1, (left + right) / 2, (top + bottom) / 2);
    }
};

TEST_P(DamagedPictureAnswered, EndsTheProgramWithStatus1) {
    Window dialog = StartAndWaitForDialog();
    ASSERT_NE(dialog, 0u);
    switch (GetParam()) {
        case Answer::kEnter:
            PressKeys(dialog, "Return");
            break;
        case Answer::kEscape:
            PressKeys(dialog, "Escape");
            break;
        case Answer::kClickOk:
            ClickOk(dialog);
            break;
        case Answer::kCloseButton:
            SendCloseRequest(display_, dialog);
            break;
    }
    EXPECT_EQ(ExitStatus(), 1) << program_.Output();
}

std::string AnswerName(const ::testing::TestParamInfo<Answer>& info) {
    static const char* const kNames[] = {"Enter", "Escape", "ClickOk", "CloseButton"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Answers, DamagedPictureAnswered,
                         ::testing::Values(Answer::kEnter, Answer::kEscape, Answer::kClickOk,
                                           Answer::kCloseButton),
                         AnswerName);

// A library call from a second thread: the dialog comes from that thread, with no owner
// (the canvas belongs to the main thread), and answering it ends the program with 1.
TEST_F(StampProgram, ACallFromAnotherThreadShowsTheDialogWithoutOwner) {
    ASSERT_TRUE(program_.Start({ORVIK_FOREIGN_THREAD_PROGRAM}, ORVIK_ASSETS, server_.Name()));
    const std::string title = "Foreign thread \u2013 \u00FC";
    Window canvas = WaitForWindow(display_, title, seconds(20));
    ASSERT_NE(canvas, 0u) << program_.Output();
    // Window managers that read only WM_NAME get the same title.
    XTextProperty name = {};
    char** list = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMName(display_, canvas, &name));
    ASSERT_EQ(Xutf8TextPropertyToTextList(display_, &name, &list, &count), Success);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(list[0]), title);
    XFreeStringList(list);
    XFree(name.value);
    Window dialog = WaitForWindow(display_, "ASSERT failed!", seconds(20));
    ASSERT_NE(dialog, 0u) << program_.Output();
    EXPECT_EQ(TransientFor(display_, dialog), 0u);
    PressKeys(dialog, "Return");
    EXPECT_EQ(ExitStatus(), 1) << program_.Output();
}

// No server on the display named: a message naming it and a way to get one, status 1.
TEST(StampProgramWithoutDisplay, SaysWhichDisplayFailedAndEndsWithStatus1) {
    Process program;
    ASSERT_TRUE(program.Start({ORVIK_STAMP_PROGRAM}, ORVIK_ASSETS, ":65000"));
    EXPECT_EQ(program.Wait(seconds(20)), 1);
    std::string output = program.Output();
    EXPECT_NE(output.find("\":65000\""), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run"), std::string::npos) << output;
    EXPECT_EQ(output.find("terminate"), std::string::npos) << output;
}

}  // namespace
