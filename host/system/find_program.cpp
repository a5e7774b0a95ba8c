#include "host/system/find_program.h"

#include "host/system/host_error.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

#if defined(_WIN32)
constexpr char kSeparator = ';';
constexpr const char* kSuffix = ".exe";
constexpr char kDirSeparator = '\\';

std::string PathVariable() {
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n == 0) return "";
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(L"PATH", value.data(), n));
    return Narrow(value);
}

bool IsProgram(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
#else
constexpr char kSeparator = ':';
constexpr const char* kSuffix = "";
constexpr char kDirSeparator = '/';

std::string PathVariable() {
    const char* value = std::getenv("PATH");
    return value ? value : "";
}

bool IsProgram(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}
#endif

// "/usr/bin"; on Windows also "C:\\Tools" and "\\\\server\\share".
bool IsAbsolute(const std::string& folder, char separator) {
    if (folder.empty()) return false;
    if (folder[0] == '/') return true;
    if (separator != ';') return false;
    const auto slash = [](char c) { return c == '\\' || c == '/'; };
    return (folder.size() >= 3 && folder[1] == ':' && slash(folder[2])) ||
           (folder.size() >= 2 && slash(folder[0]) && slash(folder[1]));
}

std::string Join(const std::string& folder, const std::string& name) {
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : std::string(1, kDirSeparator)) + name;
}

}  // namespace

std::vector<std::string> SearchFolders(const std::string& path, char separator) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(separator, start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        // Windows PATH entries may be quoted.
        if (separator == ';' && folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        if (IsAbsolute(folder, separator)) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

std::string FindProgram(const std::string& name, const std::string& dir) {
    const std::string file = name + kSuffix;
    if (!dir.empty()) {
        const std::string path = Join(dir, file);
        return IsProgram(path) ? path : "";
    }
    for (const std::string& folder : SearchFolders(PathVariable(), kSeparator)) {
        const std::string path = Join(folder, file);
        if (IsProgram(path)) return path;
    }
    return "";
}

MediaTools FindMediaTools(const std::string& dir) {
    MediaTools tools{FindProgram("ffmpeg", dir), FindProgram("ffprobe", dir)};
    const char* missing = tools.ffmpeg.empty() ? "ffmpeg" : tools.ffprobe.empty() ? "ffprobe" : "";
    if (*missing == '\0') return tools;
    if (!dir.empty())
        throw HostError(kExitData,
                        std::string("no ") + missing + kSuffix + " in " + dir +
                            " (--ffmpeg names the folder that holds ffmpeg and ffprobe)");
    throw HostError(kExitData, std::string(missing) +
                                   " was not found on the PATH: install ffmpeg (on Debian: "
                                   "apt-get install ffmpeg) or give its folder with --ffmpeg DIR");
}
