// What the tests need to build and run both on the subset and on the real Win32.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// A WCHAR string literal on both, for constants: L"" on the platform, u"" on the subset.
#ifdef _WIN32
#define WSTR(text) L##text
#else
#define WSTR(text) u##text
#endif

// The subset's WCHAR is char16_t, the platform's wchar_t; both are UTF-16 code units.
inline const WCHAR* W(const char16_t* text) {
    return reinterpret_cast<const WCHAR*>(text);
}

inline WCHAR* W(char16_t* text) {
    return reinterpret_cast<WCHAR*>(text);
}

inline std::u16string U16(const WCHAR* text) {
    return reinterpret_cast<const char16_t*>(text);
}

inline std::u16string U16(const WCHAR* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// Wine tells programs it is there through an export of its ntdll; the real system has none.
inline bool UnderWine() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
