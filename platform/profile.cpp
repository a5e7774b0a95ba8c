// The native GetPrivateProfileIntA: the file as it is at this call, read
// through the lookup in profile_text.cpp. Nothing is kept between calls.
#include <climits>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/windows_api.h"

// Every failure on the way to the lookup, from an overlong path to a failed mapping, gives
// nDefault converted to UINT, so -1 comes back as 4294967295.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    char path[PATH_MAX];
    const std::size_t length = std::strlen(lpFileName);
    if (length >= sizeof path) return static_cast<UINT>(nDefault);
    // Backslashes become slashes so that Windows-style paths open here; the loop runs to length
    // inclusive to copy the terminator.
    for (std::size_t i = 0; i <= length; ++i) path[i] = lpFileName[i] == '\\' ? '/' : lpFileName[i];

    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return static_cast<UINT>(nDefault);
    struct stat info;
    UINT result = static_cast<UINT>(nDefault);
    // An empty file is left out because mmap refuses a length of zero.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            result = LookupProfileText(static_cast<const unsigned char*>(map), size, lpAppName,
                                       lpKeyName, nDefault);
            // The result is a plain integer, so nothing refers to the mapping once it is gone.
            munmap(map, size);
        }
    }
    close(fd);
    return result;
}
