// What gammahost needs to know about the files behind its names and
// streams: whether two of them are one file, and which are devices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// What is behind a name or a stream: two names of one regular file have
// the same device (volume serial number) and index (inode, file index).
// Under Wine the volume of a standard handle cannot be asked; then the size
// and the time of the last write stand in for it.
struct FileIdentity {
    enum Kind { kMissing, kRegular, kDirectory, kOther } kind = kMissing;
    // What makes a name one that is read as it comes, once, and not a file
    // to read again from the start: a FIFO, a device, a socket, or a name
    // for a descriptor of whoever opens it (/dev/stdin, /dev/fd/N), which
    // another process opens as its own, whatever it is in ours.
    enum Stream { kNoStream, kFifo, kDevice, kSocket, kDescriptor } stream = kNoStream;
    std::uint64_t device = 0, index = 0, indexHigh = 0;
    bool deviceKnown = true;
    std::uint64_t size = 0, writeTime = 0;
};
FileIdentity IdentifyPath(const std::string& path);
FileIdentity IdentifyStream(std::FILE* stream);
// Only regular files count: two streams on one device (a terminal,
// /dev/null) are not one file.
bool SameRegularFile(const FileIdentity& a, const FileIdentity& b);

// The file a name leads to: symbolic links followed, so that a file
// replaced through a link stays where the link points; a dangling link too,
// to the file it names.
std::string LinkTarget(const std::string& path);

// A name that is a device by its form alone (Windows' \\.\NUL, \\.\COM1,
// \\.\pipe\x, a reserved name in any folder): written in place without a
// look at it. \\.\C:\dir\file is a file. On POSIX systems no name is: what
// the file is decides (a regular file under /dev/shm is a file).
bool IsDevicePath(const std::string& path);

// Why a name cannot be written at all ("it is a volume, not a file"), or ""
// for one that can: on Windows a whole volume or disk, a named NTFS stream
// and a system name whose form says nothing of what it is.
std::string UnwritableName(const std::string& path);

// The file a Windows name leads to by its form alone, lower case
// ("c:\dir\clip.mp4" for \\localhost\C$\dir\clip.mp4 or clip.mp4::$DATA),
// for names whose file cannot be asked; "" on POSIX systems, where it can.
std::string FileKey(const std::string& path);

// For a name that is a stream (see FileIdentity::Stream): "in.fifo is a
// FIFO, not a file"; "" for any other, a missing one too.
std::string NotAFile(const std::string& path);

// What a full Windows path names, by its form alone: the rules that decide
// which names may be opened to look at them. Pure text, so that they hold
// on every build and are tested where no Windows resolves the names.
struct WindowsPathForm {
    enum Kind {
        kFile,     // a file or directory on a volume or a share
        kStream,   // a named NTFS stream of a file (file:name, file::$DATA)
        kVolume,   // a volume or disk as a whole (\\.\C:, \\.\PhysicalDrive0)
        kPipe,     // \\.\pipe\...
        kDevice,   // any other device: NUL, COM1, CON, \\.\GLOBALROOT\Device\Null
        kUnknown,  // a name in the system's namespace that is none of these by its form
    } kind = kFile;
    // For kFile and kStream: the file as "c:\dir\name" (or "\\server\share\..."),
    // lower case, the loopback share of a drive as the drive itself; two names
    // with one key are one file.
    std::string key;
};

// path: UTF-8, as GetFullPathNameW gives it (or any full path).
WindowsPathForm ClassifyWindowsPath(const std::string& path);
