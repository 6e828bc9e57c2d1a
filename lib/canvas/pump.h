// The message pump and the queues of input messages it keeps for the program.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>

#include "orviklib.h"

// Copies of every keyboard and mouse message the pump took, oldest first.
extern std::deque<MSG> KeyQueue;
extern std::deque<MSG> MouseQueue;

// KeyQueue keeps at most this many messages, dropping the oldest, so a
// program that never reads keys does not grow without end.
constexpr std::size_t kKeyQueueLimit = 4096;
