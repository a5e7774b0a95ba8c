// The Windows handle behind a C stream. Windows only.
#pragma once

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

inline HANDLE StreamHandle(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}
