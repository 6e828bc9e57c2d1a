#include "services/text.h"

WideString Utf8ToWide(const char* text) {
    WideString result;
    if (text == nullptr) return result;
    int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (count <= 0) return result;
    // count includes the terminator, which the conversion writes into the last unit.
    result.assign(count, WCHAR(0));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), count);
    result.resize(count - 1);
    return result;
}
