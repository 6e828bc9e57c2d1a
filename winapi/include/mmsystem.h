// Multimedia calls of the Win32 subset: only the timer's.
#pragma once

#include "timeapi.h"
