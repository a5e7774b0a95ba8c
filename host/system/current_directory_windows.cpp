#include "host/system/current_directory.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"

namespace {

// The name's length in the ANSI code page; *lost when a character has no
// place there.
std::size_t AnsiLength(const std::wstring& wide, BOOL* lost) {
    return static_cast<std::size_t>(WideCharToMultiByte(
        CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, lost));
}

}  // namespace

DirectoryName CurrentDirectoryName() {
    // A module asks for the directory in the ANSI code page; a name outside
    // it comes back with "?" and names no directory.
    std::wstring wide(32768, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    wide.resize(n < wide.size() ? n : 0);
    DirectoryName d;
    d.path = Narrow(wide);
    BOOL lost = FALSE;
    d.narrowLength = AnsiLength(wide, &lost);
    d.narrowExact = !lost;
    return d;
}
