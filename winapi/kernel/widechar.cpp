// UTF-16 to UTF-8 conversion (WideCharToMultiByte), for file names and titles.
#include <windows.h>

#include <cstddef>

// Errors (0, with the last error): ERROR_INVALID_PARAMETER for a null or negative
// argument, a code page other than CP_UTF8/CP_ACP, or a default character given (UTF-8
// has none); ERROR_INVALID_FLAGS for flags other than WC_ERR_INVALID_CHARS;
// ERROR_NO_UNICODE_TRANSLATION for a lone surrogate under WC_ERR_INVALID_CHARS;
// ERROR_INSUFFICIENT_BUFFER when the result does not fit.

// Converts cchWideChar units (-1: up to and including the terminating NUL) to UTF-8; a
// lone surrogate becomes U+FFFD unless WC_ERR_INVALID_CHARS. With cbMultiByte 0 it only
// counts. Returns the number of bytes, or 0 on an error above. CP_ACP is UTF-8 here.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && lpMultiByteStr == nullptr) || lpDefaultChar != nullptr ||
        lpUsedDefaultChar != nullptr || (CodePage != CP_UTF8 && CodePage != CP_ACP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::size_t length = 0;
    if (cchWideChar == -1) {
        while (lpWideCharStr[length] != 0) ++length;
        ++length;
    } else {
        length = static_cast<std::size_t>(cchWideChar);
    }

    const bool counting = cbMultiByte == 0;
    const std::size_t capacity = static_cast<std::size_t>(cbMultiByte);
    std::size_t written = 0;
    unsigned char bytes[4];
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = lpWideCharStr[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && lpWideCharStr[i + 1] >= 0xDC00 &&
            lpWideCharStr[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (dwFlags & WC_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            c = 0xFFFD;
        }
        std::size_t n;
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 4;
        }
        if (!counting) {
            if (capacity - written < n) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            for (std::size_t k = 0; k < n; ++k)
                lpMultiByteStr[written + k] = static_cast<char>(bytes[k]);
        }
        written += n;
    }
    return static_cast<int>(written);
}
