// Stock icons and cursors. No module carries resources here, so only the system's
// predefined ones exist; each is a distinct handle that lives as long as the process.
#include "user/internal.h"

using namespace winapi::user;

namespace {

// The range of predefined icon and cursor identifiers (IDI_APPLICATION, IDC_ARROW and
// their neighbours start at 32512).
constexpr ULONG_PTR kFirstStock = 32512;
constexpr ULONG_PTR kLastStock = 32767;

// One byte per identifier; its address is the handle.
unsigned char stockIcons[kLastStock - kFirstStock + 1];
unsigned char stockCursors[kLastStock - kFirstStock + 1];

// The stock handle for a predefined identifier with no module; null with
// ERROR_RESOURCE_NAME_NOT_FOUND for anything else.
void* Stock(unsigned char* table, HINSTANCE instance, LPCWSTR name) {
    auto id = reinterpret_cast<ULONG_PTR>(name);
    if (instance != nullptr || id < kFirstStock || id > kLastStock) {
        SetLastError(kErrorResourceNameNotFound);
        return nullptr;
    }
    return &table[id - kFirstStock];
}

}  // namespace

// A predefined icon (hInstance NULL, an IDI_ identifier), else NULL.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    return static_cast<HICON>(Stock(stockIcons, hInstance, lpIconName));
}

// A predefined cursor (hInstance NULL, an IDC_ identifier), else NULL.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    return static_cast<HCURSOR>(Stock(stockCursors, hInstance, lpCursorName));
}
