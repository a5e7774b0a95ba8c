/*
 * Makes paths absolute and finds the program's folder through /proc/self/exe; a failed system call
 * yields the path as given or an empty string.
 */
#include "host/system/paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

const char kDirectorySeparator = '/';

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

std::string ProgramFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long target without an error, so a full buffer counts as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "";
    const std::string program(buffer, static_cast<std::size_t>(n));
    const auto slash = program.rfind('/');
    if (slash == std::string::npos || program[0] != '/') return "";
    return slash == 0 ? "/" : program.substr(0, slash);
}
