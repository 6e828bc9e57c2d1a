#include "services/assert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/simple_canvas_app.h"
#include "services/text.h"

namespace {

const char kAssertCaption[] = "ASSERT failed!";
const char kAssertLayout[] = "%s\n\n%s line %d";
const char kNotMainThread[] = "Only the main() thread can call this function.";

// Formats into a new[] buffer of exactly the needed size; the caller delete[]s it.
char* FormatV(const char* format, va_list args) {
    va_list counting;
    va_copy(counting, args);
    int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length < 0) length = 0;
    char* text = new char[length + 1];
    std::vsnprintf(text, length + 1, format, args);
    return text;
}

// Ends the process after a failed check has been reported.
[[noreturn]] void EndAfterFailedCheck() {
    std::fflush(nullptr);
    // Nothing of the failed operation, its caller or the static destructors may run.
    std::_Exit(1);
}

}  // namespace

const char* SourceBaseName(const char* path) {
    if (const char* backslash = std::strrchr(path, '\\')) return backslash + 1;
    if (const char* slash = std::strrchr(path, '/')) return slash + 1;
    return path;
}

void CheckMainThread(int line, const char* file) {
    if (MainThreadId == 0 || GetCurrentThreadId() == MainThreadId) return;
    // Without an owner: reaching the canvas would run this guard again on the wrong thread.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, kAssertLayout, kNotMainThread, SourceBaseName(file), line);
    MessageBoxW(nullptr, Utf8ToWide(buffer).c_str(), Utf8ToWide(kAssertCaption).c_str(), MB_OK);
    EndAfterFailedCheck();
}

void ReportAssertion(const char* message, int line, const char* file) {
    ShowMessageF(kAssertCaption, kAssertLayout, message, SourceBaseName(file), line);
    EndAfterFailedCheck();
}

void ShowMessageF(const char* caption, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = FormatV(format, args);
    va_end(args);
    SimpleCanvasApp* canvas = GetCanvas();
    canvas->Show(true);
    // The text is UTF-8 (a file's path, say), which the narrow call would read in the
    // ANSI code page.
    MessageBoxW(canvas->GetHandle(), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), MB_OK);
    delete[] text;
}
