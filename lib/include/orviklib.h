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
// and whether it went down. Returns false when there is none.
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

// The bytes of pixel (x, y), y counting rows in memory order (for .png images
// row 0 is the bottom row). Valid until the image is deleted.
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
