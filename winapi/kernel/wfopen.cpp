// The C run-time's wide-name file opening.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Appends the UTF-8 form of the NUL-terminated UTF-16 text s to out. Returns false
// for an unpaired surrogate, which has no UTF-8 form.
bool AppendUtf8(const WCHAR* s, std::string& out) {
    for (std::size_t i = 0; s[i] != 0; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char32_t next = s[i + 1];
            if (next < 0xDC00 || next > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

}  // namespace

// Opens the file named in UTF-16 with a UTF-16 mode, both passed to fopen as UTF-8.
// Returns null with errno EINVAL for a null argument or text that is not valid
// UTF-16; otherwise whatever fopen gives, errno included.
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
    std::string path;
    std::string how;
    if (filename == nullptr || mode == nullptr || !AppendUtf8(filename, path) ||
        !AppendUtf8(mode, how)) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(path.c_str(), how.c_str());
}
