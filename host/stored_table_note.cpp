/*
 * Explains to the user which gamma.ini the stored table comes from and what keeps it from giving a
 * full table. CurrentDirectory finds the directory and whether its name fits the loader's limits;
 * if it does, FileProblem inspects the file itself. ExplainStoredTable joins the two into one
 * line, or two when there is a problem. The directory is kept in two spellings on purpose: one for
 * messages, one for opening the file.
 */
#include "host/stored_table_note.h"

#include <filesystem>
#include <system_error>

#include "host/file_bytes.h"
#include "platform/profile.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// The loader's path buffer holds 260 characters: the directory, "\gamma.ini"
// and the terminator.
constexpr std::size_t kMaxDirectory = 249;

struct Directory {
    std::string shown;   // UTF-8, for messages
    std::string opened;  // as the loader names it: ANSI on Windows
    std::string why;     // empty when the loader can reach it
};

Directory CurrentDirectory() {
    Directory d;
#if defined(_WIN32)
    // The loader asks for the directory in the ANSI code page; a name
    // outside it comes back with "?" and names no directory.
    std::wstring wide(32768, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    // On success the call returns the length without the terminator; a return as large as the
    // buffer or larger means it did not fit, and nothing usable was stored.
    wide.resize(n < wide.size() ? n : 0);
    auto convert = [&](UINT page, BOOL* lost) {
        // The first call only measures and the second fills the string. The length is passed
        // explicitly, so no terminator is counted or written.
        const int size = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, lost);
        std::string out(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                            nullptr, lost);
        return out;
    };
    // No flag is passed here, because Windows rejects one for UTF-8; the ANSI conversion below
    // needs it to learn that a character was replaced.
    d.shown = convert(CP_UTF8, nullptr);
    BOOL lost = FALSE;
    const std::string ansi = convert(CP_ACP, &lost);
    d.opened = ansi;
    if (lost)
        d.why =
            "the directory's name lies outside the ANSI code page, which the plug-in reads it in";
    else if (ansi.size() > kMaxDirectory)
        d.why = "the directory is " + std::to_string(ansi.size()) +
                " characters long; the plug-in reaches " + std::to_string(kMaxDirectory) +
                " at most";
#else
    // With an error code the call does not throw; a deleted working directory becomes a reason to
    // report.
    std::error_code ec;
    d.shown = d.opened = std::filesystem::current_path(ec).string();
    if (ec)
        d.why = "there is no current directory";
    else if (d.shown.size() > kMaxDirectory)
        d.why = "the directory is " + std::to_string(d.shown.size()) +
                " characters long; the plug-in reaches " + std::to_string(kMaxDirectory) +
                " at most";
#endif
    return d;
}

// Why the file cannot give all 256 entries, or "".
std::string FileProblem(const std::string& path) {
    constexpr char kIdentity[] = "; the table maps every value to itself";
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return std::string("there is no such file") + kIdentity;
    if (std::filesystem::is_directory(status)) return std::string("it is a directory") + kIdentity;
    std::string bytes, why;
    if (!LoadFileBytes(path, &bytes, &why)) return why + kIdentity;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The callback does nothing; only the return value matters here, as the sign of whether the
    // section is there.
    if (!ForEachProfileKey(
            data, bytes.size(), "Gamma", [](void*, const char*) {}, nullptr))
        return std::string("it has no [Gamma] section") + kIdentity;
    int found = 0;
    for (int i = 0; i < 256; ++i) {
        char value[32];
        // Adds up the keys that were found. A section holding just 0 to 199 gives 200, and the
        // message says that the remaining 56 map to themselves.
        found += LookupProfileValue(data, bytes.size(), "Gamma", std::to_string(i).c_str(), value,
                                    sizeof value);
    }
    if (found < 256)
        return "its [Gamma] section gives " + std::to_string(found) +
               " of the 256 keys 0 to 255; the others map to themselves";
    return "";
}

}  // namespace

std::vector<std::string> ExplainStoredTable() {
    const Directory d = CurrentDirectory();
#if defined(_WIN32)
    const std::string name = "\\gamma.ini";
#else
    const std::string name = "/gamma.ini";
#endif
    const std::string file = d.shown + name;
    std::vector<std::string> lines{"the stored table is read from " + file};
    // A directory the loader cannot reach settles the matter, so the file is not examined then.
    // Otherwise it is opened under the loader's spelling, while the lines show the UTF-8 one.
    const std::string why = d.why.empty() ? FileProblem(d.opened + name)
                                          : d.why + "; the table maps every value to itself";
    if (!why.empty()) lines.push_back(file + " cannot give a table: " + why);
    return lines;
}
