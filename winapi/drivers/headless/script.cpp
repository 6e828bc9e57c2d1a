// Scripted runs: the script's reader, the thread that plays it and the pictures it takes.
#include "drivers/headless/script.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "drivers/headless/headless_driver.h"
#include "drivers/headless/png_shot.h"

namespace winapi::headless {

namespace {

using Kind = ScriptStep::Kind;

// A name a script may give a key, and its virtual-key code; KeyCode lowers the word before
// comparing, so every name in the table must be lower case.
struct KeyName {
    std::string_view name;
    UINT vk;
};

// Lower case; letters, digits and F1-F12 are recognised apart.
constexpr KeyName kKeyNames[] = {
    {"left", VK_LEFT},     {"right", VK_RIGHT}, {"up", VK_UP},          {"down", VK_DOWN},
    {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},  {"space", VK_SPACE},    {"enter", VK_RETURN},
    {"return", VK_RETURN}, {"tab", VK_TAB},     {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"insert", VK_INSERT}, {"home", VK_HOME},   {"end", VK_END},        {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT}, {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL},   {"control", VK_CONTROL},
    {"alt", VK_MENU},
};

// Only ASCII A to Z are lowered; every other byte, including each byte of a multibyte UTF-8
// character, passes through unchanged.
std::string Lower(std::string_view word) {
    std::string lower(word);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string Quoted(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

// A whole number written in full, in the given base.
std::optional<long> Number(std::string_view word, int base = 10) {
    // from_chars takes a leading minus but no plus and no spaces, and with base 16 it does not
    // take a 0x prefix, so KeyCode strips that first.
    long value = 0;
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value, base);
    // The word must be used up entirely: "12ms" stops after "12" and is refused, "-5" gives -5,
    // and an empty word is refused.
    if (word.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// The words of a line; a word that starts with # begins a comment.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (true) {
        // A # ends the line only at the start of a word: "  move 10 20 # here" gives move, 10 and
        // 20, while "a#b" is one word. A carriage return counts as a space, so CRLF lines read
        // like LF lines.
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos || line[at] == '#') break;
        // find_first_of gives npos for the last word; min turns that into the line's end.
        size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::optional<UINT> KeyCode(std::string_view word) {
    std::string lower = Lower(word);
    // A single letter or digit is tested first, so "a" is 'A' (65), "7" is '7' (55) and "f" is the
    // F key rather than an F-key. Codes 1 to 9 therefore need another spelling, such as 0x1.
    if (lower.size() == 1 &&
        ((lower[0] >= 'a' && lower[0] <= 'z') || (lower[0] >= '0' && lower[0] <= '9'))) {
        return static_cast<UINT>(lower[0] >= 'a' ? lower[0] - 'a' + 'A' : lower[0]);
    }
    for (const KeyName& key : kKeyNames) {
        if (key.name == lower) return key.vk;
    }
    // "f5" gives VK_F1 + 4. "f13" is out of range and falls through to the number test, which also
    // refuses it.
    if (lower.size() >= 2 && lower[0] == 'f') {
        std::optional<long> n = Number(std::string_view(lower).substr(1));
        if (n && *n >= 1 && *n <= 12) return static_cast<UINT>(VK_F1 + *n - 1);
    }
    // Lowering comes first, so "0X1B" works as well as "0x1b"; both give 27.
    std::optional<long> code =
        lower.starts_with("0x") ? Number(std::string_view(lower).substr(2), 16) : Number(lower);
    if (code && *code >= 1 && *code <= 255) return static_cast<UINT>(*code);
    return std::nullopt;
}

// Reads one line's words into step; on a fault, what is wrong. last: the position of the
// latest line that gave one.
class LineReader {
  public:
    // The reader keeps references: the words and last must outlive it. ParseScript makes one
    // reader per line but shares a single last across all lines.
    LineReader(const std::vector<std::string_view>& words, std::optional<POINT>& last)
        : words_(words), last_(last) {}

    // words_ holds at least one word, because ParseScript skips empty lines. Kind is set before
    // anything is checked; on a fault the half-filled step is discarded.
    std::optional<std::string> Read(ScriptStep& step) {
        std::string_view command = words_[0];
        if (command == "wait") {
            step.kind = Kind::Wait;
            if (words_.size() < 2) return "wait needs a time in milliseconds";
            std::optional<long> ms = Number(words_[1]);
            // 24 * 60 * 60 * 1000 is 86400000, one day, which still fits the int in step.ms.
            if (!ms || *ms < 0 || *ms > 24L * 60 * 60 * 1000) {
                return Quoted(words_[1]) + " is not a time in milliseconds (0 to 86400000)";
            }
            step.ms = static_cast<int>(*ms);
            return Ends(2);
        }
        if (command == "move") {
            step.kind = Kind::Move;
            if (words_.size() < 3) return "move needs X Y";
            if (auto fault = Position(1, step)) return fault;
            return Ends(3);
        }
        if (command == "press" || command == "release") {
            step.kind = command == "press" ? Kind::Press : Kind::Release;
            std::string message = std::string(command) + " needs a button: left, right or middle";
            if (words_.size() < 2) return message;
            if (words_[1] == "left") {
                step.button = input::Button::Left;
            } else if (words_[1] == "right") {
                step.button = input::Button::Right;
            } else if (words_[1] == "middle") {
                step.button = input::Button::Middle;
            } else {
                return Quoted(words_[1]) + " is not a button: left, right or middle";
            }
            // Three words means X without Y. Two words reuse the last position; four or more go
            // through Position and then Ends(4).
            if (words_.size() == 3) return std::string(command) + " needs both X and Y, or neither";
            if (words_.size() == 2) {
                if (!last_) {
                    return std::string(command) +
                           " without X Y needs a position from an earlier line";
                }
                // "move 10 20" followed by "press left" presses at 10, 20.
                step.x = last_->x;
                step.y = last_->y;
                return std::nullopt;
            }
            if (auto fault = Position(2, step)) return fault;
            return Ends(4);
        }
        if (command == "key") {
            bool down = words_.size() >= 2 && words_[1] == "down";
            if (!down && (words_.size() < 2 || words_[1] != "up")) {
                return "key needs down or up, then a key name or code";
            }
            // Reaching here without down means the second word was "up".
            step.kind = down ? Kind::KeyDown : Kind::KeyUp;
            if (words_.size() < 3)
                return "key " + std::string(words_[1]) + " needs a key name or code";
            std::optional<UINT> vk = KeyCode(words_[2]);
            if (!vk) {
                return Quoted(words_[2]) +
                       " is not a key: a name (Left, Right, Up, Down, Escape, Space, Enter, Tab, "
                       "Backspace, Delete, Insert, Home, End, PageUp, PageDown, Shift, Ctrl, "
                       "Alt, F1-F12, a letter, a digit) or a virtual-key code from 1 to 255 "
                       "(decimal, or hexadecimal as 0x1B)";
            }
            step.vk = *vk;
            return Ends(3);
        }
        if (command == "close") {
            step.kind = Kind::Close;
            return Ends(1);
        }
        if (command == "shot") {
            step.kind = Kind::Shot;
            if (words_.size() < 2) return "shot needs a file name";
            step.file = std::string(words_[1]);
            return Ends(2);
        }
        return "unknown command " + Quoted(command) +
               " (the commands: wait, move, press, release, key, close, shot)";
    }

  private:
    // X and Y from the words at `at`, which exist.
    std::optional<std::string> Position(size_t at, ScriptStep& step) {
        // X and then Y are filled through one loop.
        int* targets[] = {&step.x, &step.y};
        for (size_t i = 0; i < 2; ++i) {
            std::string_view word = words_[at + i];
            std::optional<long> value = Number(word);
            if (!value) return Quoted(word) + " is not a whole number";
            // A mouse message carries each coordinate in 16 bits.
            if (*value < -32768 || *value > 32767) {
                return "coordinate " + std::string(word) + " is out of range (-32768 to 32767)";
            }
            *targets[i] = static_cast<int>(*value);
        }
        // last_ changes only once both coordinates are valid, so a faulty line leaves the earlier
        // position in place.
        last_ = POINT{step.x, step.y};
        return std::nullopt;
    }

    // count is the number of words the command takes, counting itself; "close now" gives:
    // unexpected "now" after close.
    std::optional<std::string> Ends(size_t count) {
        if (words_.size() <= count) return std::nullopt;
        return "unexpected " + Quoted(words_[count]) + " after " + std::string(words_[0]);
    }

    const std::vector<std::string_view>& words_;
    std::optional<POINT>& last_;
};

// The process's run; made before main and never freed, as the player and the exit
// handler use it to the end.
struct ScriptedRun {
    std::string name;
    std::vector<ScriptStep> steps;  // shot files made absolute
    std::string finalShot;
};
// Set once by StartScriptedRun before the player thread and the exit handler start, so both always
// find it set.
ScriptedRun* run = nullptr;

// The canvas as it is shown now, or as it was last shown before it went.
void WriteCanvas(const std::string& path) {
    NativeWindow canvas;
    // This preset reason covers CanvasFrame failing; WritePng replaces it with its own reason when
    // it is the one that fails.
    std::string reason = "the canvas window was never shown";
    if (Driver().CanvasFrame(canvas) &&
        WritePng(path, canvas.width, canvas.height, canvas.frame, reason)) {
        return;
    }
    std::fprintf(stderr, "%s: script %s: cannot write %s: %s\n", program_invocation_short_name,
                 run->name.c_str(), path.c_str(), reason.c_str());
    std::fflush(stderr);
}

input::Event EventFor(const ScriptStep& step) {
    // Close is the starting kind and the default case keeps it, which is how Kind::Close maps.
    // Play never passes Wait or Shot here. down is true only for Press and KeyDown.
    input::Event event{input::Event::Kind::Close};
    event.x = step.x;
    event.y = step.y;
    event.button = step.button;
    event.vk = step.vk;
    event.down = step.kind == Kind::Press || step.kind == Kind::KeyDown;
    switch (step.kind) {
        case Kind::Move:
            event.kind = input::Event::Kind::Move;
            break;
        case Kind::Press:
        case Kind::Release:
            event.kind = input::Event::Kind::Button;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            event.kind = input::Event::Kind::Key;
            break;
        default:
            break;
    }
    return event;
}

// A plain function, because atexit takes no lambda that captures or any member.
void EndScript() {
    Driver().EndScript();
}

// Input once the canvas is shown and its program looks for input; each wait counts from
// the step before. Once the canvas
// is gone there is nothing to play into, and the rest of the script is dropped.
void Play() {
    Driver().WaitForCanvas();
    // Registered after USER made the canvas, so it runs before USER's state is destroyed.
    std::atexit(EndScript);
    // Waits add up: "wait 100" then "wait 50" injects the next event about 150 ms after the step
    // before the first wait.
    for (const ScriptStep& step : run->steps) {
        if (step.kind == Kind::Wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
        } else if (step.kind == Kind::Shot) {
            WriteCanvas(step.file);
        } else if (!Driver().InjectIntoCanvas(EventFor(step))) {
            return;
        }
    }
}

// Runs last at exit: it touches only the driver, which is never destroyed.
void WriteFinalShot() {
    WriteCanvas(run->finalShot);
}

// absolute() resolves against the current folder at this call, so a later change of folder by the
// program does not move the files. On error the path is kept as written.
std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

std::optional<std::string> ParseScript(std::string_view text, std::string_view name,
                                       std::vector<ScriptStep>& steps) {
    std::optional<POINT> last;
    int number = 0;
    // Blank and comment-only lines still count, so the numbers in messages match the file. A final
    // newline adds no extra line: start reaches text.size() and the loop ends.
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::vector<std::string_view> words = Words(text.substr(start, end - start));
        // With no newline left, end is text.size() and start goes one past it, which ends the
        // loop.
        start = end + 1;
        ++number;
        if (words.empty()) continue;
        ScriptStep step;
        step.line = number;
        // On a fault, steps keeps whatever earlier lines added.
        if (auto fault = LineReader(words, last).Read(step)) {
            return "script " + std::string(name) + ", line " + std::to_string(number) + ": " +
                   *fault;
        }
        steps.push_back(step);
    }
    return std::nullopt;
}

std::optional<std::string> StartScriptedRun(const char* path, const char* finalShot) {
    auto fault = [path](const std::string& why) {
        return "script " + std::string(path) + ": cannot be read: " + why;
    };
    std::error_code error;
    // A folder is refused here with a message of its own. A missing path passes this check and
    // gets its reason from fopen.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        return fault("it is not a file");
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (file == nullptr) return fault(std::generic_category().message(errno));
    std::string text;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) text.append(buffer, got);
    // fread returning 0 means either the end or an error; ferror tells them apart.
    if (std::ferror(file.get())) return fault(std::generic_category().message(errno));

    // The run is freed if parsing fails, and is released to run only on success, after which it is
    // never freed.
    auto prepared = std::make_unique<ScriptedRun>();
    prepared->name = path;
    if (auto parseFault = ParseScript(text, path, prepared->steps)) return parseFault;
    for (ScriptStep& step : prepared->steps) {
        if (step.kind == Kind::Shot) step.file = Absolute(step.file);
    }
    if (finalShot != nullptr && *finalShot != '\0') {
        prepared->finalShot = Absolute(finalShot);
    } else {
        // "demo.txt" gives "demo.png" and "demo" gives "demo.png"; "demo.png" would stay the same,
        // so it becomes "demo.png.png".
        std::filesystem::path shot = std::filesystem::path(path).replace_extension(".png");
        // A script named *.png keeps its file.
        if (shot == std::filesystem::path(path)) shot += ".png";
        prepared->finalShot = Absolute(shot.string());
    }
    // run is set before the handler and the thread that read it. Play registers EndScript only
    // later, after the canvas appears; exit handlers run in reverse order, so EndScript runs
    // before WriteFinalShot.
    run = prepared.release();
    std::atexit(WriteFinalShot);
    // Detached: nothing joins the player, which may still be sleeping in a wait when the process
    // ends.
    std::thread(Play).detach();
    return std::nullopt;
}

}  // namespace winapi::headless
