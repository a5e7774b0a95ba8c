// Finding ffmpeg and ffprobe. We search the PATH ourselves, and only its
// absolute folders: a bare name given to CreateProcessW would be looked for
// in the current directory first, so a file dropped there could run in
// place of the real program.
#pragma once

#include <string>
#include <vector>

// This system's PATH: the variable's value, the character between its
// folders (';' on Windows, ':' elsewhere) and the ending of a program's file
// name (".exe" on Windows).
std::string PathVariable();
extern const char kPathListSeparator;
extern const char kProgramSuffix[];
// How a user of this system gets ffmpeg and ffprobe.
extern const char kGetMediaTools[];
// Whether the folder of gammahost itself comes before the PATH: on Windows,
// where a program's tools are put beside it.
extern const bool kBesideProgramFirst;

// A file that can be run: on Windows any file that is no directory,
// elsewhere a regular file this user may execute.
bool IsProgram(const std::string& path);

// The folders of a PATH value, in order, without empty or relative entries.
// separator: ':' on POSIX systems, ';' on Windows.
std::vector<std::string> SearchFolders(const std::string& path, char separator);

// The path of the program called name (".exe" added on Windows): in dir
// when dir is not empty, else (on Windows) beside gammahost, then in the
// first folder of the PATH that has it; never in the current directory.
// "" when there is none.
std::string FindProgram(const std::string& name, const std::string& dir);

struct MediaTools {
    std::string ffmpeg, ffprobe;
};

// Both programs, from dir (--ffmpeg DIR) or the PATH. Throws
// HostError(kExitData) saying how to get them.
MediaTools FindMediaTools(const std::string& dir);
