/*
 * Makes paths absolute as UTF-8 text without the extended prefix, and derives the program's folder
 * from its module name.
 */
#include "host/system/paths.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"

const char kDirectorySeparator = '\\';

std::string AbsolutePath(const std::string& path) {
    std::wstring full = FullWidePath(path);
    // Eight characters go and two come back: \\?\UNC\server\share becomes \\server\share.
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(full.substr(8));
    if (full.rfind(L"\\\\?\\", 0) == 0) return Narrow(full.substr(4));
    return Narrow(full);
}

std::string ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return "";
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        // A full buffer means a cut name. The size doubles from 260, and the search gives up once
        // 33280 is too small.
        if (name.size() >= 32768) return "";
        name.resize(name.size() * 2);
    }
    const std::string program = AbsolutePath(Narrow(name));
    const auto slash = program.find_last_of("\\/");
    return slash == std::string::npos ? "" : program.substr(0, slash);
}
