// Process-wide state whose start-up and shut-down order matters. Defined in
// this one file, in this order: the queues are made first and released last
// (after the image registry), and the main thread is recorded after them.
#include <windows.h>

#include <deque>

#include "canvas/pump.h"
#include "services/assert.h"

std::deque<MSG> KeyQueue;
std::deque<MSG> MouseQueue;

// Records the thread that runs static initialisation, which then runs main().
DWORD MainThreadId = GetCurrentThreadId();
