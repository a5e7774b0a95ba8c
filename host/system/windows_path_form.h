// What a full Windows path names, by its form alone: the rules that decide
// which names may be opened to look at them. Pure text, so that they hold
// on every build and are tested where no Windows resolves the names.
#pragma once

#include <string>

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
