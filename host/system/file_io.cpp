/*
 * Opens, reads, creates, renames, syncs and identifies files named by UTF-8 paths, with Windows
 * and POSIX branches behind the same functions. On Windows the path goes through FullWidePath
 * first, so that long names reach the file. A new file comes from CreateNewFile, directly or
 * through CreateFileBeside, and on Windows KeepFile has to run before the stream is closed or the
 * file is gone. Most failures come back as false or null with the reason in errno, which ErrorText
 * has to be given before another call changes it.
 */
#include "host/system/file_io.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/system/host_error.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Bounded reads: under Wine one read call for a whole large frame from a
// pipe is many times slower than the same bytes in pieces.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

#if defined(_WIN32)
// Two sources are tried, the file ID queries first and GetFileInformationByHandle second. A
// missing handle returns the default identity, while a console, a pipe or a disk file that neither
// source can describe comes back as kOther.
FileIdentity IdentifyHandle(HANDLE h) {
    FileIdentity id;
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return id;
    id.kind = FileIdentity::kOther;
    if (GetFileType(h) != FILE_TYPE_DISK) return id;
    // The file ID holds the index on every file system, also for handles
    // that GetFileInformationByHandle refuses (Wine's standard handles).
    FILE_ID_INFO fileId;
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    BY_HANDLE_FILE_INFORMATION info;
    const bool byHandle = GetFileInformationByHandle(h, &info) != 0;
    if (GetFileInformationByHandleEx(h, FileIdInfo, &fileId, sizeof fileId) &&
        GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
        GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        std::memcpy(&id.index, fileId.FileId.Identifier, 8);
        std::memcpy(&id.indexHigh, fileId.FileId.Identifier + 8, 8);
        id.device = static_cast<std::uint32_t>(fileId.VolumeSerialNumber);
        if (id.device == 0 && byHandle) id.device = info.dwVolumeSerialNumber;
        // Without a serial number SameRegularFile falls back to size and write time.
        id.deviceKnown = id.device != 0;
        id.kind = standard.Directory ? FileIdentity::kDirectory : FileIdentity::kRegular;
        id.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
        id.writeTime = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
        return id;
    }
    if (!byHandle) return id;
    id.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileIdentity::kDirectory
                                                                 : FileIdentity::kRegular;
    id.device = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // high 1 and low 2 give 0x100000002.
    id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    id.writeTime = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                   info.ftLastWriteTime.dwLowDateTime;
    return id;
}

HANDLE StreamHandle(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}
#else
FileIdentity FromStat(const struct stat& st) {
    FileIdentity id;
    id.kind = S_ISREG(st.st_mode)   ? FileIdentity::kRegular
              : S_ISDIR(st.st_mode) ? FileIdentity::kDirectory
                                    : FileIdentity::kOther;
    id.device = st.st_dev;
    id.index = st.st_ino;
    return id;
}
#endif

}  // namespace

bool IsStandardStream(const std::string& path) { return path == "-"; }

#if defined(_WIN32)
// The first conversion call only measures and the second fills the string. Empty input returns
// early because the system call rejects a length of zero.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Resolves the path first and adds the prefix last, because Windows no longer resolves ".." or
// forward slashes in a name that starts with \\?\. If resolving fails, the plain widened path is
// returned and the later system call reports the error.
std::wstring FullWidePath(const std::string& path) {
    const std::wstring w = Widen(path);
    // With no buffer the result counts the terminating null, but on success the second call does
    // not: C:\a.txt gives need 9 and got 8.
    const DWORD need = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (need == 0) return w;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return w;
    full.resize(got);
    // Past MAX_PATH only the \\?\ form reaches a file; device and already
    // extended names are left as they are.
    if (full.size() < 248 || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
#endif

std::FILE* OpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
    return _wfopen(FullWidePath(path).c_str(), Widen(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// A count below size means the stream ended or failed, and ferror tells which. For 2.5 MiB the
// requests are 1 MiB, 1 MiB and 0.5 MiB.
std::size_t ReadUpTo(std::FILE* stream, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t want = size - got < kReadChunk ? size - got : kReadChunk;
        const std::size_t n = std::fread(bytes + got, 1, want, stream);
        got += n;
        if (n < want) break;
    }
    return got;
}

bool StreamSize(std::FILE* stream, std::uint64_t* size) {
#if defined(_WIN32)
    const __int64 n = _filelengthi64(_fileno(stream));
#else
    struct stat st;
    const long long n = fstat(fileno(stream), &st) == 0 ? st.st_size : -1;
#endif
    if (n < 0) return false;
    *size = static_cast<std::uint64_t>(n);
    return true;
}

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

bool LoadFileBytes(const std::string& path, std::string* bytes, std::string* why) {
    const bool standard = IsStandardStream(path);
    // Checked before opening because on Linux fopen in read mode accepts a directory and only the
    // read fails.
    if ((standard ? IdentifyStream(stdin) : IdentifyPath(path)).kind == FileIdentity::kDirectory) {
        *why = "it is a directory";
        return false;
    }
    std::FILE* f = standard ? stdin : OpenFile(path, "rb");
    if (f == nullptr) {
        *why = ErrorText(errno);
        return false;
    }
    bytes->clear();
    std::size_t got = 0;
    for (;;) {
        // The size is not asked for up front, so pipes work too. A file of 2.5 MiB grows bytes to
        // 1, 2 and 3 MiB, then the resize after the loop cuts it to 2.5.
        bytes->resize(got + kReadChunk);
        const std::size_t n = ReadUpTo(f, bytes->data() + got, kReadChunk);
        got += n;
        if (n < kReadChunk) break;
    }
    bytes->resize(got);
    // The error state and errno are read before fclose, which ends the stream and may change
    // errno.
    const bool failed = std::ferror(f) != 0;
    if (failed) *why = ErrorText(errno);
    if (!standard) std::fclose(f);
    return !failed;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::string bytes, why;
    if (!LoadFileBytes(path, &bytes, &why))
        throw HostError(
            kExitData,
            "cannot read " + (IsStandardStream(path) ? "standard input" : path) + ": " + why);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::string AbsolutePath(const std::string& path) {
#if defined(_WIN32)
    std::wstring full = FullWidePath(path);
    // Tested before the shorter prefix, which it also begins with; the 8 units removed are
    // replaced by the two backslashes of a network path.
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(full.substr(8));
    if (full.rfind(L"\\\\?\\", 0) == 0) return Narrow(full.substr(4));
    return Narrow(full);
#else
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
#endif
}

bool RenameOver(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    if (MoveFileExW(FullWidePath(from).c_str(), FullWidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION
                ? EACCES
                : EIO;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool RemoveFile(const std::string& path) {
#if defined(_WIN32)
    return _wremove(FullWidePath(path).c_str()) == 0;
#else
    return std::remove(path.c_str()) == 0;
#endif
}

std::FILE* CreateNewFile(const std::string& path, const std::string& permissionsOf) {
#if defined(_WIN32)
    (void)permissionsOf;
    // CREATE_NEW makes the test for an existing name and the creation one step. DELETE access is
    // what lets the disposition be set below, and the share mode of zero keeps others from opening
    // the file meanwhile.
    const HANDLE h = CreateFileW(FullWidePath(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        errno = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? EEXIST
                : e == ERROR_ACCESS_DENIED                          ? EACCES
                : e == ERROR_PATH_NOT_FOUND                         ? ENOENT
                                                                    : EIO;
        return nullptr;
    }
    // Deleted when its last handle closes, however the process ends, until
    // KeepFile: a run that is stopped leaves nothing behind.
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
    // On success the descriptor takes over the handle, so from here _close or fclose closes both,
    // and CloseHandle is right only when this step fails.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) _close(fd);
    return f;
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    // fchmod ignores the umask, so a model file of mode 0640 gives exactly 0640; 07777 masks off
    // the file type bits. With no such file the default mode stays.
    if (!permissionsOf.empty() && stat(permissionsOf.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) close(fd);
    return f;
#endif
}

// Has to be called while the stream is open; after a false return the file is still marked for
// deletion.
bool KeepFile(std::FILE* stream) {
#if defined(_WIN32)
    FILE_DISPOSITION_INFO disposition{FALSE};
    if (SetFileInformationByHandle(StreamHandle(stream), FileDispositionInfo, &disposition,
                                   sizeof disposition))
        return true;
    errno = EIO;
    return false;
#else
    (void)stream;
    return true;
#endif
}

bool SyncFile(std::FILE* stream) {
    if (std::fflush(stream) != 0) return false;
#if defined(_WIN32)
    // Nothing to sync on a console or a pipe.
    const HANDLE h = StreamHandle(stream);
    return GetFileType(h) != FILE_TYPE_DISK || FlushFileBuffers(h) != 0;
#else
    // EINVAL comes from pipes and other files that cannot be synced, and EROFS likewise counts as
    // nothing to do.
    return fsync(fileno(stream)) == 0 || errno == EINVAL || errno == EROFS;
#endif
}

// A rename over the returned name replaces the file a link points to and leaves the link itself
// alone. Paths that are not links, and links that cannot be resolved, come back unchanged.
std::string LinkTarget(const std::string& path) {
#if defined(_WIN32)
    return path;
#else
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    const std::string out = real;
    std::free(real);
    return out;
#endif
}

bool IsDevicePath(const std::string& path) {
#if defined(_WIN32)
    // GetFullPathNameW turns device names such as NUL into \\.\NUL, so they are caught as well.
    return FullWidePath(path).rfind(L"\\\\.\\", 0) == 0;
#else
    const std::string full = AbsolutePath(path);
    return full.rfind("/dev/", 0) == 0 || full.rfind("/proc/", 0) == 0;
#endif
}

FileIdentity IdentifyPath(const std::string& path) {
    FileIdentity id;
#if defined(_WIN32)
    const std::wstring w = FullWidePath(path);
    // Devices and pipes are never opened just to look at them.
    if (w.rfind(L"\\\\.\\", 0) == 0) {
        id.kind = FileIdentity::kOther;
        return id;
    }
    // Zero access asks for attributes only, so a file that others hold open without sharing can
    // still be examined. Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
    const HANDLE h =
        CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) id.kind = FileIdentity::kOther;
        return id;
    }
    id = IdentifyHandle(h);
    CloseHandle(h);
#else
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        id = FromStat(st);
    else if (errno != ENOENT && errno != ENOTDIR)
        id.kind = FileIdentity::kOther;
#endif
    return id;
}

FileIdentity IdentifyStream(std::FILE* stream) {
#if defined(_WIN32)
    return IdentifyHandle(StreamHandle(stream));
#else
    struct stat st;
    if (fstat(fileno(stream), &st) != 0) return {};
    return FromStat(st);
#endif
}

bool SameRegularFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.kind != FileIdentity::kRegular || b.kind != FileIdentity::kRegular) return false;
    if (a.index != b.index || a.indexHigh != b.indexHigh) return false;
    // With both volumes known the device decides alone, and size and time are not looked at.
    if (a.deviceKnown && b.deviceKnown) return a.device == b.device;
    // One index on two volumes with the same size and time of the last
    // write is not to be expected.
    return a.size == b.size && a.writeTime == b.writeTime;
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
    DWORD mode;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

std::string ErrorText(int error) {
    switch (error) {
        case EPIPE:
            return "the reading end of the pipe was closed";
        case EISDIR:
            return "it is a directory";
        default:
            return std::strerror(error);
    }
}

// Call it straight after the failed write, because GetLastError holds only the latest error of the
// thread.
std::string WriteErrorText(int error) {
#if defined(_WIN32)
    // The runtime reports a closed pipe as an invalid argument.
    const DWORD last = GetLastError();
    if (last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE || last == ERROR_PIPE_NOT_CONNECTED)
        return ErrorText(EPIPE);
#endif
    return ErrorText(error);
}

void PrepareStandardStreams() {
#if defined(_WIN32)
    // Text mode would change line ends and treat Ctrl-Z as the end of input, which ruins binary
    // data.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#else
    // With the signal ignored, writing to a closed pipe fails with EPIPE and the process lives on
    // to report it.
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit too is a failed write with a message.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void PrintError(const std::string& line) {
#if defined(_WIN32)
    const HANDLE h = StreamHandle(stderr);
    DWORD mode, written;
    // A console takes UTF-16 whatever its code page is; a file or pipe gets the UTF-8 bytes below.
    if (GetConsoleMode(h, &mode)) {
        const std::wstring w = Widen(line + "\n");
        WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
        return;
    }
#endif
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// With stem out.bin, process 42 and suffix .tmp the names tried are out.bin.gammahost-42.tmp, then
// out.bin.gammahost-42-1.tmp, up to -99.
std::FILE* CreateFileBeside(const std::string& stem, const std::string& suffix,
                            const std::string& permissionsOf, std::string* path) {
#if defined(_WIN32)
    const std::string tag = stem + ".gammahost-" + std::to_string(_getpid());
#else
    const std::string tag = stem + ".gammahost-" + std::to_string(getpid());
#endif
    for (int n = 0; n < 100; ++n) {
        *path = tag + (n ? "-" + std::to_string(n) : "") + suffix;
        std::FILE* f = CreateNewFile(*path, permissionsOf);
        // Another name helps only when this one is taken, so other errors end the search with
        // errno as CreateNewFile left it.
        if (f != nullptr || errno != EEXIST) return f;
    }
    return nullptr;
}
