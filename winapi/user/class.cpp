// Window classes: one table per process, looked up by name or atom.
#include <map>

#include "user/internal.h"

namespace winapi::user {

namespace {

// Class names compare without regard to ASCII case, as on the real system.
std::u16string FoldedName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return folded;
}

// A name given as MAKEINTATOM(atom) rather than as text.
bool IsAtomName(LPCWSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF;
}

struct ClassTable {
    std::map<std::u16string, std::shared_ptr<WindowClass>> byName;
    ATOM nextAtom = 0xC000;
};

ClassTable& Classes() {
    static ClassTable table;
    return table;
}

// The registered class for a name or atom; call with the USER lock held.
std::shared_ptr<WindowClass> FindLocked(LPCWSTR name) {
    if (name == nullptr) return nullptr;
    auto& table = Classes();
    if (IsAtomName(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, cls] : table.byName) {
            if (cls->atom == atom) return cls;
        }
        return nullptr;
    }
    auto it = table.byName.find(FoldedName(name));
    return it == table.byName.end() ? nullptr : it->second;
}

}  // namespace

// The class registered under a name or atom, or null.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
    auto lock = LockUser();
    return FindLocked(name);
}

// Forgets every class; their windows must be gone.
void ForgetClasses() {
    auto lock = LockUser();
    Classes().byName.clear();
}

}  // namespace winapi::user

using namespace winapi::user;

// Registers a class for the whole process and returns its atom. 0 with
// ERROR_INVALID_PARAMETER for a missing record, name or procedure or negative extra
// sizes, ERROR_CLASS_ALREADY_EXISTS for a name in use.
ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
    if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr ||
        IsAtomName(lpWndClass->lpszClassName) || lpWndClass->lpfnWndProc == nullptr ||
        lpWndClass->cbClsExtra < 0 || lpWndClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->info = *lpWndClass;
    cls->name = lpWndClass->lpszClassName;
    if (lpWndClass->lpszMenuName != nullptr && !IsAtomName(lpWndClass->lpszMenuName)) {
        cls->menuName = lpWndClass->lpszMenuName;
    }
    auto lock = LockUser();
    auto& table = Classes();
    std::u16string key = FoldedName(cls->name);
    if (table.byName.count(key) != 0) {
        SetLastError(kErrorClassAlreadyExists);
        return 0;
    }
    cls->atom = table.nextAtom++;
    table.byName.emplace(key, cls);
    return cls->atom;
}

// Removes a class that has no windows left. FALSE with ERROR_CLASS_DOES_NOT_EXIST or
// ERROR_CLASS_HAS_WINDOWS.
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    auto lock = LockUser();
    auto cls = FindLocked(lpClassName);
    if (cls == nullptr) {
        SetLastError(kErrorClassDoesNotExist);
        return FALSE;
    }
    if (cls->windows > 0) {
        SetLastError(kErrorClassHasWindows);
        return FALSE;
    }
    Classes().byName.erase(FoldedName(cls->name));
    return TRUE;
}

// Fills lpWndClass with a registered class's record (its names point at the class's own
// copies) and returns nonzero; FALSE with ERROR_CLASS_DOES_NOT_EXIST for an unknown name.
// Classes belong to the process, whatever the instance handle.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    auto lock = LockUser();
    auto cls = FindLocked(lpClassName);
    if (cls == nullptr || lpWndClass == nullptr) {
        SetLastError(cls == nullptr ? kErrorClassDoesNotExist : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpWndClass = cls->info;
    lpWndClass->lpszClassName = cls->name.c_str();
    lpWndClass->lpszMenuName =
        cls->menuName.empty() ? cls->info.lpszMenuName : cls->menuName.c_str();
    return cls->atom;
}
