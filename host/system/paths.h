// Paths as UTF-8 text on both targets.
#pragma once

#include <string>

// '\\' on Windows, '/' elsewhere.
extern const char kDirectorySeparator;

// The path made absolute against the current directory.
std::string AbsolutePath(const std::string& path);
