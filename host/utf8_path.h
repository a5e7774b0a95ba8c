// gammahost keeps text in UTF-8; a path made from it names the same file on
// Windows, whose file API takes UTF-16.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}
