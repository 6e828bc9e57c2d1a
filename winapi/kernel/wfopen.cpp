// The C run-time's wide-name file opening.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The UTF-8 form of NUL-terminated UTF-16 text; false for text that is not valid UTF-16
// (a lone surrogate has no UTF-8 form).
bool ToUtf8(const WCHAR* text, std::string& out) {
    int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) return false;
    out.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), size, nullptr,
                        nullptr);
    out.pop_back();  // the terminator
    return true;
}

}  // namespace

// Opens the file named in UTF-16 with a UTF-16 mode, both passed to fopen as UTF-8.
// Returns null with errno EINVAL for a null argument or text that is not valid
// UTF-16; otherwise whatever fopen gives, errno included.
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
    std::string path;
    std::string how;
    if (filename == nullptr || mode == nullptr || !ToUtf8(filename, path) || !ToUtf8(mode, how)) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(path.c_str(), how.c_str());
}
