// What the process finds around it, on either system: paths, the current
// and temporary directories, the terminal, a font for picture labels.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// --- paths -----------------------------------------------------------------
// Paths as UTF-8 text on both targets.

// '\\' on Windows, '/' elsewhere.
extern const char kDirectorySeparator;

// name in folder, with one separator between.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
    const char last = folder.empty() ? '/' : folder.back();
    return folder + (last == '/' || last == '\\' ? "" : std::string(1, kDirectorySeparator)) + name;
}

// The path made absolute against the current directory.
std::string AbsolutePath(const std::string& path);

// --- the current directory -------------------------------------------------
// The current directory's name, and what a module that asks for it in
// 8-bit characters (the ANSI code page on Windows) gets.

struct DirectoryName {
    bool known = true;  // false: there is no current directory
    std::string path;   // UTF-8
    // The name survives the 8-bit form; its length there, in bytes.
    bool narrowExact = true;
    std::size_t narrowLength = 0;
};

DirectoryName CurrentDirectoryName();

// --- the temporary directory -----------------------------------------------
// The system's side of PrivateDirectory: the variable that moves the
// temporary directory, its short form, and a fresh directory in it.

// "TMP" on Windows, "TMPDIR" elsewhere.
extern const char kTemporaryDirectoryVariable[];

// The system's temporary directory: on POSIX systems TMPDIR unless it is
// unset or empty, else /tmp, as mktemp and the shells take it; on Windows
// what GetTempPathW says. Sets ec when it is no directory.
std::filesystem::path SystemTemporaryDirectory(std::error_code& ec);

// The 8.3 form of a path where the system keeps one (Windows), which is
// plain ASCII; elsewhere, and when it has none, the path as it is.
std::filesystem::path ShortPathForm(const std::filesystem::path& path);

// A new directory in base that no other run shares, made by this call
// alone. Throws HostError(kExitData) when none can be made.
std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base);

// --- the terminal ----------------------------------------------------------
// The standard streams as gammahost uses them: binary, a terminal or not,
// and the raw line writer for standard error (the messages themselves go
// through console.h).

// A terminal or a console. Under Wine _isatty is also true for /dev/null,
// so Windows asks the console.
bool IsTerminal(std::FILE* stream);

// Binary standard streams; a closed output pipe or a file size limit
// becomes a write error with a message instead of a silent death by signal.
void PrepareStandardStreams();

// A line on standard error, shown right in a console too.
void PrintError(const std::string& line);

// Asks a yes-or-no question on the terminal (on Windows the console), where
// standard error is one, and reads the answer from the terminal itself, not
// from standard input, which may carry data. kNoTerminal when there is
// none to ask on; a "y" or "yes" in any case is kYes, anything else kNo.
enum class Answer { kYes, kNo, kNoTerminal };
Answer AskOnTerminal(const std::string& question);

// "y", "Yes", " y\r": yes; anything else, an empty line too, no.
inline bool IsYes(const std::string& answer) {
    std::string word;
    for (char c : answer) {
        if (c == ' ' || c == '\t' || c == '\r') continue;
        word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return word == "y" || word == "yes";
}

// --- the label font --------------------------------------------------------
// A font file for the labels ffmpeg draws on a picture, where its own font
// search may find none: Windows builds of ffmpeg often carry no fontconfig
// setup, and drawtext then refuses to draw at all.

// On Windows the first of a few fonts every release has, from the Windows
// folder's Fonts; elsewhere "" (fontconfig finds one there).
std::string LabelFontFile();

// --- the program and its machine -------------------------------------------
// What batch needs to run gammahost itself once a clip: its own path, the
// cores it may use, a variable its children see.

// The running program's full path (/proc/self/exe, GetModuleFileNameW);
// "" when the system does not say.
std::string ProgramPath();

// The folder of that program, never from the current directory or argv[0];
// "" when the system does not say.
inline std::string ProgramFolder() {
    const std::string program = ProgramPath();
    const auto slash = program.find_last_of(kDirectorySeparator == '/' ? "/" : "\\/");
    if (slash == std::string::npos) return "";
    return program.substr(0, slash == 0 ? 1 : slash);
}

// The cores this process may run on: its affinity mask (taskset, start
// /affinity), which hardware_concurrency does not see. At least 1.
int UsableCores();

// Sets a variable of this process's environment, which the children it
// starts from then on inherit.
void SetVariable(const std::string& name, const std::string& value);

// Whether the file system takes names that differ only in case for one
// (Windows) or for two.
extern const bool kNamesIgnoreCase;
