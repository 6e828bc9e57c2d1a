// An X server of the tests' own, the programs on it and what it shows.
#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

// Reads from fd until a newline or the deadline; the text before it.
std::optional<std::string> ReadLine(int fd, Clock::time_point deadline) {
    // Reads one byte at a time so nothing past the newline is taken from the pipe; the remaining
    // wait is recomputed on every turn and kept at least 1 ms, because a zero timeout would make
    // poll return at once.
    std::string line;
    while (Clock::now() < deadline) {
        pollfd descriptor = {fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        // A timeout or a failed poll only rechecks the deadline; read runs only once poll reports
        // the descriptor ready.
        if (poll(&descriptor, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
        char c;
        ssize_t got = read(fd, &c, 1);
        // End of file or a read error means the writer closed the pipe before a full line, so
        // there is no line.
        if (got <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

// The server's answer when it refuses a request (a window gone, an image off the screen)
// is a failed call, not the end of the test program.
int IgnoreXError(Display*, XErrorEvent*) {
    // Returning 0 lets Xlib go on, so the calls below see their own failure results, such as a
    // null image or a zero status.
    return 0;
}

// Follows the shell's convention: a child killed by SIGKILL (9) gives 137. Any other kind of
// status gives nullopt.
std::optional<int> StatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return std::nullopt;
}

// Fetches up to 1024 32-bit units (4096 bytes) without deleting the property. The value is kept
// only when the returned type matches the requested one and the items are bytes; any other
// property gives an empty string.
std::string Property(Display* display, Window window, Atom name, Atom type) {
    Atom actualType;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 8) value.assign(reinterpret_cast<char*>(data), count);
        // The buffer comes from Xlib and is freed with XFree whenever one was returned.
        XFree(data);
    }
    return value;
}

}  // namespace

// The connection is closed before the server gets SIGTERM, and waitpid then reaps Xvfb so no
// zombie remains.
VirtualDisplay::~VirtualDisplay() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Xvfb writes the display number it found free on a pipe (-displayfd), so parallel
// tests never collide.
bool VirtualDisplay::Start(std::string& error, const std::vector<std::string>& extra) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // Xvfb's own output is discarded. The pipe's write end stays open across exec because
        // pipe() did not mark it close-on-exec.
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // A 1280x1024 screen at 24 bits. -nolisten tcp keeps the server to local connections, and
        // -noreset stops it resetting when the last client disconnects.
        std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          "1280x1024x24",
                                         "-nolisten", "tcp",        "-noreset"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<char*> args;
        // execvp needs non-const char pointers. argv outlives the call, so the data() pointers
        // stay valid.
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp failed. _exit skips the atexit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    // The parent closes its write end so that ReadLine sees end of file if Xvfb dies before
    // writing.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error = "fork failed";
        return false;
    }
    // Waits up to 20 s for the number. For example, "1" becomes the name ":1".
    std::optional<std::string> number = ReadLine(fds[0], Clock::now() + std::chrono::seconds(20));
    close(fds[0]);
    if (!number || number->empty()) {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    name_ = ":" + *number;
    // Installed process-wide before connecting, so every later Xlib error on any connection goes
    // to IgnoreXError.
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) {
        error = "cannot connect to Xvfb on " + name_;
        return false;
    }
    return true;
}

// Only a child whose end Wait has not seen is killed. After Wait records a status the child is
// already reaped, and its pid may belong to another process.
Process::~Process() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // The capture file is removed even when the start failed after mkstemp.
    if (!outputPath_.empty()) std::remove(outputPath_.c_str());
}

bool Process::Start(const std::vector<std::string>& argv, const std::string& folder,
                    const std::string& display) {
    // mkstemp replaces the six X's and creates the file, so each Process gets its own capture file
    // even when tests run side by side.
    char path[] = "/tmp/orvik-e2e-XXXXXX";
    int output = mkstemp(path);
    if (output < 0) return false;
    outputPath_ = path;
    pid_ = fork();
    if (pid_ == 0) {
        // Exit code 126 marks a folder that could not be entered, and 127 a program execvp could
        // not start; Wait reports either one.
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        // Output and error share one descriptor, so their text interleaves in the order it was
        // written.
        dup2(output, 1);
        dup2(output, 2);
        // Removed so the started program never inherits it from the test's environment.
        unsetenv("ORVIK_DRIVER");
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        std::vector<char*> args;
        // The const_cast only satisfies execvp's signature.
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The child keeps its own copy of the descriptor; the parent needs only the path, for Output.
    close(output);
    return pid_ > 0;
}

// Polls with WNOHANG every 2 ms rather than blocking, so the timeout holds. Once status_ is set,
// later calls return it without touching the pid.
std::optional<int> Process::Wait(milliseconds timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    while (!status_ && pid_ > 0) {
        int raw;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = StatusOf(raw);
            break;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return status_;
}

// Reads the file as it stands, so while the program runs it gives the output so far.
std::string Process::Output() const {
    std::ifstream file(outputPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool RunToEnd(const std::vector<std::string>& argv, const std::string& display) {
    Process process;
    if (!process.Start(argv, "", display)) return false;
    // A timeout gives nullopt, which is not equal to 0, so a hung program counts as failed; the
    // Process destructor then kills it.
    return process.Wait(std::chrono::seconds(10)) == 0;
}

std::string WindowTitle(Display* display, Window window) {
    // _NET_WM_NAME is read as UTF8_STRING; a window without it falls back to WM_NAME as STRING.
    std::string title = Property(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                 XInternAtom(display, "UTF8_STRING", False));
    if (!title.empty()) return title;
    return Property(display, window, XA_WM_NAME, XA_STRING);
}

Window WaitForWindow(Display* display, const std::string& title, milliseconds timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    // do-while runs at least one search even with a zero timeout.
    do {
        Window root;
        Window parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // Only direct children of the root are searched, in stacking order from the bottom. The
        // first viewable one with exactly this title wins.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XWindowAttributes attributes;
                if (WindowTitle(display, children[i]) == title &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
            }
            if (children != nullptr) XFree(children);
        }
        if (found != 0) return found;
        std::this_thread::sleep_for(milliseconds(1));
    } while (Clock::now() < deadline);
    return 0;
}

std::vector<unsigned long> Property32(Display* display, Window window, const char* name) {
    Atom actualType;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Unlike Property, any type is accepted; only the item format is checked.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           AnyPropertyType, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        if (format == 32) {
            // Each item sits in a long, so on a 64-bit build the buffer holds 8 bytes per item
            // even though the format is 32.
            auto* values = reinterpret_cast<unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

Window TransientFor(Display* display, Window window) {
    Window owner = 0;
    // XGetTransientForHint returns 0 when the window has no such property, and owner is then
    // ignored.
    return XGetTransientForHint(display, window, &owner) ? owner : 0;
}

Box Geometry(Display* display, Window window) {
    XWindowAttributes attributes;
    // A failed attribute query gives an all-zero box.
    if (!XGetWindowAttributes(display, window, &attributes)) return Box{};
    Box box{0, 0, attributes.width, attributes.height};
    Window child;
    // The window's origin is translated to root coordinates, so a nested window reports its place
    // on the screen. child is required by the call and not used.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &box.x, &box.y,
                          &child);
    return box;
}

std::vector<uint32_t> ReadPixels(Display* display, Window window, const Box& area) {
    // area.x and area.y are passed as offsets inside window.
    XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // Masking keeps the low 24 bits, e.g. 0xFF123456 becomes 0x123456, so results compare
            // directly with 0x00RRGGBB expectations.
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool WaitForPixels(Display* display, Window window, const Box& area,
                   const std::vector<uint32_t>& expected, milliseconds timeout, std::string& why) {
    Clock::time_point deadline = Clock::now() + timeout;
    std::vector<uint32_t> shown;
    // Reads at least once, and sleeps 10 ms between reads.
    do {
        shown = ReadPixels(display, window, area);
        if (shown == expected) return true;
        std::this_thread::sleep_for(milliseconds(10));
    } while (Clock::now() < deadline);
    // Sizes differ only when the last read failed (empty) or expected has another size; then no
    // pixel can be named.
    if (shown.size() != expected.size()) {
        why = "the window's pixels could not be read";
        return false;
    }
    size_t wrong = 0;
    size_t first = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        // wrong++ == 0 holds only at the first mismatch, so first keeps that index while wrong
        // counts all mismatches.
        if (shown[i] != expected[i] && wrong++ == 0) first = i;
    }
    char text[160];
    // Turns the index into coordinates: with width 100, index 250 is row 2, column 50, reported as
    // (area.x + 50, area.y + 2).
    std::snprintf(text, sizeof text, "%zu pixels differ; first at (%zu, %zu): %06x, expected %06x",
                  wrong, area.x + first % area.width, area.y + first / area.width, shown[first],
                  expected[first]);
    why = text;
    return false;
}

void SendCloseRequest(Display* display, Window window) {
    // Zero-initialised, so the unused data fields are 0.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // l[0] names the WM_DELETE_WINDOW protocol and l[1] carries the timestamp, which is
    // CurrentTime here.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Flushed at once, because nothing else may flush the request before the test goes on to wait
    // for the program.
    XFlush(display);
}

bool SavePicture(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                 int height) {
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    // Unpacks 0x00RRGGBB into the bytes R, G, B; for example, 0x123456 gives 0x12, 0x34, 0x56.
    for (uint32_t pixel : pixels) {
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel));
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng derive the stride from width and format (width * 3 here).
    // There is no colormap.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::vector<uint32_t> Background(const Picture& picture, int width, int height) {
    // The canvas starts white; the picture is copied only where it overlaps, and its alpha is
    // ignored.
    std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0xFFFFFF);
    for (int y = 0; y < std::min(height, picture.height); ++y) {
        for (int x = 0; x < std::min(width, picture.width); ++x) {
            const uint8_t* p = picture.At(x, y);
            canvas[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
        }
    }
    return canvas;
}

void Stamp(std::vector<uint32_t>& canvas, int width, int height, const Picture& stamp, int x,
           int y) {
    // Integer centring: a 5-wide stamp at x = 10 starts at column 8 (10 - 5 / 2).
    int left = x - stamp.width / 2;
    int top = y - stamp.height / 2;
    for (int sy = 0; sy < stamp.height; ++sy) {
        for (int sx = 0; sx < stamp.width; ++sx) {
            int cx = left + sx;
            int cy = top + sy;
            // Pixels that fall off the canvas are skipped, so a stamp at an edge is clipped.
            if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
            const uint8_t* s = stamp.At(sx, sy);
            unsigned alpha = s[3];
            uint32_t& pixel = canvas[static_cast<size_t>(cy) * width + cx];
            uint32_t blended = 0;
            for (int channel = 0; channel < 3; ++channel) {
                int shift = 16 - 8 * channel;
                unsigned premultiplied = s[channel] * alpha / 255;
                unsigned under = (pixel >> shift) & 0xFF;
                // Example: red 200, alpha 128, under 255 gives 200 * 128 / 255 = 100 (truncated)
                // plus (255 * 127 + 127) / 255 = 127, so 227. The sum never passes 255, because
                // the two parts are at most alpha and 255 - alpha.
                unsigned value = premultiplied + (under * (255 - alpha) + 127) / 255;
                blended |= value << shift;
            }
            pixel = blended;
        }
    }
}

}  // namespace e2e
