// The Win32 subset that this system provides where the platform has none.
#pragma once

#include "winbase.h"
#include "windef.h"
#include "wingdi.h"
#include "winuser.h"
// As on the platform, lean programs include it themselves.
#ifndef WIN32_LEAN_AND_MEAN
#include "mmsystem.h"
#endif
