#include "host/system/paths.h"

#include "host/system/wide_text_windows.h"

const char kDirectorySeparator = '\\';

std::string AbsolutePath(const std::string& path) {
    std::wstring full = FullWidePath(path);
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(full.substr(8));
    if (full.rfind(L"\\\\?\\", 0) == 0) return Narrow(full.substr(4));
    return Narrow(full);
}
