/*
 * Answers GetCurrentDirectoryA through getcwd: the length without terminator on success, the size
 * needed with it when the buffer is too small, 0 on failure.
 */
#include <climits>
#include <cstring>

#include <unistd.h>

#include "platform/windows_api.h"

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return 0;
    const std::size_t length = std::strlen(cwd);
    if (length + 1 > nBufferLength) return static_cast<DWORD>(length + 1);
    std::memcpy(lpBuffer, cwd, length + 1);
    return static_cast<DWORD>(length);
}
