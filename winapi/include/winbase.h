// Kernel and C run-time calls of the Win32 subset.
#pragma once

#include <cstdio>

#include "windef.h"

// CodePage values for the two converters below; CP_UTF8 moves between UTF-8 bytes and the char16_t
// WCHAR units of windef.h.
#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

// Codes set by SetLastError and read back by GetLastError; ERROR_SUCCESS is 0, so a cleared code
// reads as no error.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

DWORD GetCurrentThreadId(void);
void Sleep(DWORD dwMilliseconds);
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);
// Both converters return the count of units written, or the count needed when the output size is
// 0, and 0 on failure.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// The C run-time's wide-name open; takes UTF-16 path and mode.
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);
