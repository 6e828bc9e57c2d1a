// The C run-time's wide-name file opening.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The UTF-8 form of NUL-terminated UTF-16 text; false for text that is not valid UTF-16
// (a lone surrogate has no UTF-8 form).
bool ToUtf8(const WCHAR* text, std::string& out) {
    int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) return false;
    out.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), size, nullptr,
                        nullptr);
    out.pop_back();  // the terminator
    return true;
}

// The open(2) flags of an fopen mode: r, w or a, then any of + (read and write) and x (the
// file must be new); -1 for a mode that starts otherwise.
int OpenFlags(const std::string& mode) {
    int flags;
    switch (mode.empty() ? '\0' : mode[0]) {
        case 'r':
            flags = 0;
            break;
        case 'w':
            flags = O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags = O_CREAT | O_APPEND;
            break;
        default:
            return -1;
    }
    const bool update = mode.find('+') != std::string::npos;
    flags |= update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (mode.find('x') != std::string::npos) flags |= O_EXCL;
    return flags;
}

}  // namespace

// Opens the regular file named in UTF-16 with a UTF-16 mode, as fopen opens the UTF-8
// forms. Returns null with errno EINVAL for a null argument, text that is not valid UTF-16
// or a mode not starting with r, w or a; with EACCES for anything but a regular file (a
// folder, device, FIFO or socket), as the platform's run-time refuses a folder; otherwise
// as fopen fails, errno included.
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
    std::string path;
    std::string how;
    if (filename == nullptr || mode == nullptr || !ToUtf8(filename, path) || !ToUtf8(mode, how)) {
        errno = EINVAL;
        return nullptr;
    }
    const int flags = OpenFlags(how);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking, so that a FIFO with nobody at its other end cannot hold the open; the
    // kind is then taken from what was opened, not from a name that may change meanwhile.
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        // Writing to a folder, a FIFO nobody reads, a socket or a device without a driver.
        if (errno == EISDIR || errno == ENXIO || errno == ENODEV) errno = EACCES;
        return nullptr;
    }
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EACCES;
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    } else if (FILE* file = fdopen(fd, how.c_str())) {
        return file;
    } else {
        error = errno;
    }
    close(fd);
    errno = error;
    return nullptr;
}
