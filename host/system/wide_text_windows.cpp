/*
 * Converts between UTF-8 and UTF-16 and builds full paths that may pass the usual length limit.
 * Each conversion calls the API twice, first for the size and then for the text.
 */
#include "host/system/wide_text_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::wstring Widen(const std::string& utf8) {
    // The API treats a length of 0 as an error, so empty text returns early.
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring FullWidePath(const std::string& path) {
    const std::wstring w = Widen(path);
    const DWORD need = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (need == 0) return w;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
    // need counts the terminator and got does not, so got >= need means that the path grew between
    // the calls, as when the current directory changes.
    if (got == 0 || got >= need) return w;
    full.resize(got);
    // Past MAX_PATH only the \\?\ form reaches a file; device and already
    // extended names are left as they are.
    if (full.size() < 248 || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    // \\server\share\f becomes \\?\UNC\server\share\f.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
