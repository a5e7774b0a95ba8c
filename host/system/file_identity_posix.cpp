#include "host/system/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "host/system/paths.h"

namespace {

FileIdentity FromStat(const struct stat& st) {
    FileIdentity id;
    id.kind = S_ISREG(st.st_mode)   ? FileIdentity::kRegular
              : S_ISDIR(st.st_mode) ? FileIdentity::kDirectory
                                    : FileIdentity::kOther;
    id.device = st.st_dev;
    id.index = st.st_ino;
    return id;
}

}  // namespace

FileIdentity IdentifyPath(const std::string& path) {
    FileIdentity id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        id = FromStat(st);
    else if (errno != ENOENT && errno != ENOTDIR)
        id.kind = FileIdentity::kOther;
    return id;
}

FileIdentity IdentifyStream(std::FILE* stream) {
    struct stat st;
    if (fstat(fileno(stream), &st) != 0) return {};
    return FromStat(st);
}

std::string LinkTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    const std::string out = real;
    std::free(real);
    return out;
}

bool IsDevicePath(const std::string& path) {
    const std::string full = AbsolutePath(path);
    return full.rfind("/dev/", 0) == 0 || full.rfind("/proc/", 0) == 0;
}
