// What the Windows files share. Windows only.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

// --- UTF-8 and UTF-16 ------------------------------------------------------
// UTF-8 inside, UTF-16 at the Windows API: the conversions and the full
// path every *_windows.cpp file hands to the system. Windows only.

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// The full path, with the \\?\ prefix that lifts the length limit when it
// is long.
std::wstring FullWidePath(const std::string& path);

// --- the handle of a C stream ----------------------------------------------
// The Windows handle behind a C stream. Windows only.

inline HANDLE StreamHandle(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}
