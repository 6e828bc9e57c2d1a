// orviklib: one drawing window (the canvas), pictures, and the mouse, for
// simple programs. Call everything from the thread that runs main(); misuse
// shows an "ASSERT failed!" dialog and ends the program. Each group of
// functions below names the file under lib/ that defines it.
#pragma once

// ===== Message pump: canvas/pump.cpp =====

// Drains the window messages, so the canvas repaints and input is collected.
void PumpMessages();

// ===== Canvas window: canvas/canvas_api.cpp =====

// Sets the canvas window's title (UTF-8; null means empty), making the canvas
// on first use (hidden, 640 x 480 client area, white).
void SetCanvasTitle(const char* title);

// Shows or hides the canvas window.
void ShowCanvas(bool visible);

// Sleeps 1 ms, drains the messages, and tells whether the canvas window has
// been closed (or a quit message arrived). Once true, always true.
bool IsCanvasClosed();

// ===== Mouse and keys: canvas/input_api.cpp =====

// Takes at most one mouse event of the canvas: button 1, 2, 3 for a press of
// the left, right, middle button, -1, -2, -3 for its release, 0 for a move.
// Events wait to be taken: every press and release, in order (the newest 4096
// when more are waiting), and a move only while nothing else has come from the
// mouse after it (a wheel turn included), so a backlog of moves gives the
// newest alone. Returns false, after a 1 ms sleep, when there is none; the
// outputs are then left untouched.
bool GetMouseEvent(int& x, int& y, int& button);

// Takes at most one key press or release of the canvas: the virtual-key code
// and whether it went down. Returns false when there is none. A key held down
// repeats its press. The code names the key, not the character it types (Shift
// or not, 'A' is 0x41), and the left and right Shift, Ctrl and Alt keys share one:
//   letters A..Z   'A'..'Z' (0x41..0x5A)     Escape     0x1B    arrow left  0x25
//   digits 0..9    '0'..'9' (0x30..0x39)     Space      0x20    arrow up    0x26
//   keypad 0..9    0x60..0x69 (Num Lock on)  Enter      0x0D    arrow right 0x27
//   F1..F12        0x70..0x7B                Backspace  0x08    arrow down  0x28
//   Shift 0x10, Ctrl 0x11, Alt 0x12          Tab        0x09    Home 0x24, End 0x23
//   Insert 0x2D, Delete 0x2E                 Page Up 0x21, Page Down 0x22
// (the VK_ names of <windows.h>; the keypad's Enter is Enter too).
bool GetKeyEvent(int& key, bool& pressed);

// Names one image of the library; issued from 1 and never reused. 0 is no image.
typedef int ImageHandle;

// ===== Loading images: images/file_image.cpp =====

// Loads a .png (8-bit RGB or RGBA) or .bmp file, chosen by ".png"/".PNG" or
// ".bmp"/".BMP" in the path (UTF-8). A file that cannot be loaded ends the
// program with a dialog naming it.
ImageHandle CreateImageFromFile(const char* path);

// ===== Blank images and pixels: images/blank_image.cpp =====

// Makes a blank top-down image; format "bgra" (4 bytes a pixel), "bgr" (3) or
// "grey"/"gray" (1, a grey level). Returns 0 for any other format text.
ImageHandle CreateImage(int width, int height, const char* format);

// The bytes of pixel (x, y), y counting rows in memory order: the pixels of a
// row follow one another, but rows may be padded, so take each row's pointer
// from here. Valid until the image is deleted. Per kind of image:
// - CreateImage: its format; row 0 is the top row.
// - a .bmp file: "bgr" (24-bit, or a palette with colours), "grey" (an all-grey
//   palette) or "bgra" (16- and 32-bit); row 0 is the top row, whatever the
//   file's own row order.
// - a .png file: "bgra" (alpha 255 for an RGB picture) with the colour already
//   multiplied by alpha; row 0 is the BOTTOM row, so the picture's row y is
//   GetImagePixelPtr(image, x, GetImageSizeY(image) - 1 - y).
unsigned char* GetImagePixelPtr(ImageHandle image, int x, int y);

// ===== Drawing images: images/draw_image.cpp =====

// Draws the whole image with its top-left corner at (x, y) on the canvas:
// 32-bit images are blended by their alpha, others copied.
void DrawImage(ImageHandle image, int x, int y);

// ===== Image size and deletion: images/image_api.cpp =====

// The image's width and height in pixels.
int GetImageSizeX(ImageHandle image);
int GetImageSizeY(ImageHandle image);

// Releases the image; its handle is invalid from then on.
void DeleteImage(ImageHandle image);
