// UTF-8 to UTF-16 conversion for the system's wide-character calls.
#pragma once

#include <windows.h>

#include <string>

using WideString = std::basic_string<WCHAR>;

// Converts NUL-terminated UTF-8 text as the system does by default (invalid
// sequences become U+FFFD). Null text, or a failed size query, gives "".
WideString Utf8ToWide(const char* text);
