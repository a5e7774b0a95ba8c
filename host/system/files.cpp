/*
 * Holds the file work that is the same on both systems: bounded reading, a size-limited load,
 * making a new file beside another, and listing and making folders. Opening and creating files is
 * left to functions that have a version for each system. LoadFileBytes reports through false and
 * why, and ReadFileBytes wraps it for callers that want an exception.
 */
#include "host/system/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/system/file_identity.h"
#include "host/system/host_error.h"

namespace {

// Bounded reads: under Wine one read call for a whole large frame from a
// pipe is many times slower than the same bytes in pieces.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

}  // namespace

bool IsStandardStream(const std::string& path) { return path == "-"; }

std::size_t ReadUpTo(std::FILE* stream, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t want = size - got < kReadChunk ? size - got : kReadChunk;
        const std::size_t n = std::fread(bytes + got, 1, want, stream);
        got += n;
        // fread comes back short only at the end or on an error, so there is nothing more to ask
        // for.
        if (n < want) break;
    }
    return got;
}

std::string ByteCount(std::size_t bytes) {
    // Only exact multiples get a larger unit, so nothing is rounded: 1572864 gives 1536 KiB and
    // 1500 gives 1500 bytes.
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// limit has to be below the largest size_t, since limit + 1 is computed. With limit 10 the request
// is 11 bytes: a file of 10 comes back short and is accepted, a longer one fills the request and
// is refused.
bool LoadFileBytes(const std::string& path, std::size_t limit, std::string* bytes,
                   std::string* why) {
    const bool standard = IsStandardStream(path);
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
    bool tooLarge = false;
    for (;;) {
        // One byte past the limit tells a file of exactly limit bytes apart.
        const std::size_t want = std::min(kReadChunk, limit + 1 - got);
        bytes->resize(got + want);
        const std::size_t n = ReadUpTo(f, bytes->data() + got, want);
        got += n;
        if (got > limit) {
            tooLarge = true;
            break;
        }
        if (n < want) break;
    }
    // Cuts off the extra byte and the unused room, so bytes never holds more than limit.
    bytes->resize(std::min(got, limit));
    // ferror and errno are read before fclose, which may change errno.
    const bool failed = tooLarge || std::ferror(f) != 0;
    if (tooLarge)
        *why = "it is larger than " + ByteCount(limit);
    else if (failed)
        *why = ErrorText(errno);
    if (!standard) std::fclose(f);
    return !failed;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path, std::size_t limit) {
    std::string bytes, why;
    if (!LoadFileBytes(path, limit, &bytes, &why))
        throw HostError(
            kExitData,
            "cannot read " + (IsStandardStream(path) ? "standard input" : path) + ": " + why);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::FILE* CreateFileBeside(const std::string& stem, const std::string& suffix,
                            const std::string& permissionsOf, std::string* path) {
    const std::string tag = stem + ".gammahost-" + std::to_string(ProcessId());
    for (int n = 0; n < 100; ++n) {
        // Appended, not "-" + the number: GCC 12 warns falsely (-Wrestrict)
        // about the copy that prepending makes.
        *path = tag;
        if (n != 0) path->append("-").append(std::to_string(n));
        path->append(suffix);
        std::FILE* f = CreateNewFile(*path, permissionsOf);
        // Only a taken name is worth another try; after 100 taken names the result is null with
        // errno still EEXIST.
        if (f != nullptr || errno != EEXIST) return f;
    }
    return nullptr;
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

namespace fs = std::filesystem;

namespace {

// UTF-8 to the system's own form and back: the char8_t forms, since a
// plain std::string is the ANSI code page on Windows.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* why) {
    std::error_code ec;
    fs::directory_iterator it(PathOf(path), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that an entry whose kind cannot be read, such as a dangling
        // link, is listed with both flags false and does not end the loop.
        std::error_code kind;
        const fs::file_status status = it->status(kind);
        entries->push_back(
            {Utf8Of(it->path().filename()), fs::is_directory(status), fs::is_regular_file(status)});
    }
    if (ec) {
        *why = ec.message();
        return false;
    }
    // The iterator gives no particular order. Entries are appended, so whatever the vector held
    // before is sorted in as well.
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

// A folder that already exists is not an error.
bool MakeFolders(const std::string& path, std::string* why) {
    std::error_code ec;
    fs::create_directories(PathOf(path), ec);
    if (ec) *why = ec.message();
    return !ec;
}
