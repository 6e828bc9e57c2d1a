// X11 pointer buttons and keysyms on the Win32 side.
#include "drivers/x11/translate.h"

#include <X11/keysym.h>

namespace winapi::x11 {

namespace {

// Virtual-key codes of the real system that the public header does not name.
constexpr UINT kVkClear = 0x0C;
constexpr UINT kVkPause = 0x13;
constexpr UINT kVkCapital = 0x14;
constexpr UINT kVkSnapshot = 0x2C;
constexpr UINT kVkHelp = 0x2F;
constexpr UINT kVkLeftWin = 0x5B;
constexpr UINT kVkRightWin = 0x5C;
constexpr UINT kVkApps = 0x5D;
constexpr UINT kVkNumpad0 = 0x60;
constexpr UINT kVkMultiply = 0x6A;
constexpr UINT kVkAdd = 0x6B;
constexpr UINT kVkSeparator = 0x6C;
constexpr UINT kVkSubtract = 0x6D;
constexpr UINT kVkDecimal = 0x6E;
constexpr UINT kVkDivide = 0x6F;
constexpr UINT kVkF24 = 0x87;
constexpr UINT kVkNumLock = 0x90;
constexpr UINT kVkScroll = 0x91;
constexpr UINT kVkOem1 = 0xBA;  // ;:
constexpr UINT kVkOemPlus = 0xBB;
constexpr UINT kVkOemComma = 0xBC;
constexpr UINT kVkOemMinus = 0xBD;
constexpr UINT kVkOemPeriod = 0xBE;
constexpr UINT kVkOem2 = 0xBF;    // /?
constexpr UINT kVkOem3 = 0xC0;    // `~
constexpr UINT kVkOem4 = 0xDB;    // [{
constexpr UINT kVkOem5 = 0xDC;    // \|
constexpr UINT kVkOem6 = 0xDD;    // ]}
constexpr UINT kVkOem7 = 0xDE;    // '"
constexpr UINT kVkOem102 = 0xE2;  // the extra key of 102-key boards

struct KeyEntry {
    KeySym keysym;
    UINT vk;
};

// Keys whose code is not a letter, a digit or a function-key number. Punctuation goes by
// the key's unshifted keysym: < and > unshifted are the extra key of 102-key boards.
constexpr KeyEntry kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Super_L, kVkLeftWin},
    {XK_Super_R, kVkRightWin},
    {XK_Menu, kVkApps},
    {XK_Pause, kVkPause},
    {XK_Caps_Lock, kVkCapital},
    {XK_Num_Lock, kVkNumLock},
    {XK_Scroll_Lock, kVkScroll},
    {XK_Print, kVkSnapshot},
    {XK_Help, kVkHelp},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Space, VK_SPACE},
    {XK_KP_Tab, VK_TAB},
    {XK_KP_Enter, VK_RETURN},
    {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_End, VK_END},
    {XK_KP_Begin, kVkClear},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, kVkMultiply},
    {XK_KP_Add, kVkAdd},
    {XK_KP_Separator, kVkSeparator},
    {XK_KP_Subtract, kVkSubtract},
    {XK_KP_Decimal, kVkDecimal},
    {XK_KP_Divide, kVkDivide},
    {XK_semicolon, kVkOem1},
    {XK_colon, kVkOem1},
    {XK_equal, kVkOemPlus},
    {XK_plus, kVkOemPlus},
    {XK_comma, kVkOemComma},
    {XK_less, kVkOem102},
    {XK_minus, kVkOemMinus},
    {XK_underscore, kVkOemMinus},
    {XK_period, kVkOemPeriod},
    {XK_greater, kVkOem102},
    {XK_slash, kVkOem2},
    {XK_question, kVkOem2},
    {XK_grave, kVkOem3},
    {XK_asciitilde, kVkOem3},
    {XK_bracketleft, kVkOem4},
    {XK_braceleft, kVkOem4},
    {XK_backslash, kVkOem5},
    {XK_bar, kVkOem5},
    {XK_bracketright, kVkOem6},
    {XK_braceright, kVkOem6},
    {XK_apostrophe, kVkOem7},
    {XK_quotedbl, kVkOem7},
};

bool IsKeypad(KeySym keysym) {
    return keysym >= XK_KP_Space && keysym <= XK_KP_9;
}

// The code of one keysym; 0 when it has none.
UINT KeysymVk(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<UINT>(keysym - XK_a + 'A');
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<UINT>(keysym - XK_A + 'A');
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<UINT>(keysym - XK_0 + '0');
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return static_cast<UINT>(kVkNumpad0 + (keysym - XK_KP_0));
    }
    if (keysym >= XK_F1 && keysym <= XK_F1 + (kVkF24 - VK_F1)) {
        return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
    }
    for (const KeyEntry& entry : kKeys) {
        if (entry.keysym == keysym) return entry.vk;
    }
    return 0;
}

// Keysyms that stand for a character: printable Latin-1 and the Unicode range.
bool IsCharacterKeysym(KeySym keysym) {
    return (keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF) ||
           (keysym & 0xFF000000) == 0x01000000;
}

}  // namespace

// X11 numbers the middle button 2 and the right one 3; 4 and 5 are the wheel's notches.
PointerButton TranslateButton(unsigned int xButton) {
    switch (xButton) {
        case Button1:
            return PointerButton{input::Button::Left, 0};
        case Button2:
            return PointerButton{input::Button::Middle, 0};
        case Button3:
            return PointerButton{input::Button::Right, 0};
        case Button4:
            return PointerButton{std::nullopt, WHEEL_DELTA};
        case Button5:
            return PointerButton{std::nullopt, -WHEEL_DELTA};
        default:
            return PointerButton{};
    }
}

// Keypad keys follow Num Lock as the modifiers give it; other keys are named by their
// unshifted keysym, or the shifted one where a layout puts a symbol first (the digit row
// of some layouts).
UINT VirtualKeyFor(KeySym plain, KeySym shifted, KeySym lookedUp) {
    if (IsKeypad(plain) && IsKeypad(lookedUp)) return KeysymVk(lookedUp);
    if (UINT vk = KeysymVk(plain)) return vk;
    return KeysymVk(shifted);
}

// Delete types DEL on X11 but nothing on Win32; control characters count only for
// character keys (Ctrl+A types 1), so Return and friends are left to USER.
char16_t TextFor(KeySym lookedUp, const char* text, int length) {
    if (length == 1) {
        auto c = static_cast<unsigned char>(text[0]);
        if (c == 0x7F) return 0;
        if (c >= 0x20 || IsCharacterKeysym(lookedUp)) return c;
        return 0;
    }
    if ((lookedUp & 0xFF000000) == 0x01000000) {
        KeySym code = lookedUp & 0x00FFFFFF;
        if (code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF)) return static_cast<char16_t>(code);
    }
    return 0;
}

}  // namespace winapi::x11
