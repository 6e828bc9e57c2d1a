// Scripted runs: a file of timed input that a thread of the headless driver plays into the
// program's canvas window, with pictures of the canvas written as PNG files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/driver.h"

namespace winapi::headless {

// One line of a script that does something.
struct ScriptStep {
    enum class Kind { Wait, Move, Press, Release, KeyDown, KeyUp, Close, Shot };
    Kind kind = Kind::Wait;
    int line = 0;
    int ms = 0;                                  // Wait
    int x = 0;                                   // Move, Press, Release: canvas client
    int y = 0;                                   // coordinates, the last position when omitted
    input::Button button = input::Button::Left;  // Press, Release
    UINT vk = 0;                                 // KeyDown, KeyUp
    std::string file;                            // Shot, as written
    bool operator==(const ScriptStep&) const = default;
};

// Reads a script's text; name is what messages call the script. On a fault, the message:
// "script NAME, line N: what is wrong".
std::optional<std::string> ParseScript(std::string_view text, std::string_view name,
                                       std::vector<ScriptStep>& steps);

// Reads the script file at path and starts playing it on a thread of its own; the picture
// at exit goes to finalShot (null or empty: the script's path with the extension .png).
// Relative paths are taken from the current folder now. On a fault, the message naming
// the script, and nothing starts.
std::optional<std::string> StartScriptedRun(const char* path, const char* finalShot);

}  // namespace winapi::headless
