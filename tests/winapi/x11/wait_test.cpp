// GetMessageW on the X11 driver, on an Xvfb server of the test's own: input arriving on
// the display connection wakes a thread blocked in it. Without Xvfb the test fails; it
// does not skip.
// gtest first: X.h defines None, a name gtest uses.
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "winapi/user/watchdog.h"

#include <X11/Xlib.h>

namespace {

// An Xvfb on a display number it picks itself (-displayfd); killed with the object.
class Server {
  public:
    Server() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            // Ends with the test, even one a watchdog ends, and keeps off its output,
            // which a test runner reads to the end.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Empty when the server did not start.
    const std::string& Name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The top-level window of that name, 0 when there is none yet.
::Window TopLevelNamed(Display* display, const char* name) {
    ::Window root;
    ::Window parent;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::string(title) == name) found = children[i];
            XFree(title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// A thread waits in GetMessageW while another client sends its window a button press:
// the press comes out of GetMessageW as WM_LBUTTONDOWN at its point. Messages the window
// gets on its way to the screen (painting) come first and are dispatched.
TEST(X11Waiting, InputOnTheConnectionWakesGetMessage) {
    Server server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start (is the xvfb package installed?)";
    setenv("DISPLAY", server.Name().c_str(), 1);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = u"waiting";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND hwnd = CreateWindowExW(0, u"waiting", u"Waiting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);

    std::atomic<bool> sent = false;
    std::thread client([&] {
        Display* display = XOpenDisplay(server.Name().c_str());
        if (display == nullptr) return;
        ::Window xid = 0;
        XWindowAttributes attributes = {};
        while (xid == 0 || attributes.map_state != IsViewable) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            xid = TopLevelNamed(display, "Waiting");
            if (xid != 0) XGetWindowAttributes(display, xid, &attributes);
        }
        // Lets the waiter reach its wait; either order must work.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XEvent press = {};
        press.xbutton.type = ButtonPress;
        press.xbutton.display = display;
        press.xbutton.window = xid;
        press.xbutton.root = DefaultRootWindow(display);
        press.xbutton.button = Button1;
        press.xbutton.x = 12;
        press.xbutton.y = 34;
        press.xbutton.same_screen = True;
        sent = true;
        XSendEvent(display, xid, False, ButtonPressMask, &press);
        XCloseDisplay(display);
    });

    MSG msg = {};
    {
        Watchdog watchdog("GetMessageW waiting for input on the X connection");
        while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_LBUTTONDOWN) {
            DispatchMessageW(&msg);
        }
    }
    client.join();
    EXPECT_TRUE(sent) << "GetMessageW returned a press before one was sent";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(msg.lParam, static_cast<LPARAM>(MAKELONG(12, 34)));
    DestroyWindow(hwnd);
}

}  // namespace
