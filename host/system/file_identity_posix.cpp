#include "host/system/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/system/environment.h"

namespace {

FileIdentity FromStat(const struct stat& st) {
    FileIdentity id;
    id.kind = S_ISREG(st.st_mode)   ? FileIdentity::kRegular
              : S_ISDIR(st.st_mode) ? FileIdentity::kDirectory
                                    : FileIdentity::kOther;
    id.stream = S_ISFIFO(st.st_mode)                         ? FileIdentity::kFifo
                : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? FileIdentity::kDevice
                : S_ISSOCK(st.st_mode)                       ? FileIdentity::kSocket
                                                             : FileIdentity::kNoStream;
    id.device = st.st_dev;
    id.index = st.st_ino;
    id.size = static_cast<std::uint64_t>(st.st_size);
    return id;
}

// The names the system gives a process's own descriptors: /dev/stdin and
// its kin, /dev/fd/N, /proc/PID/fd/N and /proc/PID/task/TID/fd/N.
bool IsDescriptorName(const std::filesystem::path& name) {
    const std::string text = name.string();
    if (text == "/dev/stdin" || text == "/dev/stdout" || text == "/dev/stderr" ||
        text.rfind("/dev/fd/", 0) == 0)
        return true;
    std::vector<std::string> parts;
    for (const auto& part : name) parts.push_back(part.string());
    const std::size_t n = parts.size();
    return n >= 5 && parts[1] == "proc" && parts[n - 2] == "fd" &&
           (n == 5 || (n == 7 && parts[3] == "task"));
}

// The name, its folder's links followed, or a name one of the links it
// leads through has: /dev/stdin leads to /proc/self/fd/0, and that to what
// standard input is, a file perhaps.
bool LeadsToDescriptor(const std::string& path) {
    std::error_code error;
    std::filesystem::path name = std::filesystem::absolute(path, error);
    for (int hop = 0; hop < 8 && !error; ++hop) {
        const auto folder = std::filesystem::weakly_canonical(name.parent_path(), error);
        if (error) return false;
        name = folder / name.filename();
        if (IsDescriptorName(name)) return true;
        const auto target = std::filesystem::read_symlink(name, error);
        name = target.is_absolute() ? target : folder / target;
    }
    return false;
}

}  // namespace

FileIdentity IdentifyPath(const std::string& path) {
    FileIdentity id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        id = FromStat(st);
    else if (errno != ENOENT && errno != ENOTDIR)
        id.kind = FileIdentity::kOther;
    if (LeadsToDescriptor(path)) id.stream = FileIdentity::kDescriptor;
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
    if (char* real = realpath(path.c_str(), nullptr)) {
        const std::string out = real;
        std::free(real);
        return out;
    }
    // A dangling link: followed by hand to the name at its end, which a
    // write creates, as writing through the link would.
    std::filesystem::path at = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) break;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) return path;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at.string();
}

bool IsDevicePath(const std::string&) { return false; }

std::string UnwritableName(const std::string&) { return ""; }

std::string FileKey(const std::string&) { return ""; }
