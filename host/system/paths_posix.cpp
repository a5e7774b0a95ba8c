#include "host/system/paths.h"

#include <filesystem>
#include <system_error>

const char kDirectorySeparator = '/';

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}
