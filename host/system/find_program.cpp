/*
 * Finds the ffmpeg and ffprobe programs by building full candidate paths and testing each with
 * IsProgram. FindMediaTools calls FindProgram once per tool. Given a folder, FindProgram looks
 * only there; otherwise it tries the program's own folder where the target asks for that, then
 * walks the folders that SearchFolders keeps from the PATH. A missing tool travels as an empty
 * string until FindMediaTools turns it into a HostError.
 */
#include "host/system/find_program.h"

#include "host/system/environment.h"
#include "host/system/host_error.h"

namespace {

// "/usr/bin"; on Windows also "C:\\Tools" and "\\\\server\\share".
bool IsAbsolute(const std::string& folder, char separator) {
    if (folder.empty()) return false;
    if (folder[0] == '/') return true;
    if (separator != ';') return false;
    const auto slash = [](char c) { return c == '\\' || c == '/'; };
    // A drive needs its slash: "C:\Tools" passes, while "C:Tools" depends on that drive's current
    // directory and is refused.
    return (folder.size() >= 3 && folder[1] == ':' && slash(folder[2])) ||
           (folder.size() >= 2 && slash(folder[0]) && slash(folder[1]));
}

}  // namespace

std::vector<std::string> SearchFolders(const std::string& path, char separator) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    // With <= the piece after a final separator is handled too. "/bin::/usr/bin" splits into
    // "/bin", "" and "/usr/bin", and the empty one is dropped.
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
    const std::string file = name + kProgramSuffix;
    if (!dir.empty()) {
        const std::string path = JoinPath(dir, file);
        // A given folder is final: a miss here does not fall back to the PATH.
        return IsProgram(path) ? path : "";
    }
    if (const std::string own = ProgramFolder(); kBesideProgramFirst && !own.empty()) {
        const std::string path = JoinPath(own, file);
        if (IsProgram(path)) return path;
    }
    for (const std::string& folder : SearchFolders(PathVariable(), kPathListSeparator)) {
        const std::string path = JoinPath(folder, file);
        if (IsProgram(path)) return path;
    }
    return "";
}

MediaTools FindMediaTools(const std::string& dir) {
    MediaTools tools{FindProgram("ffmpeg", dir), FindProgram("ffprobe", dir)};
    // When both are missing, only ffmpeg is named.
    const char* missing = tools.ffmpeg.empty() ? "ffmpeg" : tools.ffprobe.empty() ? "ffprobe" : "";
    if (*missing == '\0') return tools;
    if (!dir.empty())
        throw HostError(kExitData,
                        std::string("no ") + missing + kProgramSuffix + " in " + dir +
                            " (--ffmpeg names the folder that holds ffmpeg and ffprobe)");
    throw HostError(kExitData, std::string(missing) + kProgramSuffix + " was not found " +
                                   (kBesideProgramFirst ? "beside gammahost.exe or " : "") +
                                   "on the PATH: " + kGetMediaTools +
                                   ", or give its folder with --ffmpeg DIR");
}
