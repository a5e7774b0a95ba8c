// UTF-8 inside, UTF-16 at the Windows API: the conversions and the full
// path every *_windows.cpp file hands to the system. Windows only.
#pragma once

#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// The full path, with the \\?\ prefix that lifts the length limit when it
// is long.
std::wstring FullWidePath(const std::string& path);
