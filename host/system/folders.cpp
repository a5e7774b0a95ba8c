/*
 * Lists and creates folders through std::filesystem, taking and giving names as UTF-8 and
 * reporting file system errors as text in why.
 */
#include "host/system/folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// UTF-8 to the system's own form and back: the char8_t forms, since a
// plain std::string is the ANSI code page on Windows.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* why) {
    std::error_code ec;
    fs::directory_iterator it(PathOf(path), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A code of its own, so that an entry whose status cannot be read, such as a dangling
        // link, is listed as neither folder nor file and does not end the loop.
        std::error_code kind;
        const fs::file_status status = it->status(kind);
        entries->push_back(
            {Utf8Of(it->path().filename()), fs::is_directory(status), fs::is_regular_file(status)});
    }
    if (ec) {
        *why = ec.message();
        // Entries read before the failure stay in the list, unsorted.
        return false;
    }
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool MakeFolders(const std::string& path, std::string* why) {
    std::error_code ec;
    fs::create_directories(PathOf(path), ec);
    // The return value would not do: it is false for a folder that already exists.
    if (ec) *why = ec.message();
    return !ec;
}
