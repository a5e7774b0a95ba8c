/*
 * Reads a file through C stdio in 64 KiB pieces and reports a failure as a short reason.
 */
#include "host/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

bool LoadFileBytes(const std::string& path, std::string* bytes, std::string* why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *why = "it is a directory";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *why = std::strerror(errno);
        return false;
    }
    bytes->clear();
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    // fread gives 0 at the end and on an error alike; ferror tells them apart. After an error
    // bytes keeps the part already read.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) *why = "a read failed";
    return !failed;
}
