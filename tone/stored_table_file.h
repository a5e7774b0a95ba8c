// The stored table's file, as the module reads it and as gammahost writes
// and explains it: its name in the current directory, its section, and the
// path buffer the loader builds the name in.
#pragma once

#include <cstddef>

constexpr char kStoredTableFile[] = "gamma.ini";
constexpr char kStoredTableSection[] = "Gamma";
// The loader's path buffer, in characters with the terminator (MAX_PATH).
constexpr std::size_t kStoredTablePathChars = 260;
// The longest current directory the loader reaches: the directory, a
// separator, the file name and the terminator fill the buffer.
constexpr std::size_t kStoredTableMaxDirectory =
    kStoredTablePathChars - 1 - (sizeof kStoredTableFile - 1) - 1;
static_assert(kStoredTableMaxDirectory == 249);
