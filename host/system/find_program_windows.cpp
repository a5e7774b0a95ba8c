/*
 * Supplies the Windows side of the program search: its constants, the PATH as UTF-8, and a file
 * test by attributes.
 */
#include "host/system/find_program.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"

const char kPathListSeparator = ';';
const char kGetMediaTools[] =
    "get a Windows build of ffmpeg (ffmpeg.exe and ffprobe.exe) and put it beside gammahost.exe "
    "or its folder on the PATH";
const char kProgramSuffix[] = ".exe";
const bool kBesideProgramFirst = true;

std::string PathVariable() {
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n == 0) return "";
    std::wstring value(n, L'\0');
    // The first call's size counts the null and this one's does not, so the resize drops it:
    // "C:\a" needs 5 and ends as 4.
    value.resize(GetEnvironmentVariableW(L"PATH", value.data(), n));
    return Narrow(value);
}

bool IsProgram(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
