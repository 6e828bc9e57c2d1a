// Failed checks: the main-thread guard and the "ASSERT failed!" dialog.
#pragma once

#include <windows.h>

// The caller's source file, as a default argument gives it (GCC, Clang and MSVC all have it).
#define ORVIK_CALLER_FILE __builtin_FILE()

// The thread that ran start-up; 0 until it is recorded (then every check passes).
extern DWORD MainThreadId;

// Returns when called on the main thread; otherwise reports the failed check
// (naming the caller's file and the given line) and ends the process.
void CheckMainThread(int line, const char* file = ORVIK_CALLER_FILE);

// Shows "ASSERT failed!" with the message and the place of the check, then ends
// the process with exit status 1. The message is shown literally ('%' included).
[[noreturn]] void ReportAssertion(const char* message, int line,
                                  const char* file = ORVIK_CALLER_FILE);

// Shows printf-style text in a message box owned by the canvas window (made
// visible first) and returns when it has been dismissed.
void ShowMessageF(const char* caption, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The part of a source path after its last backslash, or else after its last
// slash; the whole path when it has neither.
const char* SourceBaseName(const char* path);
