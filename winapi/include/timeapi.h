// Timer resolution of the Win32 subset (the platform's timeapi.h).
#pragma once

#include "windef.h"

typedef UINT MMRESULT;

#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// Asks for (and gives back) a timer and sleep resolution of uPeriod milliseconds. Each
// end matches an earlier begin of the same period; TIMERR_NOCANDO otherwise, or for 0.
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);
