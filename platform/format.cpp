#include <cstdarg>
#include <cstdio>

#include "platform/windows_api.h"

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
    // The Windows call writes at most 1024 characters, terminator included.
    va_list args;
    va_start(args, lpFmt);
    const int written = std::vsnprintf(lpOut, 1024, lpFmt, args);
    va_end(args);
    return written < 0 ? 0 : written > 1023 ? 1023 : written;
}
