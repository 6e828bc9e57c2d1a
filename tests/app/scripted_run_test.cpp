// The built stamp program run as a teacher's check runs it: a child process in a folder of
// its own, its input played from ORVIK_SCRIPT, its canvas compared pixel for pixel.
// The script player is the headless driver's, and the child is started with POSIX calls.
#ifndef _WIN32
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/stamp_pictures.h"
#include "images/image_test_util.h"

extern char** environ;

namespace {

using namespace stamp_pictures;
using testing::HasSubstr;
using testing::Not;

struct Outcome {
    int status = -1;  // exit status; -1 when the program did not exit by itself
    std::string errors;
};

// The name of a NAME=value entry, with its '='.
std::string_view NameOf(std::string_view entry) {
    return entry.substr(0, entry.find('=') + 1);
}

// Runs the stamp program in folder with the settings (NAME=value) given; of the test's
// environment, no ORVIK_ variable and none of those names. A program still running after
// a minute is killed.
Outcome RunStamp(const std::filesystem::path& folder, const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view name = NameOf(*entry);
        bool replaced = name.starts_with("ORVIK_") ||
                        std::any_of(settings.begin(), settings.end(),
                                    [name](const std::string& s) { return NameOf(s) == name; });
        if (!replaced) environment.push_back(*entry);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = ORVIK_STAMP_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    std::string errorsPath = (folder / "stderr.txt").string();

    pid_t child = fork();
    if (child == 0) {
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors < 0 || chdir(folder.c_str()) != 0 || dup2(errors, 2) < 0) _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    Outcome outcome;
    int raw = 0;
    for (int tries = 0; child > 0 && tries < 60000; ++tries) {
        if (waitpid(child, &raw, WNOHANG) == child) {
            if (WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
            child = 0;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, &raw, 0);
    }
    std::ifstream file(errorsPath);
    std::stringstream text;
    text << file.rdbuf();
    outcome.errors = text.str();
    std::filesystem::remove(errorsPath);
    return outcome;
}

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Compares a PNG the program wrote with the 640 x 480 top-left corner of the expected
// canvas; names the first wrong pixels.
void ExpectCanvasPicture(const std::filesystem::path& path, const std::vector<uint32_t>& canvas) {
    SCOPED_TRACE(path.filename().string());
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
            uint32_t shown = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            uint32_t expected = canvas[static_cast<size_t>(y) * 2048 + x] & 0xFFFFFF;
            if (shown != expected && wrong++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shown
                              << ", expected " << expected;
            }
        }
    }
}

// Playing starts when the program first looks for input, after it has loaded its pictures,
// so the waits need only cover drawing a stamp, with room for a sanitizer build on a busy
// machine.
TEST(ScriptedRunTest, StampsEveryPressAndWritesTheCanvas) {
    ScratchFolder folder;
    folder.Write("london.png", Bytes(ORVIK_ASSETS "/london.png"));
    folder.Write("stamp.png", Bytes(ORVIK_ASSETS "/stamp.png"));
    WriteText(folder.Path() / "check.txt",
              "# three stamps, one cut by the right edge\n"
              "press left 100 100\n"
              "release left\n"
              "wait 2000\n"
              "shot first.png\n"
              "move 400 300\n"
              "press right 630 240   # near the right edge\n"
              "release right\n"
              "wait 100\n"
              "key down Space\n"
              "key up Space\n"
              "press middle 320 470\n"
              "release middle 320 470\n"
              "wait 1000\n"
              "close\n");
    Outcome outcome = RunStamp(folder.Path(), {"ORVIK_SCRIPT=check.txt"});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    Picture london = LoadAsset("london.png");
    Picture stamp = LoadAsset("stamp.png");
    ASSERT_GT(london.width, 0);
    ASSERT_GT(stamp.width, 0);
    ExpectCanvasPicture(folder.Path() / "first.png",
                        ExpectedCanvas(london, stamp, {{100, 100}}, 2048));
    ExpectCanvasPicture(folder.Path() / "check.png",
                        ExpectedCanvas(london, stamp, {{100, 100}, {630, 240}, {320, 470}}, 2048));
}

struct Refusal {
    const char* name;
    const char* script;  // written to check.txt; null: none
    std::vector<std::string> settings;
    std::vector<std::string> errors;  // what standard error must hold
};

// Run where london.png is missing: had main started, its dialog line would show. No
// picture is written either.
TEST(ScriptedRunTest, RefusesBeforeMainStarts) {
    const Refusal refusals[] = {
        {"a bad line",
         "press left 10 10\n\nwait soon\nclose\n",
         {"ORVIK_SCRIPT=check.txt"},
         {"stamp: script check.txt, line 3: \"soon\" is not a time in milliseconds"}},
        {"a missing script",
         nullptr,
         {"ORVIK_SCRIPT=check.txt"},
         {"stamp: script check.txt: cannot be read: No such file or directory"}},
        {"an unknown driver",
         nullptr,
         {"ORVIK_DRIVER=wayland"},
         {"stamp: ORVIK_DRIVER=wayland is not a display driver", "\n  headless ", "\n  x11 "}},
        {"a script on X11",
         "close\n",
         {"ORVIK_DRIVER=x11", "ORVIK_SCRIPT=check.txt"},
         {"ORVIK_SCRIPT plays its input on the headless driver, not on ORVIK_DRIVER=x11"}},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        ScratchFolder folder;
        if (refusal.script != nullptr) WriteText(folder.Path() / "check.txt", refusal.script);
        Outcome outcome = RunStamp(folder.Path(), refusal.settings);
        EXPECT_EQ(outcome.status, 2);
        for (const std::string& part : refusal.errors) EXPECT_THAT(outcome.errors, HasSubstr(part));
        EXPECT_THAT(outcome.errors, Not(HasSubstr("london.png")));
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            EXPECT_NE(entry.path().extension(), ".png") << entry.path();
        }
    }
}

// x11 by name is a driver: without a display the program ends as it does by default.
TEST(ScriptedRunTest, TakesX11ByName) {
    ScratchFolder folder;
    Outcome outcome = RunStamp(folder.Path(), {"ORVIK_DRIVER=x11", "DISPLAY="});
    EXPECT_NE(outcome.status, 2);
    EXPECT_THAT(outcome.errors, Not(HasSubstr("not a display driver")));
}

}  // namespace
#endif
