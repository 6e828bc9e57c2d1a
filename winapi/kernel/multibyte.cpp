// Conversion of multi-byte text to UTF-16.
//
// Only UTF-8 is known. CP_ACP is read as UTF-8 too: on this system the
// process's code page is UTF-8. Every other code page is refused.
//
// Errors (0 returned, last error set):
//   ERROR_INVALID_PARAMETER       null input, length 0 or below -1, negative output size,
//                                 null output with a non-zero size, unknown code page
//   ERROR_INVALID_FLAGS           a flag other than MB_ERR_INVALID_CHARS
//   ERROR_NO_UNICODE_TRANSLATION  invalid input with MB_ERR_INVALID_CHARS
//   ERROR_INSUFFICIENT_BUFFER     output too small for the whole result
#include <windows.h>

#include <cstddef>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct Scalar {
    char32_t value;     // meaningful only when valid
    std::size_t bytes;  // bytes consumed: a whole character, or one invalid piece
    bool valid;
};

// Reads one character from s[0..n), n > 0. An invalid piece is the longest prefix
// of a well-formed sequence (at least one byte): each piece becomes one U+FFFD, so a
// truncated sequence gives one, C0 AF gives two and an encoded surrogate ED A0 80 three.
Scalar DecodeOne(const unsigned char* s, std::size_t n) {
    const unsigned char lead = s[0];
    if (lead < 0x80) return {lead, 1, true};
    std::size_t trail;
    char32_t value;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
        if (lead == 0xED) high = 0x9F;  // D800..DFFF are not characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return {0, 1, false};
    }
    for (std::size_t i = 1; i <= trail; ++i) {
        if (i >= n || s[i] < low || s[i] > high) return {0, i, false};
        value = (value << 6) | (s[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {value, trail + 1, true};
}

}  // namespace

// Converts cbMultiByte bytes (-1: up to and including the terminating NUL) to UTF-16.
// With cchWideChar 0 it only counts; otherwise it writes the whole result or fails.
// Returns the number of UTF-16 units, or 0 on an error listed above.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr) ||
        (CodePage != CP_UTF8 && CodePage != CP_ACP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::size_t length = 0;
    if (cbMultiByte == -1) {
        while (in[length] != 0) ++length;
        ++length;
    } else {
        length = static_cast<std::size_t>(cbMultiByte);
    }

    const bool counting = cchWideChar == 0;
    const std::size_t capacity = static_cast<std::size_t>(cchWideChar);
    std::size_t written = 0;
    // Stores one unit; false when the caller's buffer is full.
    auto put = [&](char16_t unit) {
        if (!counting) {
            if (written == capacity) return false;
            lpWideCharStr[written] = unit;
        }
        ++written;
        return true;
    };
    for (std::size_t pos = 0; pos < length;) {
        const Scalar c = DecodeOne(in + pos, length - pos);
        pos += c.bytes;
        bool stored;
        if (!c.valid) {
            if (dwFlags & MB_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            stored = put(kReplacement);
        } else if (c.value >= 0x10000) {
            const char32_t v = c.value - 0x10000;
            stored = put(static_cast<char16_t>(0xD800 + (v >> 10))) &&
                     put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            stored = put(static_cast<char16_t>(c.value));
        }
        if (!stored) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
    }
    return static_cast<int>(written);
}
