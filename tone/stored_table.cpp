#include "tone/gamma_table.h"

#include "platform/windows_api.h"

namespace {
constexpr char kFileName[] = "\\gamma.ini";  // 10 characters and the terminator
constexpr DWORD kPathChars = 260;
}  // namespace

void LoadStoredTable(LumaTable& table) {
    char path[kPathChars];
    char key[16];

    // The directory is asked for at every load. It fits only when its text,
    // the file name and the terminator fit: up to 249 characters. Otherwise
    // (or when there is no current directory) the buffer is untouched and
    // no file is read, as if it were missing.
    const DWORD length = GetCurrentDirectoryA(kPathChars, path);
    const bool fits = length != 0 && length + sizeof kFileName <= kPathChars;
    if (fits) {
        for (DWORD i = 0; i < sizeof kFileName; ++i) path[length + i] = kFileName[i];
    }

    for (int i = 0; i < 256; ++i) {
        UINT value = static_cast<UINT>(i);
        if (fits) {
            wsprintfA(key, "%d", i);
            value = GetPrivateProfileIntA("Gamma", key, i, path);
        }
        table[i] = static_cast<std::uint8_t>(value & 0xFF);
    }
}
