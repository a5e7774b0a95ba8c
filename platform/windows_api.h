// The three Windows calls the stored-table loader makes. On Windows they
// are the real API; elsewhere the stand-ins declared here serve them under
// the same names and signatures, with the same behaviour.
#pragma once

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else

#include <cstdint>

using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LPSTR = char*;
using LPCSTR = const char*;

// The process's current directory. Returns its length without the
// terminator; when it does not fit in nBufferLength characters with its
// terminator, returns the size needed and leaves the buffer untouched;
// returns 0 when it cannot be obtained.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

// printf-style formatting into a buffer of at most 1024 characters.
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);

// The integer stored under lpKeyName in section lpAppName of the
// initialization file lpFileName, or nDefault when the file, the section,
// the key or its value is missing. Follows the Windows rules; see
// profile.cpp. A backslash in lpFileName is the path separator.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

#endif
