// The reader of scripted runs: what each line becomes, and the one message a bad line gets.
#include "drivers/headless/script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Found by GoogleTest next to the type, for readable failures.
namespace winapi::headless {
// The enums are cast to int so GoogleTest prints them as numbers. Every field is printed, so a
// mismatch shows which field differs.
void PrintTo(const ScriptStep& step, std::ostream* out) {
    *out << "{kind " << static_cast<int>(step.kind) << ", line " << step.line << ", ms " << step.ms
         << ", at " << step.x << "," << step.y << ", button " << static_cast<int>(step.button)
         << ", vk " << step.vk << ", file \"" << step.file << "\"}";
}
}  // namespace winapi::headless

namespace {

using winapi::headless::ParseScript;
using winapi::headless::ScriptStep;
using Kind = ScriptStep::Kind;
using Button = winapi::input::Button;

// Every builder below starts here. Fields that are not set keep ScriptStep's default values.
ScriptStep Step(Kind kind, int line) {
    ScriptStep step;
    step.kind = kind;
    step.line = line;
    return step;
}

ScriptStep Wait(int line, int ms) {
    ScriptStep step = Step(Kind::Wait, line);
    step.ms = ms;
    return step;
}

// Button defaults to Left, so the expected Move steps carry Button::Left.
ScriptStep Mouse(Kind kind, int line, int x, int y, Button button = Button::Left) {
    ScriptStep step = Step(kind, line);
    step.x = x;
    step.y = y;
    step.button = button;
    return step;
}

// The bool chooses KeyDown or KeyUp; the key itself goes in vk.
ScriptStep Key(bool down, int line, UINT vk) {
    ScriptStep step = Step(down ? Kind::KeyDown : Kind::KeyUp, line);
    step.vk = vk;
    return step;
}

ScriptStep Shot(int line, const char* file) {
    ScriptStep step = Step(Kind::Shot, line);
    step.file = file;
    return step;
}

// A script's full text paired with the steps it should produce, in order.
struct GoodScript {
    const char* text;
    std::vector<ScriptStep> steps;
};

TEST(ScriptReaderTest, ReadsEveryCommand) {
    const GoodScript scripts[] = {
        {"", {}},
        {"# only a comment\n\n   \t\n", {}},
        {"wait 250", {Wait(1, 250)}},
        {"wait 0\n", {Wait(1, 0)}},
        {"  move 10 -3  # to the left edge", {Mouse(Kind::Move, 1, 10, -3)}},
        {"press left 0 479\r\nrelease left 639 0\r\n",
         {Mouse(Kind::Press, 1, 0, 479), Mouse(Kind::Release, 2, 639, 0)}},
        // Without coordinates, at the position of the latest line that gave one.
        {"move 5 6\n\n# here\npress middle\nrelease middle",
         {Mouse(Kind::Move, 1, 5, 6), Mouse(Kind::Press, 4, 5, 6, Button::Middle),
          Mouse(Kind::Release, 5, 5, 6, Button::Middle)}},
        {"press right 7 8\nmove 1 2\nrelease right",
         {Mouse(Kind::Press, 1, 7, 8, Button::Right), Mouse(Kind::Move, 2, 1, 2),
          Mouse(Kind::Release, 3, 1, 2, Button::Right)}},
        {"key down Escape\nkey up escape\nkey down LEFT\nkey down right\nkey down Up\n"
         "key down down\nkey down space\nkey down Enter",
         {Key(true, 1, VK_ESCAPE), Key(false, 2, VK_ESCAPE), Key(true, 3, VK_LEFT),
          Key(true, 4, VK_RIGHT), Key(true, 5, VK_UP), Key(true, 6, VK_DOWN),
          Key(true, 7, VK_SPACE), Key(true, 8, VK_RETURN)}},
        // One character is a letter or digit key; longer numbers are virtual-key codes.
        {"key down a\nkey up Z\nkey down 7\nkey down 0x1B\nkey down 65\nkey up F12\nkey down f1",
         {Key(true, 1, 'A'), Key(false, 2, 'Z'), Key(true, 3, '7'), Key(true, 4, VK_ESCAPE),
          Key(true, 5, 'A'), Key(false, 6, VK_F12), Key(true, 7, VK_F1)}},
        {"shot pictures/first.png\nclose", {Shot(1, "pictures/first.png"), Step(Kind::Close, 2)}},
    };
    // Every case parses as the file "t.txt" into a fresh vector.
    for (const GoodScript& script : scripts) {
        std::vector<ScriptStep> steps;
        // A nullopt result means the script was accepted.
        EXPECT_EQ(ParseScript(script.text, "t.txt", steps), std::nullopt) << script.text;
        // The whole step list is compared, so an extra or missing step fails the case, as does one
        // out of order.
        EXPECT_EQ(steps, script.steps) << script.text;
    }
}

// One bad script row and the start of the message it must earn.
struct BadLine {
    const char* line;
    const char* message;  // after "script t.txt, line 3: "
};

TEST(ScriptReaderTest, RefusesABadLineNamingItsNumber) {
    // Commands are case-sensitive, so "Press" is unknown. A wait is 0 to 86400000 ms, and a
    // leading '+' is refused. Coordinates must fit a signed 16-bit range. Each message is matched
    // only as a prefix, so its tail can grow without breaking these cases.
    const BadLine lines[] = {
        {"jump 1 2",
         "unknown command \"jump\" (the commands: wait, move, press, release, key, close, shot)"},
        {"Press left 1 2", "unknown command \"Press\""},
        {"wait", "wait needs a time in milliseconds"},
        {"wait 1.5", "\"1.5\" is not a time in milliseconds (0 to 86400000)"},
        {"wait -1", "\"-1\" is not a time in milliseconds"},
        {"wait 99999999999999999999", "\"99999999999999999999\" is not a time"},
        {"move 10", "move needs X Y"},
        {"move 10 y", "\"y\" is not a whole number"},
        {"move +1 2", "\"+1\" is not a whole number"},
        {"move 40000 1", "coordinate 40000 is out of range (-32768 to 32767)"},
        {"move 1 2 3", "unexpected \"3\" after move"},
        {"press", "press needs a button: left, right or middle"},
        {"release centre 1 2", "\"centre\" is not a button: left, right or middle"},
        {"press left 5", "press needs both X and Y, or neither"},
        {"release left", "release without X Y needs a position from an earlier line"},
        {"press left 1 2 # a comment\npress left 1 2 3", "unexpected \"3\" after press"},
        {"key press A", "key needs down or up, then a key name or code"},
        {"key", "key needs down or up"},
        {"key down", "key down needs a key name or code"},
        {"key down Foo", "\"Foo\" is not a key: a name (Left, Right, Up, Down, Escape"},
        {"key up 256", "\"256\" is not a key"},
        {"key down 0x", "\"0x\" is not a key"},
        {"key down F13", "\"F13\" is not a key"},
        {"key down a b", "unexpected \"b\" after key"},
        {"close now", "unexpected \"now\" after close"},
        {"shot", "shot needs a file name"},
        {"shot a.png b.png", "unexpected \"b.png\" after shot"},
    };
    for (const BadLine& bad : lines) {
        // The fault is on line 3 of the file, or later when the row spans more lines.
        std::string text = std::string("# two lines before\nwait 5\n") + bad.line + "\nclose\n";
        int line =
            3 + static_cast<int>(std::count(bad.line, bad.line + std::strlen(bad.line), '\n'));
        std::vector<ScriptStep> steps;
        // Steps read before the refusal may remain in the vector; only the message is checked.
        std::optional<std::string> fault = ParseScript(text, "t.txt", steps);
        ASSERT_TRUE(fault.has_value()) << bad.line;
        // The message must begin with the file name and line number, then the row's own text.
        EXPECT_THAT(*fault, testing::StartsWith("script t.txt, line " + std::to_string(line) +
                                                ": " + bad.message))
            << bad.line;
    }
}

}  // namespace
