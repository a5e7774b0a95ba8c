/*
 * Answers the questions about names and streams on Windows, in two ways. FormOf and
 * ClassifyWindowsPath judge a name by its text, and IdentifyHandle asks the system about an open
 * handle. IdentifyPath needs both: the form first, and only a name with the form of a file or
 * stream is opened and passed on. The other name functions go by the form alone and open nothing.
 */
#include "host/system/file_identity.h"

#include <cstring>
#include <cwchar>

#include "host/system/windows_api.h"

namespace {

FileIdentity IdentifyHandle(HANDLE h) {
    FileIdentity id;
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return id;
    // Stays kOther unless a query below succeeds for a disk file.
    id.kind = FileIdentity::kOther;
    switch (GetFileType(h)) {
        case FILE_TYPE_DISK:
            break;
        // Any pipe counts as a FIFO, an anonymous one between two processes too.
        case FILE_TYPE_PIPE:
            id.stream = FileIdentity::kFifo;
            return id;
        case FILE_TYPE_CHAR:
            id.stream = FileIdentity::kDevice;
            return id;
        default:
            return id;
    }
    // The file ID holds the index on every file system, also for handles
    // that GetFileInformationByHandle refuses (Wine's standard handles).
    FILE_ID_INFO fileId;
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    BY_HANDLE_FILE_INFORMATION info;
    // Asked even when the queries below succeed, since its serial number fills in for a zero one.
    const bool byHandle = GetFileInformationByHandle(h, &info) != 0;
    if (GetFileInformationByHandleEx(h, FileIdInfo, &fileId, sizeof fileId) &&
        GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
        GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        // The 16-byte file ID is split into two halves; SameRegularFile compares both.
        std::memcpy(&id.index, fileId.FileId.Identifier, 8);
        std::memcpy(&id.indexHigh, fileId.FileId.Identifier + 8, 8);
        // Cut to 32 bits, the width of dwVolumeSerialNumber, so that identities from either query
        // can be compared.
        id.device = static_cast<std::uint32_t>(fileId.VolumeSerialNumber);
        if (id.device == 0 && byHandle) id.device = info.dwVolumeSerialNumber;
        // Zero stands for unknown and makes SameRegularFile fall back on size and write time.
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
    // High part 1 and low part 2 give 0x100000002. indexHigh stays 0 on this route.
    id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    id.writeTime = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                   info.ftLastWriteTime.dwLowDateTime;
    return id;
}

WindowsPathForm FormOf(const std::string& path) {
    return ClassifyWindowsPath(Narrow(FullWidePath(path)));
}

bool IsFileForm(WindowsPathForm::Kind kind) {
    return kind == WindowsPathForm::kFile || kind == WindowsPathForm::kStream;
}

}  // namespace

FileIdentity IdentifyPath(const std::string& path) {
    FileIdentity id;
    const std::wstring w = FullWidePath(path);
    // Devices and pipes are never opened just to look at them.
    if (const WindowsPathForm form = ClassifyWindowsPath(Narrow(w)); !IsFileForm(form.kind)) {
        id.kind = FileIdentity::kOther;
        id.stream =
            form.kind == WindowsPathForm::kPipe ? FileIdentity::kFifo : FileIdentity::kDevice;
        return id;
    }
    // No access rights are requested, so only metadata can be read, and full sharing keeps other
    // users of the file undisturbed. Without FILE_FLAG_BACKUP_SEMANTICS a directory could not be
    // opened.
    const HANDLE h =
        CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // Only these two errors mean a missing file. After any other, such as denied access,
        // something may be there, so it is kOther.
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) id.kind = FileIdentity::kOther;
        return id;
    }
    id = IdentifyHandle(h);
    CloseHandle(h);
    return id;
}

// The handle still belongs to the stream and is not closed here.
FileIdentity IdentifyStream(std::FILE* stream) { return IdentifyHandle(StreamHandle(stream)); }

std::string LinkTarget(const std::string& path) { return path; }

// Volumes and unknown system names count as devices here too.
bool IsDevicePath(const std::string& path) { return !IsFileForm(FormOf(path).kind); }

std::string UnwritableName(const std::string& path) {
    switch (FormOf(path).kind) {
        case WindowsPathForm::kVolume:
            return "it is a volume or disk, not a file";
        case WindowsPathForm::kStream:
            return "it names a stream of a file, which cannot be written apart from the file";
        case WindowsPathForm::kUnknown:
            return "it is a system name that does not say which file it is";
        // Pipes and devices land here as well as plain files: they can be written.
        default:
            return "";
    }
}

std::string FileKey(const std::string& path) {
    const WindowsPathForm form = FormOf(path);
    // A stream gives the key of the file it belongs to.
    return IsFileForm(form.kind) ? form.key : "";
}
