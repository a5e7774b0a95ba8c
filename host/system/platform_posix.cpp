// The small parts of system/ that differ between the systems, for POSIX;
// platform_windows.cpp holds the same for Windows.
#include "host/system/dynamic_library.h"
#include "host/system/environment.h"
#include "host/system/find_program.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/system/host_error.h"

// --- paths -----------------------------------------------------------------

const char kDirectorySeparator = '/';

// On an error the path comes back as given, so it may still be relative.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

// --- the current directory -------------------------------------------------

// The bytes of the name are its 8-bit form.
DirectoryName CurrentDirectoryName() {
    DirectoryName d;
    std::error_code ec;
    d.path = std::filesystem::current_path(ec).string();
    // On an error the path is empty, known is false and narrowLength is 0.
    d.known = !ec;
    d.narrowLength = d.path.size();
    return d;
}

// --- the temporary directory -----------------------------------------------

const char kTemporaryDirectoryVariable[] = "TMPDIR";

std::filesystem::path SystemTemporaryDirectory(std::error_code& ec) {
    const char* set = std::getenv(kTemporaryDirectoryVariable);
    // An unset and an empty TMPDIR both mean /tmp.
    const std::filesystem::path dir = set != nullptr && *set != '\0' ? set : "/tmp";
    // A path that exists but is no directory gives false without an error, so one is set here; an
    // error already reported is kept. The path is returned either way, so the caller has to look
    // at ec.
    if (!std::filesystem::is_directory(dir, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    return dir;
}

std::filesystem::path ShortPathForm(const std::filesystem::path& path) { return path; }

std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base) {
    // mkdtemp makes it for this user alone.
    std::string name = (base / "gf-XXXXXX").string();
    // mkdtemp writes over the six X in place, so it needs name's own buffer and leaves the final
    // path there.
    if (mkdtemp(name.data()) == nullptr)
        throw HostError(
            kExitData, "cannot make a directory in " + base.string() + ": " + std::strerror(errno));
    return name;
}

// --- the terminal ----------------------------------------------------------

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// Has to run before the first write to a pipe whose reader may be gone: with SIGPIPE ignored, that
// write fails with EPIPE and does not end the process.
void PrepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit too is a failed write with a message.
    std::signal(SIGXFSZ, SIG_IGN);
}

void PrintError(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// Talks to the controlling terminal itself, so standard input may be redirected. kNoTerminal means
// nobody could be asked; after a failed write the answer is judged from an empty line.
Answer AskOnTerminal(const std::string& question) {
    if (!IsTerminal(stderr)) return Answer::kNoTerminal;
    // O_NOCTTY keeps this open from giving the process a controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) return Answer::kNoTerminal;
    std::fflush(stderr);
    const ssize_t told = write(tty, question.data(), question.size());
    std::string line;
    char c;
    ssize_t n;
    // Reads byte by byte so that nothing past the newline is taken. A read broken off by a signal
    // is tried again; end of input or another error ends the answer.
    while (told >= 0 && ((n = read(tty, &c, 1)) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0 && c == '\n') break;
        // Past 64 characters the rest of the line is still read but dropped, so it is not left for
        // the next reader.
        if (n > 0 && line.size() < 64) line += c;
    }
    close(tty);
    return IsYes(line) ? Answer::kYes : Answer::kNo;
}

// --- the label font --------------------------------------------------------

std::string LabelFontFile() { return ""; }

// --- finding programs ------------------------------------------------------

const char kPathListSeparator = ':';
const char kGetMediaTools[] = "install ffmpeg (on Debian and Ubuntu: apt-get install ffmpeg)";
const char kProgramSuffix[] = "";
const bool kBesideProgramFirst = false;

std::string PathVariable() {
    const char* value = std::getenv("PATH");
    return value ? value : "";
}

bool IsProgram(const std::string& path) {
    struct stat st;
    // access alone would also pass a directory that may be searched, hence the test for a regular
    // file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// --- loading a library -----------------------------------------------------

const LibraryTarget kHostTarget{.windows = false, .bits = int{sizeof(void*)} * 8};
const char kLibrarySuffix[] = ".so";

OpenedLibrary OpenLibrary(const std::string& path) {
    OpenedLibrary out;
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded later. A path without a slash is
    // searched for in the system's library folders.
    out.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (out.handle != nullptr) {
        out.path = path;
    } else {
        // dlerror clears the error it returns, so it is called once and the result kept.
        const char* text = dlerror();
        out.error = text ? text : "dlopen failed";
    }
    return out;
}

void* LibrarySymbol(void* handle, const char* name) { return dlsym(handle, name); }

// Drops one reference. Pointers from LibrarySymbol must not be used once the library is unloaded.
void CloseLibrary(void* handle) { dlclose(handle); }

// --- the program and its machine -------------------------------------------

std::string ProgramPath() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// Counts the CPUs the calling thread may run on, not those installed: pinned to CPUs 0 and 2 of
// eight, it gives 2. Failure gives 1.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

void SetVariable(const std::string& name, const std::string& value) {
    // The 1 replaces a value already set. The environment belongs to the whole process, so no
    // other thread may be reading or changing it meanwhile.
    setenv(name.c_str(), value.c_str(), 1);
}

const bool kNamesIgnoreCase = false;
