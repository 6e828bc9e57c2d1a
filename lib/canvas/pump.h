// The message pump and the queues of input messages it keeps for the program.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <optional>

#include "orviklib.h"

// Copies of the keyboard and mouse messages the pump took, oldest first.
// KeyQueue holds every keyboard message. MouseQueue holds the presses and
// releases GetMouseEvent reports, of any window, and at most one move: the
// newest, when no other mouse message came after it.
extern std::deque<MSG> KeyQueue;
extern std::deque<MSG> MouseQueue;

// Each queue keeps at most this many messages, dropping the oldest, so a
// program that never reads keys or the mouse does not grow without end.
constexpr std::size_t kKeyQueueLimit = 4096;
constexpr std::size_t kMouseQueueLimit = 4096;

// The button GetMouseEvent reports for a mouse message (0 for a move); none for
// kinds it never reports, which the pump does not keep.
std::optional<int> MouseButtonCode(UINT message);
