// Files named by UTF-8 paths on both targets (on Windows through the
// wide-character API, so that any name and long paths work), and the
// words for why a read or a write failed. Every host file opens files
// through here.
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

// Reads the whole file ("-": standard input) into bytes, refusing one of
// more than limit bytes as the read passes it (so that a pipe works, and
// /dev/zero ends). On failure returns false with the reason ("No such file
// or directory", "it is a directory", "it is larger than 1 MiB", ...) in why.
bool LoadFileBytes(const std::string& path, std::size_t limit, std::string* bytes,
                   std::string* why);

// The same, or HostError(kExitData) naming the file and the reason.
std::vector<unsigned char> ReadFileBytes(const std::string& path, std::size_t limit);

// "1 MiB", "64 KiB", "300 bytes".
std::string ByteCount(std::size_t bytes);

// Renames over an existing file, replacing it in one step. Returns false
// with errno set when it fails.
bool RenameOver(const std::string& from, const std::string& to);
// The same where nothing stands under the name to: in one step, so that a
// file that appears there meanwhile is never replaced (errno EEXIST then).
bool RenameNoReplace(const std::string& from, const std::string& to);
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

// An existing file that is marked read-only (no write permission for
// anyone, or none for this user; on Windows the read-only attribute): a
// file the user has protected, which is not to be replaced.
bool IsReadOnly(const std::string& path);

// The longest name of one entry in a folder, in bytes of UTF-8 (255 on the
// file systems gammahost meets; on Windows 255 UTF-16 units, which no
// fewer bytes of UTF-8 can exceed).
constexpr std::size_t kMaxFileNameBytes = 255;

// The reason for an errno, in the words a user needs.
std::string ErrorText(int error);

// The same for a failed write, the moment it failed: on Windows the
// system's reason tells a closed pipe apart.
std::string WriteErrorText(int error);

// This process's id, which names the files it makes beside others.
int ProcessId();

// Folders named by UTF-8 paths on both targets: what is in one, and making
// the folders a path needs.
struct FolderEntry {
    std::string name;  // UTF-8, without the folder
    bool folder = false;
    bool file = false;  // a regular file, or a link to one
};

// The entries of a folder (links followed to see what they are), sorted
// by the bytes of their names. False with the reason in why when it cannot
// be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* why);

// The folder and those above it that are missing. False with the reason in
// why when one cannot be made.
bool MakeFolders(const std::string& path, std::string* why);
