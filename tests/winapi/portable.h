// What the tests need to build and run both on the subset and on the real Win32.
#pragma once

#include <windows.h>

// The subset's WCHAR is char16_t, the platform's wchar_t; both are UTF-16 code units.
inline const WCHAR* W(const char16_t* text) {
    return reinterpret_cast<const WCHAR*>(text);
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
