// A whole file's bytes, for the readers that take text in memory.
#pragma once

#include <string>

// Reads the file named by path into bytes. On failure returns false with
// the reason ("no such file", "it is a directory", ...) in why.
bool LoadFileBytes(const std::string& path, std::string* bytes, std::string* why);
