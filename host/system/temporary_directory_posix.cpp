/*
 * Finds the temporary directory from the environment and makes a uniquely named directory in it
 * with mkdtemp. Paths have no second, shorter form here, so a base that is too long or not ASCII
 * stays so.
 */
#include "host/system/temporary_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/system/host_error.h"

const char kTemporaryDirectoryVariable[] = "TMPDIR";

std::filesystem::path SystemTemporaryDirectory(std::error_code& ec) {
    const char* set = std::getenv(kTemporaryDirectoryVariable);
    const std::filesystem::path dir = set != nullptr && *set != '\0' ? set : "/tmp";
    // A regular file gives false with no error, so ec is set by hand.
    if (!std::filesystem::is_directory(dir, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    return dir;
}

std::filesystem::path ShortPathForm(const std::filesystem::path& path) { return path; }

std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base) {
    // mkdtemp makes it for this user alone.
    std::string name = (base / "gf-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so name must be a writable buffer.
    if (mkdtemp(name.data()) == nullptr)
        throw HostError(
            kExitData, "cannot make a directory in " + base.string() + ": " + std::strerror(errno));
    return name;
}
