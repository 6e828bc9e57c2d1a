// Module handles: the process is its only module.
#include <windows.h>

namespace {

// Its address stands for the process's image, fixed for the life of the process.
const char processImage = 0;

}  // namespace

// Returns the process's module handle for a null name. Any name fails with
// ERROR_MOD_NOT_FOUND: no other module is ever loaded.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    if (lpModuleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(const_cast<char*>(&processImage));
}
