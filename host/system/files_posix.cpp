/*
 * Carries out the file operations of files.h with POSIX and Linux calls, passing the path bytes on
 * unchanged. Failed system calls leave the reason in errno for ErrorText. RenameNoReplace is the
 * involved one: it steps down through three ways of moving a file until the file system supports
 * one.
 */
#include "host/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool StreamSize(std::FILE* stream, std::uint64_t* size) {
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || st.st_size < 0) return false;
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only errors that mean the flag is not supported go on; EEXIST and the rest are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // A file system without the flag: a new link fails as well where the
    // name is taken.
    if (link(from.c_str(), to.c_str()) == 0) {
        // Both names lead to the same file until the old one is removed, so the data stays
        // reachable throughout.
        unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    // Nor links (FAT): the look before the rename is all that can be had.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

std::FILE* CreateNewFile(const std::string& path, const std::string& permissionsOf) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    // fchmod is not narrowed by the umask, so mode 0640 is copied as exactly 0640.
    if (!permissionsOf.empty() && stat(permissionsOf.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) close(fd);
    return f;
}

// Nothing to keep: only Windows deletes a new file when it is closed.
bool KeepFile(std::FILE*) { return true; }

bool SyncFile(std::FILE* stream) {
    if (std::fflush(stream) != 0) return false;
    // Files that cannot be synced, such as pipes, give EINVAL, which counts as success.
    return fsync(fileno(stream)) == 0 || errno == EINVAL || errno == EROFS;
}

bool IsReadOnly(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    // The mode bits are tested apart because access lets root write to a file of mode 0444.
    return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

std::string WriteErrorText(int error) { return ErrorText(error); }

int ProcessId() { return static_cast<int>(getpid()); }
