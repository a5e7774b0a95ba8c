// Paths as UTF-8 text on both targets.
#pragma once

#include <string>

// '\\' on Windows, '/' elsewhere.
extern const char kDirectorySeparator;

// name in folder, with one separator between.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
    const char last = folder.empty() ? '/' : folder.back();
    return folder + (last == '/' || last == '\\' ? "" : std::string(1, kDirectorySeparator)) + name;
}

// The path made absolute against the current directory.
std::string AbsolutePath(const std::string& path);

// The folder of the running program, from the system's own record of it
// (/proc/self/exe, GetModuleFileNameW), never from the current directory
// or argv[0]; "" when the system does not say.
std::string ProgramFolder();
