// X11 pointer buttons and keys as the Win32 side sees them.
// gtest first: X.h defines None, a name gtest uses.
#include <gtest/gtest.h>

#include <string>

#include "drivers/x11/translate.h"

#include <X11/keysym.h>

namespace {

using winapi::input::Button;
using winapi::x11::PointerButton;

TEST(X11Translate, PointerButtons) {
    struct Case {
        unsigned int xButton;
        std::optional<Button> button;
        int wheelDelta;
    };
    const Case cases[] = {
        {1, Button::Left, 0},
        {2, Button::Middle, 0},
        {3, Button::Right, 0},
        {4, std::nullopt, WHEEL_DELTA},
        {5, std::nullopt, -WHEEL_DELTA},
        {6, std::nullopt, 0},  // horizontal wheel
        {8, std::nullopt, 0},
        {0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        PointerButton got = winapi::x11::TranslateButton(c.xButton);
        EXPECT_EQ(got.button, c.button) << "X button " << c.xButton;
        EXPECT_EQ(got.wheelDelta, c.wheelDelta) << "X button " << c.xButton;
    }
}

TEST(X11Translate, VirtualKeys) {
    struct Case {
        KeySym plain;
        KeySym shifted;
        KeySym lookedUp;
        UINT vk;
    };
    const Case cases[] = {
        {XK_a, XK_A, XK_a, 'A'},
        {XK_a, XK_A, XK_A, 'A'},  // with Shift or Caps Lock
        {XK_z, XK_Z, XK_z, 'Z'},
        {XK_1, XK_exclam, XK_exclam, '1'},
        {XK_ampersand, XK_1, XK_ampersand, '1'},  // a layout with symbols first
        {XK_F1, NoSymbol, XK_F1, VK_F1},
        {XK_F4, NoSymbol, XK_F4, VK_F4},
        {XK_F12, NoSymbol, XK_F12, VK_F12},
        {XK_F24, NoSymbol, XK_F24, 0x87},
        {XK_Return, NoSymbol, XK_Return, VK_RETURN},
        {XK_KP_Enter, NoSymbol, XK_KP_Enter, VK_RETURN},
        {XK_Escape, NoSymbol, XK_Escape, VK_ESCAPE},
        {XK_BackSpace, NoSymbol, XK_BackSpace, VK_BACK},
        {XK_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab, VK_TAB},
        {XK_space, NoSymbol, XK_space, VK_SPACE},
        {XK_Shift_L, NoSymbol, XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, NoSymbol, XK_Shift_R, VK_SHIFT},
        {XK_Control_R, NoSymbol, XK_Control_R, VK_CONTROL},
        {XK_Alt_L, XK_Meta_L, XK_Alt_L, VK_MENU},
        {XK_Alt_R, NoSymbol, XK_Alt_R, VK_MENU},
        {XK_Left, NoSymbol, XK_Left, VK_LEFT},
        {XK_Next, NoSymbol, XK_Next, VK_NEXT},
        {XK_Delete, NoSymbol, XK_Delete, VK_DELETE},
        {XK_KP_End, XK_KP_1, XK_KP_1, 0x61},      // Num Lock on: the digit
        {XK_KP_End, XK_KP_1, XK_KP_End, VK_END},  // Num Lock off: the movement
        {XK_KP_Add, NoSymbol, XK_KP_Add, 0x6B},
        {XK_semicolon, XK_colon, XK_semicolon, 0xBA},
        {XK_comma, XK_less, XK_less, 0xBC},
        {XK_less, XK_greater, XK_less, 0xE2},  // the extra key of 102-key boards
        {XK_minus, XK_underscore, XK_underscore, 0xBD},
        {XK_apostrophe, XK_quotedbl, XK_apostrophe, 0xDE},
        {XK_Caps_Lock, NoSymbol, XK_Caps_Lock, 0x14},
        {XK_eacute, XK_Eacute, XK_eacute, 0},  // no code of its own on a US keyboard
        {NoSymbol, NoSymbol, NoSymbol, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(winapi::x11::VirtualKeyFor(c.plain, c.shifted, c.lookedUp), c.vk)
            << "keysyms " << std::hex << c.plain << " " << c.shifted << " " << c.lookedUp;
    }
}

TEST(X11Translate, TypedText) {
    struct Case {
        KeySym lookedUp;
        std::string text;
        char16_t typed;
    };
    const Case cases[] = {
        {XK_a, "a", u'a'},
        {XK_A, "A", u'A'},
        {XK_a, "\x01", 0x01},            // Ctrl+A
        {XK_eacute, "\xE9", u'\u00E9'},  // Latin-1 from the lookup
        {XK_KP_1, "1", u'1'},
        {XK_space, " ", u' '},
        {XK_Return, "\r", 0},  // left to USER's layout
        {XK_Escape, "\x1B", 0},
        {XK_BackSpace, "\b", 0},
        {XK_Delete, "\x7F", 0},  // types nothing on Win32
        {XK_F1, "", 0},
        {0x010020AC, "", u'\u20AC'},  // a Unicode keysym: the euro sign
        {0x0101F600, "", 0},          // beyond one UTF-16 unit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(winapi::x11::TextFor(c.lookedUp, c.text.data(), static_cast<int>(c.text.size())),
                  c.typed)
            << "keysym " << std::hex << c.lookedUp;
    }
}

}  // namespace
