#include "host/system/current_directory.h"

#include <filesystem>
#include <system_error>

// The bytes of the name are its 8-bit form.
DirectoryName CurrentDirectoryName() {
    DirectoryName d;
    std::error_code ec;
    d.path = std::filesystem::current_path(ec).string();
    d.known = !ec;
    d.narrowLength = d.path.size();
    return d;
}
