// A program that shows one message box, caption and text from its arguments, with no
// window of its own; exits with 0 when the box answered IDOK. For the tests of how the X11
// driver lays out and draws dialog text.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    return MessageBoxA(nullptr, argv[2], argv[1], MB_OK) == IDOK ? 0 : 1;
}
