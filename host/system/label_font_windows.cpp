/*
 * Returns the UTF-8 path of the first of four fonts present in the Windows folder's Fonts, or an
 * empty string.
 */
#include "host/system/label_font.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"

std::string LabelFontFile() {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, with no path written.
    if (n == 0 || n >= MAX_PATH) return "";
    for (const wchar_t* name : {L"arial.ttf", L"segoeui.ttf", L"tahoma.ttf", L"verdana.ttf"}) {
        const std::wstring path = std::wstring(windows) + L"\\Fonts\\" + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Narrow(path);
    }
    return "";
}
