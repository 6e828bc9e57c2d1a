// What the end-to-end tests and the click benchmark share: an X server of their own,
// the programs they start on it, what the server shows, and the picture the stamp
// program must show. Include gtest before this header: Xlib defines None and Bool.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../libpng_picture.h"

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An Xvfb server on a display number it picks itself; ended with the object.
class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    // Starts the server (with extra arguments, such as "-extension MIT-SHM") and connects
    // to it; false with the reason in `error`.
    bool Start(std::string& error, const std::vector<std::string>& extra = {});
    const std::string& Name() const { return name_; }
    Display* Connection() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// A program started in a folder on a display (none: DISPLAY unset, ORVIK_DRIVER always
// unset), its output kept in a file; killed with the object if it still runs.
class Process {
  public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    bool Start(const std::vector<std::string>& argv, const std::string& folder,
               const std::string& display);
    // The exit status (128 + signal for a killed one) once it has ended, waiting at most
    // timeout; nullopt while it runs.
    std::optional<int> Wait(milliseconds timeout);
    // Standard output and error.
    std::string Output() const;
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputPath_;
};

// Runs a program (xdotool) to its end on the display; true when it exited with 0 within
// 10 s.
bool RunToEnd(const std::vector<std::string>& argv, const std::string& display);

// A viewable top-level window with this title, waiting at most timeout; 0 when none came.
Window WaitForWindow(Display* display, const std::string& title, milliseconds timeout);
// _NET_WM_NAME, else WM_NAME; empty when it has neither.
std::string WindowTitle(Display* display, Window window);
// The window that the window names in WM_TRANSIENT_FOR, else 0.
Window TransientFor(Display* display, Window window);

// The items of a 32-bit property (CARDINAL, ATOM, WINDOW or the like); empty when the
// window has no such property.
std::vector<unsigned long> Property32(Display* display, Window window, const char* name);

struct Box {
    int x = 0;  // root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
};
Box Geometry(Display* display, Window window);

// The pixels of a rectangle of the window as 0x00RRGGBB, top row first; empty when the
// server refuses (the window is gone or off the screen).
std::vector<uint32_t> ReadPixels(Display* display, Window window, const Box& area);

// Writes 0x00RRGGBB pixels, top row first, as an RGB PNG file (with libpng); false when
// the file cannot be written.
bool SavePicture(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                 int height);

// Waits at most timeout for the window's rectangle to show `expected` exactly. On
// failure `why` tells the first wrong pixel.
bool WaitForPixels(Display* display, Window window, const Box& area,
                   const std::vector<uint32_t>& expected, milliseconds timeout, std::string& why);

// What a window manager sends when the user presses a window's close button.
void SendCloseRequest(Display* display, Window window);

using test_pictures::LoadPicture;
using test_pictures::Picture;

// A width x height canvas (0x00RRGGBB, top row first) showing the opaque picture at its
// top-left and white elsewhere, as the stamp program starts.
std::vector<uint32_t> Background(const Picture& picture, int width, int height);

// Blends the stamp centred on (x, y) into the canvas as the stamp program draws it:
// each colour is multiplied by alpha once, truncating, then blended over as
// c + round(dst * (255 - alpha) / 255).
void Stamp(std::vector<uint32_t>& canvas, int width, int height, const Picture& stamp, int x,
           int y);

}  // namespace e2e
