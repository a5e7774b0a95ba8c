// Files named by UTF-8 paths on both targets (on Windows through the
// wide-character API, so that any name and long paths work), and what
// gammahost needs to know about the files behind its names and streams.
// Every host file opens files through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// "-" names standard input or output wherever a file is named.
bool IsStandardStream(const std::string& path);

// fopen by UTF-8 path; null with errno set when it fails.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Reads until the buffer is full or the stream ends or fails, in bounded
// pieces (under Wine one read call for a whole large frame from a pipe is
// many times slower); returns the bytes read.
std::size_t ReadUpTo(std::FILE* stream, void* buffer, std::size_t size);

// A file's size and a seek in it, past 4 GiB on both targets. False with
// errno set when they fail.
bool StreamSize(std::FILE* stream, std::uint64_t* size);
bool SeekStream(std::FILE* stream, std::uint64_t offset);

// Reads the whole file ("-": standard input) into bytes. On failure
// returns false with the reason ("No such file or directory", "it is a
// directory", ...) in why.
bool LoadFileBytes(const std::string& path, std::string* bytes, std::string* why);

// The same, or HostError(kExitData) naming the file and the reason.
std::vector<unsigned char> ReadFileBytes(const std::string& path);

// The path made absolute against the current directory.
std::string AbsolutePath(const std::string& path);

// Renames over an existing file, replacing it in one step. Returns false
// with errno set when it fails.
bool RenameOver(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// A file that did not exist, opened for writing in binary, with the
// permissions of the file at permissionsOf where there is one. Null with
// errno set (EEXIST when the name is taken).
// On Windows it is deleted when it is closed, or the process ends, unless
// KeepFile was called first.
std::FILE* CreateNewFile(const std::string& path, const std::string& permissionsOf);
bool KeepFile(std::FILE* stream);

// A new file for writing beside another: stem + ".gammahost-PID" (then
// "-1", "-2", ... while the name is taken) + suffix, created as CreateNewFile
// does. Sets *path to the name; null with errno set when none can be made.
std::FILE* CreateFileBeside(const std::string& stem, const std::string& suffix,
                            const std::string& permissionsOf, std::string* path);

// Flushes the stream and its file's data to the disk.
bool SyncFile(std::FILE* stream);

// The file a name leads to: symbolic links followed, so that a file
// replaced through a link stays where the link points.
std::string LinkTarget(const std::string& path);

// A name for a device or a pipe, written in place.
bool IsDevicePath(const std::string& path);

// What is behind a name or a stream: two names of one regular file have
// the same device (volume serial number) and index (inode, file index).
// Under Wine the volume of a standard handle cannot be asked; then the size
// and the time of the last write stand in for it.
struct FileIdentity {
    enum Kind { kMissing, kRegular, kDirectory, kOther } kind = kMissing;
    std::uint64_t device = 0, index = 0, indexHigh = 0;
    bool deviceKnown = true;
    std::uint64_t size = 0, writeTime = 0;
};
FileIdentity IdentifyPath(const std::string& path);
FileIdentity IdentifyStream(std::FILE* stream);
// Only regular files count: two streams on one device (a terminal,
// /dev/null) are not one file.
bool SameRegularFile(const FileIdentity& a, const FileIdentity& b);

// A terminal or a console. Under Wine _isatty is also true for /dev/null,
// so Windows asks the console.
bool IsTerminal(std::FILE* stream);

// The reason for an errno, in the words a user needs.
std::string ErrorText(int error);

// The same for a failed write, the moment it failed: on Windows the
// system's reason tells a closed pipe apart.
std::string WriteErrorText(int error);

// Binary standard streams; a closed output pipe or a file size limit
// becomes a write error with a message instead of a silent death by signal.
void PrepareStandardStreams();

// A line on standard error, shown right in a console too.
void PrintError(const std::string& line);

#if defined(_WIN32)
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// The full path, with the \\?\ prefix that lifts the length limit when it
// is long.
std::wstring FullWidePath(const std::string& path);
#endif
