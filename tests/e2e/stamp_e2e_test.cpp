// The real stamp program on an X server of its own (Xvfb), driven as a person would
// drive it (xdotool, a window manager's close request) and checked by what the server
// shows. The Linux build's by default; scripts/wine-e2e runs the Windows one under Wine
// (ORVIK_E2E_LAUNCHER=wine, ORVIK_E2E_STAMP=stamp.exe) and skips what only ours does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

#include "x_harness.h"

#include <X11/Xutil.h>

namespace {

using namespace e2e;
using std::chrono::seconds;

constexpr int kWidth = 640;  // the canvas's client area
constexpr int kHeight = 480;
const Box kClient = {0, 0, kWidth, kHeight};
constexpr uint32_t kAccent = 0x0078D7;  // the OK button's outline

// The program that runs the stamp program, such as wine for stamp.exe; null when the
// stamp program runs by itself.
const char* Launcher() {
    const char* launcher = std::getenv("ORVIK_E2E_LAUNCHER");
    return launcher != nullptr && *launcher != '\0' ? launcher : nullptr;
}

// ORVIK_E2E_STAMP names another build of the stamp program, else the Linux one is run.
std::vector<std::string> StampCommand() {
    const char* other = std::getenv("ORVIK_E2E_STAMP");
    std::string program = other != nullptr && *other != '\0' ? other : ORVIK_STAMP_PROGRAM;
    if (Launcher() == nullptr) return {program};
    return {Launcher(), program};
}

// Names the program the run drives, for the log and for scripts/wine-e2e, which checks
// that stamp.exe is the one.
class NameTheProgram : public ::testing::Environment {
  public:
    void SetUp() override {
        std::cout << "stamp program:";
        for (const std::string& part : StampCommand()) std::cout << ' ' << part;
        std::cout << std::endl;
    }
};
const ::testing::Environment* const kNameTheProgram =
    ::testing::AddGlobalTestEnvironment(new NameTheProgram);

// Waits stretched for a launched program: Wine's first start in a prefix takes tens of
// seconds, and every start a few.
seconds Patience(seconds wait) {
    return Launcher() == nullptr ? wait : wait * 4;
}

// The OK button of a message box: the box its accent-coloured outline encloses; empty
// when the box shows none.
Box FindOkButton(const std::vector<uint32_t>& pixels, const Box& area) {
    int left = area.width, top = area.height, right = -1, bottom = -1;
    for (int y = 0; y < area.height && !pixels.empty(); ++y) {
        for (int x = 0; x < area.width; ++x) {
            if (pixels[static_cast<size_t>(y) * area.width + x] != kAccent) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    return right < left ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

// The text of a message box as its pixels show it, above the OK button: ink is any pixel
// darker than mid-grey.
struct DialogText {
    int lines = 0;    // runs of rows with ink
    int inkLeft = 0;  // the columns with ink
    int inkRight = -1;
    size_t inkPixels = 0;
    size_t edgeShades = 0;  // values in the text's rows that are neither its darkest nor
                            // the background: a font's anti-aliased edges
};

DialogText ReadDialogText(Display* display, Window dialog) {
    Box area = Geometry(display, dialog);
    std::vector<uint32_t> pixels = ReadPixels(display, dialog, Box{0, 0, area.width, area.height});
    DialogText text;
    Box button = FindOkButton(pixels, area);
    if (button.width == 0) return text;
    uint32_t background = pixels[0];
    auto dark = [](uint32_t p) {
        return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 0x80;
    };
    std::set<uint32_t> shades;
    uint32_t darkest = 0xFFFFFF;
    bool previousRowInked = false;
    text.inkLeft = area.width;
    for (int y = 0; y < button.y; ++y) {
        const uint32_t* row = &pixels[static_cast<size_t>(y) * area.width];
        bool inked = std::any_of(row, row + area.width, dark);
        if (inked && !previousRowInked) ++text.lines;
        previousRowInked = inked;
        if (!inked) continue;
        for (int x = 0; x < area.width; ++x) {
            if (row[x] != background) shades.insert(row[x]);
            if (!dark(row[x])) continue;
            ++text.inkPixels;
            text.inkLeft = std::min(text.inkLeft, x);
            text.inkRight = std::max(text.inkRight, x);
            darkest = std::min(darkest, row[x]);
        }
    }
    shades.erase(darkest);
    text.edgeShades = shades.size();
    return text;
}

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
        EXPECT_TRUE(program_.Start(StampCommand(), folder, server_.Name()));
        Window canvas = WaitForWindow(display_, "Pelm 1", Patience(seconds(20)));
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

    // The program's exit status, nullopt when it still runs after the wait.
    std::optional<int> ExitStatus() { return program_.Wait(Patience(seconds(20))); }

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
    if (Launcher() == nullptr) {
        XSizeHints hints = {};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display_, canvas, &hints, &supplied));
        EXPECT_TRUE(hints.flags & USPosition);
        EXPECT_EQ(hints.x, 200);
        EXPECT_EQ(hints.y, 100);
    } else {
        // Wine leaves the frame to a window manager (none here): its X window is the client
        // area, placed inside a border and caption whose corner is at 200, 100.
        EXPECT_GT(geometry.x, 200);
        EXPECT_LE(geometry.x, 216);
        EXPECT_GT(geometry.y, 100);
        EXPECT_LE(geometry.y, 140);
    }

    std::vector<uint32_t> expected = Background(london, kWidth, kHeight);
    std::string why;
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, Patience(seconds(20)), why))
        << why;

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
        ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, Patience(seconds(10)), why))
            << "after button " << press.button << " at " << press.x << ", " << press.y << ": "
            << why;
        // The picture of the README: the window after its first stamps, none at an edge.
        if (&press == &presses[2]) {
            const std::string shot = std::string(ORVIK_E2E_OUTPUT) + "/stamp-screenshot.png";
            ASSERT_TRUE(SavePicture(shot, ReadPixels(display_, canvas, kClient), kWidth, kHeight))
                << shot;
            std::cout << "screenshot of the stamp program: " << shot << std::endl;
        }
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
                              Patience(seconds(20)), why))
        << why;
    XResizeWindow(display_, canvas, 900, 700);
    XSync(display_, False);
    const Box larger = {0, 0, 900, 700};
    EXPECT_TRUE(WaitForPixels(display_, canvas, larger, Background(london, 900, 700),
                              Patience(seconds(10)), why))
        << why;
    SendCloseRequest(display_, canvas);
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

// A server without shared memory (a remote one, say) gets the same pixels through plain
// image requests.
class StampProgramWithoutSharedMemory : public StampProgram {
  protected:
    void SetUp() override {
        if (Launcher() != nullptr) GTEST_SKIP() << "Wine draws with its own X11 code, not ours";
        StartServer({"-extension", "MIT-SHM"});
    }
};

TEST_F(StampProgramWithoutSharedMemory, ShowsThePictureAndAStamp) {
    Picture london = LoadPicture(std::string(ORVIK_ASSETS) + "/london.png");
    Picture stamp = LoadPicture(std::string(ORVIK_ASSETS) + "/stamp.png");
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    std::vector<uint32_t> expected = Background(london, kWidth, kHeight);
    std::string why;
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, Patience(seconds(20)), why))
        << why;
    Click(canvas, 3, 200, 200);
    Stamp(expected, kWidth, kHeight, stamp, 200, 200);
    ASSERT_TRUE(WaitForPixels(display_, canvas, kClient, expected, Patience(seconds(10)), why))
        << why;
    SendCloseRequest(display_, canvas);
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

TEST_F(StampProgram, AltF4EndsTheProgram) {
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    PressKeys(canvas, "alt+F4");
    EXPECT_EQ(ExitStatus(), 0) << program_.Output();
}

// Desktops group the window under the program and find its process: WM_CLASS is the
// program's name and the window's class, _NET_WM_PID its process on this machine.
TEST_F(StampProgram, TheWindowTellsWhoseItIs) {
    if (Launcher() != nullptr) GTEST_SKIP() << "Wine names the window's class and process itself";
    Window canvas = StartProgram(ORVIK_ASSETS);
    ASSERT_NE(canvas, 0u);
    XClassHint hint = {};
    ASSERT_TRUE(XGetClassHint(display_, canvas, &hint));
    EXPECT_STREQ(hint.res_name, "stamp");
    EXPECT_STREQ(hint.res_class, "orvikwindow");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(Property32(display_, canvas, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(program_.Pid())});
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    XTextProperty machine = {};
    ASSERT_TRUE(XGetWMClientMachine(display_, canvas, &machine));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
    XFree(machine.value);
    SendCloseRequest(display_, canvas);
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

    // Starts the program and waits for its dialog; checks it stands over the canvas while
    // the canvas still repaints. Ours is transient for the canvas and centred on it; Wine
    // shows its own, which must at least cover part of the canvas.
    Window StartAndWaitForDialog() {
        canvas_ = StartProgram(folder_);
        if (canvas_ == 0) return 0;
        Window dialog = WaitForWindow(display_, "ASSERT failed!", Patience(seconds(20)));
        EXPECT_NE(dialog, 0u) << program_.Output();
        if (dialog == 0) return 0;
        Box over = Geometry(display_, dialog);
        Box under = Geometry(display_, canvas_);
        if (Launcher() == nullptr) {
            EXPECT_EQ(TransientFor(display_, dialog), canvas_);
            ExpectDialogLook(dialog);
            EXPECT_NEAR(over.x + over.width / 2.0, under.x + under.width / 2.0, 1);
            EXPECT_NEAR(over.y + over.height / 2.0, under.y + under.height / 2.0, 1);
        } else {
            EXPECT_TRUE(TransientFor(display_, dialog) == canvas_ ||
                        (over.x < under.x + under.width && under.x < over.x + over.width &&
                         over.y < under.y + under.height && under.y < over.y + over.height))
                << "the dialog at " << over.x << ", " << over.y << " (" << over.width << " x "
                << over.height << ") is neither over the canvas nor transient for it";
        }
        ExpectAbove(dialog, canvas_);
        ExpectCanvasRepaints();
        return dialog;
    }

    // A dialog to window managers: its type, no minimise or maximise, one size only; text
    // drawn by an anti-aliasing font.
    void ExpectDialogLook(Window dialog) {
        Atom dialogType = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        EXPECT_EQ(Property32(display_, dialog, "_NET_WM_WINDOW_TYPE"),
                  std::vector<unsigned long>{dialogType});
        std::vector<unsigned long> motif = Property32(display_, dialog, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        constexpr unsigned long kFunctions = 1, kMinimize = 8, kMaximize = 16;
        EXPECT_TRUE(motif[0] & kFunctions);
        EXPECT_EQ(motif[1] & (kMinimize | kMaximize), 0u);
        XSizeHints hints = {};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display_, dialog, &hints, &supplied));
        Box box = Geometry(display_, dialog);
        EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        EXPECT_EQ(hints.min_width, box.width);
        EXPECT_EQ(hints.max_width, box.width);
        EXPECT_EQ(hints.min_height, box.height);
        EXPECT_EQ(hints.max_height, box.height);
        DialogText text;
        for (Clock::time_point end = Clock::now() + seconds(10);
             text.lines == 0 && Clock::now() < end;) {
            text = ReadDialogText(display_, dialog);
        }
        EXPECT_GT(text.lines, 0);
        // A bitmap font draws its text in one colour.
        EXPECT_GE(text.edgeShades, 4u);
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
    // Clicks the middle of the OK button, found by its outline.
    void ClickOk(Window dialog) {
        Box area = Geometry(display_, dialog);
        Box button =
            FindOkButton(ReadPixels(display_, dialog, Box{0, 0, area.width, area.height}), area);
        ASSERT_GT(button.width, 0) << "no OK button in the dialog";
        Click(dialog, 1, button.x + button.width / 2, button.y + button.height / 2);
    }
};

TEST_P(DamagedPictureAnswered, EndsTheProgramWithStatus1) {
    if (Launcher() != nullptr && GetParam() == Answer::kClickOk) {
        GTEST_SKIP() << "Wine's dialog has no OK button drawn like ours to find";
    }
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
    if (Launcher() != nullptr) GTEST_SKIP() << "the foreign-thread program is built for Linux only";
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
    if (Launcher() != nullptr) GTEST_SKIP() << "the message is our X11 driver's, not Wine's";
    Process program;
    ASSERT_TRUE(program.Start({ORVIK_STAMP_PROGRAM}, ORVIK_ASSETS, ":65000"));
    EXPECT_EQ(program.Wait(seconds(20)), 1);
    std::string output = program.Output();
    EXPECT_NE(output.find("\":65000\""), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run"), std::string::npos) << output;
    EXPECT_EQ(output.find("terminate"), std::string::npos) << output;
}

// DISPLAY unset: the message names the program and gives its own command line again
// behind xvfb-run, quoted so that a shell reads the same arguments.
TEST(StampProgramWithoutDisplay, SuggestsItsOwnCommandUnderXvfbRun) {
    if (Launcher() != nullptr) GTEST_SKIP() << "the message is our X11 driver's, not Wine's";
    const std::string path = ORVIK_STAMP_PROGRAM;
    ASSERT_EQ(path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789_./-"),
              std::string::npos)
        << "a path the expected line does not quote: " << path;
    Process program;
    ASSERT_TRUE(program.Start({path, "two words", "it's", "plain", ""}, ORVIK_ASSETS, ""));
    EXPECT_EQ(program.Wait(seconds(20)), 1);
    std::string output = program.Output();
    EXPECT_EQ(output.rfind("stamp: ", 0), 0u) << output;
    EXPECT_NE(output.find("DISPLAY is not set"), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run -a " + path + " 'two words' 'it'\\''s' plain ''\n"),
              std::string::npos)
        << output;
}

// Dialog text of the tests' choosing in a box without owner, read back from its pixels.
class MessageBox : public StampProgram {
  protected:
    void SetUp() override {
        if (Launcher() != nullptr)
            GTEST_SKIP() << "the message box program is built for Linux only";
        StampProgram::SetUp();
    }

    // Shows the text, waits for the box, reads its text, answers with Enter; the program
    // must have got IDOK.
    DialogText Show(const std::string& text) {
        DialogText read;
        Process shown;
        EXPECT_TRUE(shown.Start({ORVIK_SHOW_MESSAGE_PROGRAM, "Message", text}, "", server_.Name()));
        Window box = WaitForWindow(display_, "Message", seconds(20));
        EXPECT_NE(box, 0u) << shown.Output();
        if (box == 0) return read;
        for (Clock::time_point end = Clock::now() + seconds(10);
             read.lines == 0 && Clock::now() < end;) {
            read = ReadDialogText(display_, box);
        }
        box_ = Geometry(display_, box);
        PressKeys(box, "Return");
        EXPECT_EQ(shown.Wait(seconds(20)), 0) << shown.Output();
        return read;
    }

    Box box_;
};

// Lines break where the text breaks them, then at spaces, then inside a word too long
// alone; the box stays narrow. The texts have no ascenders, descenders or dots, so that
// every line shows as one run of inked rows.
TEST_F(MessageBox, WrapsLongTextIntoLines) {
    std::string sentence;
    for (int i = 0; i < 12; ++i) sentence += "some more canvas rows ";
    struct Case {
        const char* name;
        std::string text;
        int fewest;
        int most;
    };
    const Case cases[] = {
        {"short", "sun on snow", 1, 1},
        {"own breaks", "sun\nsnow\r\nmoon", 3, 3},
        {"long sentence", sentence, 3, 8},
        {"one long word", std::string(150, 'm'), 3, 8},
    };
    for (const Case& c : cases) {
        DialogText text = Show(c.text);
        EXPECT_GE(text.lines, c.fewest) << c.name;
        EXPECT_LE(text.lines, c.most) << c.name;
        EXPECT_LE(box_.width, 640) << c.name;
        Box screen = Geometry(display_, DefaultRootWindow(display_));
        EXPECT_NEAR(box_.x + box_.width / 2.0, screen.width / 2.0, 1) << c.name;
    }
}

// The text arrives as UTF-8: u with diaeresis takes the room of u (one glyph, not the two
// of its bytes read one by one) and shows its dots.
TEST_F(MessageBox, ShowsUtf8Text) {
    DialogText plain = Show("uuuuuuuuuu");
    DialogText umlauts = Show("\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC");
    ASSERT_GT(plain.inkPixels, 0u);
    EXPECT_NEAR(umlauts.inkRight - umlauts.inkLeft, plain.inkRight - plain.inkLeft, 1);
    EXPECT_GT(umlauts.inkPixels, plain.inkPixels);
}

}  // namespace
