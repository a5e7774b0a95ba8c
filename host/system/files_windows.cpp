/*
 * Carries out the file operations of files.h through the wide-character API, with paths passed
 * through FullWidePath. Where a Windows call does not set errno, its error code is translated,
 * since callers read errno. New files start marked for deletion, so KeepFile has to be called on
 * the open stream before a finished file is closed.
 */
#include "host/system/files.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <cerrno>

#include "host/system/windows_api.h"

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(FullWidePath(path).c_str(), Widen(mode).c_str());
}

bool StreamSize(std::FILE* stream, std::uint64_t* size) {
    const __int64 n = _filelengthi64(_fileno(stream));
    if (n < 0) return false;
    *size = static_cast<std::uint64_t>(n);
    return true;
}

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
    return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
    // No MOVEFILE_COPY_ALLOWED is given, so a move to another volume fails instead of becoming a
    // copy.
    if (MoveFileExW(FullWidePath(from).c_str(), FullWidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION
                ? EACCES
                : EIO;
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    // Without the replace flag the system itself refuses a taken name, so no separate look is
    // needed beforehand.
    if (MoveFileExW(FullWidePath(from).c_str(), FullWidePath(to).c_str(), 0)) return true;
    const DWORD e = GetLastError();
    errno = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS        ? EEXIST
            : e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION ? EACCES
                                                                       : EIO;
    return false;
}

bool RemoveFile(const std::string& path) { return _wremove(FullWidePath(path).c_str()) == 0; }

std::FILE* CreateNewFile(const std::string& path, const std::string&) {
    // DELETE access is needed to set and clear the disposition, and a share mode of zero keeps
    // others from opening the file while it is written.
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
    // On success the descriptor owns the handle, so _close or fclose closes both; CloseHandle is
    // used only when no descriptor was made.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) _close(fd);
    return f;
}

bool KeepFile(std::FILE* stream) {
    FILE_DISPOSITION_INFO disposition{FALSE};
    if (SetFileInformationByHandle(StreamHandle(stream), FileDispositionInfo, &disposition,
                                   sizeof disposition))
        return true;
    errno = EIO;
    return false;
}

bool SyncFile(std::FILE* stream) {
    // Hands the buffered bytes to the system, without which FlushFileBuffers would miss them.
    if (std::fflush(stream) != 0) return false;
    // Nothing to sync on a console or a pipe.
    const HANDLE h = StreamHandle(stream);
    return GetFileType(h) != FILE_TYPE_DISK || FlushFileBuffers(h) != 0;
}

bool IsReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(FullWidePath(path).c_str());
    // A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit set and would otherwise
    // look read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Has to run straight after the failed write, before another system call replaces the thread's
// last error.
std::string WriteErrorText(int error) {
    // The runtime reports a closed pipe as an invalid argument.
    const DWORD last = GetLastError();
    if (last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE || last == ERROR_PIPE_NOT_CONNECTED)
        return ErrorText(EPIPE);
    return ErrorText(error);
}

int ProcessId() { return _getpid(); }
