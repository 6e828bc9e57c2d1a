// Breaking message text into lines that fit a width, for the X11 driver's dialogs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winapi::x11 {

// The text's own lines ("\n", "\r\n"), each broken at spaces so that every piece is at
// most `width` wide as `measure` (UTF-8 in, pixels out) finds it; a word wider than that
// alone is broken between characters, never inside one. A piece holds at least one
// character, so a narrow width still ends.
template <typename Measure>
std::vector<std::string> WrapText(std::string_view text, int width, Measure measure) {
    auto nextCharacter = [](std::string_view s, size_t at) {
        ++at;
        while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
        return at;
    };
    // The longest start of the word that fits, at least its first character.
    auto fittingPrefix = [&](std::string_view word) {
        size_t cut = nextCharacter(word, 0);
        for (size_t next = cut; next < word.size(); cut = next) {
            next = nextCharacter(word, cut);
            if (measure(word.substr(0, next)) > width) break;
        }
        return cut;
    };
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        std::string line;
        bool fresh = true;  // nothing on the line yet, not even an empty word
        for (size_t from = 0; from <= paragraph.size();) {
            size_t space = std::min(paragraph.find(' ', from), paragraph.size());
            std::string_view word = paragraph.substr(from, space - from);
            from = space + 1;
            std::string joined = fresh ? std::string(word) : line + ' ' + std::string(word);
            if (measure(joined) <= width) {
                line = std::move(joined);
                fresh = false;
                continue;
            }
            if (!fresh) lines.push_back(line);
            std::string rest(word);
            while (measure(rest) > width) {
                size_t cut = fittingPrefix(rest);
                lines.push_back(rest.substr(0, cut));
                rest.erase(0, cut);
            }
            line = std::move(rest);
            fresh = false;
        }
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace winapi::x11
