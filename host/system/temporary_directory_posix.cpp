#include "host/system/temporary_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/system/host_error.h"

const char kTemporaryDirectoryVariable[] = "TMPDIR";

std::filesystem::path ShortPathForm(const std::filesystem::path& path) { return path; }

std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base) {
    // mkdtemp makes it for this user alone.
    std::string name = (base / "gf-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        throw HostError(
            kExitData, "cannot make a directory in " + base.string() + ": " + std::strerror(errno));
    return name;
}
