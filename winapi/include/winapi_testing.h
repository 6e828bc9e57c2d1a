// Test-only controls of the headless platform: doing what a person does, seeing what
// reached the screen, answering message boxes. Only tests include this header; the
// headless driver must be the current one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#if __has_include("gdi_testing.h")
#include "gdi_testing.h"
#endif

namespace winapi::testing {

// Input waits until the next PeekMessageW or GetMessageW of the window's thread turns it
// into messages. Positions are client coordinates of hwnd.
enum class MouseButton { Left, Right, Middle };
void PressMouseButton(HWND hwnd, MouseButton button, int x, int y);
void ReleaseMouseButton(HWND hwnd, MouseButton button, int x, int y);
void MoveMouse(HWND hwnd, int x, int y);
// delta in units of WHEEL_DELTA per notch, positive away from the user.
void TurnMouseWheel(HWND hwnd, int delta, int x, int y);
// text: the character the key types, 0 for the built-in US layout's.
void PressKey(HWND hwnd, UINT vk, char16_t text = 0);
void ReleaseKey(HWND hwnd, UINT vk);
// Press then release.
void TypeKey(HWND hwnd, UINT vk, char16_t text = 0);
void PressCloseButton(HWND hwnd);
// Alt down, F4 down, F4 up, Alt up.
void PressAltF4(HWND hwnd);
// Part of the client area was uncovered on the screen.
void ExposeWindow(HWND hwnd, const RECT& client);
// The user dragged the window's frame to a new outer rectangle.
void PlaceWindowByUser(HWND hwnd, const RECT& outer);
// The screen's keyboard focus came to the top-level window (gained), or left it.
void MoveScreenFocus(HWND hwnd, bool gained);

// The screen's side of a window.
struct ScreenWindow {
    bool visible = false;
    std::string title;  // UTF-8
    RECT outer = {};    // parent's client coordinates; screen coordinates for a top-level window
    RECT client = {};   // same coordinates
    int presents = 0;   // how many times pixels were presented
};
// False when the window has no native window (never made or destroyed).
bool GetScreenWindow(HWND hwnd, ScreenWindow* out);

// A pixel at client coordinates of what was presented, or of the window's surface (its
// DC's pixels, presented or not). CLR_INVALID outside, or with no window or surface.
COLORREF PresentedPixel(HWND hwnd, int x, int y);
COLORREF SurfacePixel(HWND hwnd, int x, int y);

// Every message box shown since the last reset, oldest first. The headless driver also
// writes each to standard error, for tests that watch a process end.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
std::vector<MessageBoxRecord> MessageBoxes();
// The next message box returns this button instead of IDOK; answers queue up.
void AnswerNextMessageBox(int answer);

// Writes the presented frame to a binary PPM file; false on failure.
bool DumpFrame(HWND hwnd, const char* path);

// Destroys the calling thread's windows without calling their procedures, empties its
// queue, forgets the focus, the keys and buttons held, every window class, waiting input,
// message boxes and answers.
void ResetUser();

// Timer periods asked for (timeBeginPeriod) and not yet given back (timeEndPeriod); -1
// where the system does not tell a program (the real Win32).
int TimerPeriodRequests();

}  // namespace winapi::testing
