// The current directory's name, and what a module that asks for it in
// 8-bit characters (the ANSI code page on Windows) gets.
#pragma once

#include <cstddef>
#include <string>

struct DirectoryName {
    bool known = true;  // false: there is no current directory
    std::string path;   // UTF-8
    // The name survives the 8-bit form; its length there, in bytes.
    bool narrowExact = true;
    std::size_t narrowLength = 0;
};

DirectoryName CurrentDirectoryName();
