#include "tone/gamma_table.h"

#include "platform/windows_api.h"
#include "tone/stored_table_file.h"

namespace {
constexpr char kFileName[] = "\\gamma.ini";  // 10 characters and the terminator
constexpr DWORD kPathChars = kStoredTablePathChars;

// The name the loader appends is the stored table's file, after a separator.
constexpr bool NamesStoredTable() {
    if (sizeof kFileName != 1 + sizeof kStoredTableFile || kFileName[0] != '\\') return false;
    for (std::size_t i = 0; i < sizeof kStoredTableFile; ++i)
        if (kFileName[1 + i] != kStoredTableFile[i]) return false;
    return true;
}
static_assert(NamesStoredTable());
// The section is passed as a literal, merged with the module's other
// strings; it is the stored table's section.
#define GF_SECTION "Gamma"
static_assert(sizeof GF_SECTION == sizeof kStoredTableSection &&
              __builtin_memcmp(GF_SECTION, kStoredTableSection, sizeof GF_SECTION) == 0);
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
            value = GetPrivateProfileIntA(GF_SECTION, key, i, path);
        }
        table[i] = static_cast<std::uint8_t>(value & 0xFF);
    }
}
