#include "host/module/stored_table_note.h"

#include <filesystem>
#include <system_error>

#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "platform/profile.h"
#include "tone/stored_table_file.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

constexpr std::size_t kMaxDirectory = kStoredTableMaxDirectory;
constexpr char kIdentity[] = "; the table maps every value to itself";

struct Directory {
    std::string path;  // UTF-8
    std::string why;   // empty when the loader can reach it
};

std::string TooLong(std::size_t length) {
    return "the directory is " + std::to_string(length) + " characters long; the plug-in reaches " +
           std::to_string(kMaxDirectory) + " at most";
}

Directory CurrentDirectory() {
    Directory d;
#if defined(_WIN32)
    // The loader asks for the directory in the ANSI code page; a name
    // outside it comes back with "?" and names no directory.
    std::wstring wide(32768, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    wide.resize(n < wide.size() ? n : 0);
    auto convert = [&](UINT page, BOOL* lost) {
        const int size = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, lost);
        std::string out(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                            nullptr, lost);
        return out;
    };
    d.path = convert(CP_UTF8, nullptr);
    BOOL lost = FALSE;
    const std::string ansi = convert(CP_ACP, &lost);
    if (lost)
        d.why =
            "the directory's name lies outside the ANSI code page, which the plug-in reads it in";
    else if (ansi.size() > kMaxDirectory)
        d.why = TooLong(ansi.size());
#else
    std::error_code ec;
    d.path = std::filesystem::current_path(ec).string();
    if (ec)
        d.why = "there is no current directory";
    else if (d.path.size() > kMaxDirectory)
        d.why = TooLong(d.path.size());
#endif
    return d;
}

// Why the file cannot give all 256 entries, or "".
std::string FileProblem(const std::string& path) {
    const FileIdentity id = IdentifyPath(path);
    if (id.kind == FileIdentity::kMissing) return std::string("there is no such file") + kIdentity;
    if (id.kind == FileIdentity::kDirectory) return std::string("it is a directory") + kIdentity;
    std::vector<unsigned char> bytes;
    try {
        bytes = ReadFileBytes(path);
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

}  // namespace

StoredTableSource ExplainStoredTable() {
    const Directory d = CurrentDirectory();
    StoredTableSource source;
#if defined(_WIN32)
    source.file = d.path + "\\" + kStoredTableFile;
#else
    source.file = d.path + "/" + kStoredTableFile;
#endif
    source.problem = d.why.empty() ? FileProblem(source.file) : d.why + kIdentity;
    return source;
}
