// Kernel and C run-time calls of the Win32 subset.
#pragma once

#include <cstdio>

#include "windef.h"

#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

DWORD GetCurrentThreadId(void);
void Sleep(DWORD dwMilliseconds);
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// The C run-time's wide-name open; takes UTF-16 path and mode.
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);
