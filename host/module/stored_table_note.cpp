#include "host/module/stored_table_note.h"

#include "host/system/environment.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "platform/profile.h"
#include "tone/stored_table_file.h"

namespace {

constexpr std::size_t kMaxDirectory = kStoredTableMaxDirectory;
constexpr char kIdentity[] = "; the table maps every value to itself";
// A gamma.ini of 256 keys and comments is a few KiB.
constexpr std::size_t kMaxCheckedBytes = std::size_t{16} << 20;

struct Directory {
    std::string path;  // UTF-8
    std::string why;   // empty when the loader can reach it
};

std::string TooLong(std::size_t length) {
    return "the directory is " + std::to_string(length) + " characters long; the plug-in reaches " +
           std::to_string(kMaxDirectory) + " at most";
}

// The current directory, and why the loader cannot reach it there.
Directory LoaderDirectory() {
    const DirectoryName name = CurrentDirectoryName();
    Directory d{name.path, ""};
    if (!name.known)
        d.why = "there is no current directory";
    else if (!name.narrowExact)
        d.why =
            "the directory's name lies outside the ANSI code page, which the plug-in reads it in";
    else if (name.narrowLength > kMaxDirectory)
        d.why = TooLong(name.narrowLength);
    return d;
}

// Why the file cannot give all 256 entries, or "".
std::string FileProblem(const std::string& path) {
    const FileIdentity id = IdentifyPath(path);
    if (id.kind == FileIdentity::kMissing) return std::string("there is no such file") + kIdentity;
    if (id.kind == FileIdentity::kDirectory) return std::string("it is a directory") + kIdentity;
    // The plug-in reads only a regular file, and any size of one; a larger
    // one than a host would write is left to it unchecked.
    if (id.kind != FileIdentity::kRegular || id.size > kMaxCheckedBytes) return "";
    std::vector<unsigned char> bytes;
    try {
        bytes = ReadFileBytes(path, kMaxCheckedBytes);
    } catch (const HostError& e) {
        return e.what() + std::string(kIdentity);
    }
    const unsigned char* data = bytes.data();
    if (!ForEachProfileKey(
            data, bytes.size(), kStoredTableSection, [](void*, const char*) {}, nullptr))
        return std::string("it has no [") + kStoredTableSection + "] section" + kIdentity;
    int found = 0;
    for (int i = 0; i < 256; ++i) {
        char value[32];
        found += LookupProfileValue(data, bytes.size(), kStoredTableSection,
                                    std::to_string(i).c_str(), value, sizeof value);
    }
    if (found < 256)
        return std::string("its [") + kStoredTableSection + "] section gives " +
               std::to_string(found) + " of the 256 keys 0 to 255; the others map to themselves";
    return "";
}

std::string FileIn(const Directory& d) { return d.path + kDirectorySeparator + kStoredTableFile; }

}  // namespace

std::string StoredTablePath() { return FileIn(LoaderDirectory()); }

StoredTableSource ExplainStoredTable() {
    const Directory d = LoaderDirectory();
    StoredTableSource source;
    source.file = FileIn(d);
    source.problem = d.why.empty() ? FileProblem(source.file) : d.why + kIdentity;
    return source;
}
