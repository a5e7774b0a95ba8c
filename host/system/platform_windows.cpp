// The small parts of system/ that differ between the systems, for Windows;
// platform_posix.cpp holds the same for POSIX.
#include "host/system/dynamic_library.h"
#include "host/system/environment.h"
#include "host/system/find_program.h"
#include "host/system/windows_api.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <random>
#include <string>

#include "host/system/host_error.h"

// --- UTF-8 and UTF-16 ------------------------------------------------------

std::wstring Widen(const std::string& utf8) {
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    // The first call counts, the second fills. With an explicit length no null is counted, so n is
    // exactly the text's size: "é" is 2 bytes and gives 1. Malformed UTF-8 does not fail; it
    // becomes U+FFFD.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The reverse of Widen, in the same two steps. An unpaired surrogate, which a Windows file name
// may hold, has no UTF-8 form and becomes U+FFFD, so such a name does not survive the way there
// and back.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Makes a path absolute and puts it in the extended form from 248 characters on, a little before
// MAX_PATH's 260. It works on the text alone, so the file need not exist. If the system call
// fails, the path is only widened and may still be relative.
std::wstring FullWidePath(const std::string& path) {
    const std::wstring w = Widen(path);
    const DWORD need = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (need == 0) return w;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
    // need counts the null and got does not, so a good result is smaller. got >= need means the
    // current directory grew longer between the two calls.
    if (got == 0 || got >= need) return w;
    full.resize(got);
    // Past MAX_PATH only the \\?\ form reaches a file; device and already
    // extended names are left as they are.
    if (full.size() < 248 || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    // For a share the prefix takes the place of the two leading backslashes: \\server\share\a
    // becomes \\?\UNC\server\share\a.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// --- paths -----------------------------------------------------------------

const char kDirectorySeparator = '\\';

// Takes off the prefix FullWidePath puts on a long name, so that callers see the ordinary form.
// The UNC test has to come first: the shorter prefix matches those names too and would leave
// UNC\server\share.
std::string AbsolutePath(const std::string& path) {
    std::wstring full = FullWidePath(path);
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(full.substr(8));
    if (full.rfind(L"\\\\?\\", 0) == 0) return Narrow(full.substr(4));
    return Narrow(full);
}

// --- the current directory -------------------------------------------------

namespace {

// The name's length in the ANSI code page; *lost when a character has no
// place there.
std::size_t AnsiLength(const std::wstring& wide, BOOL* lost) {
    return static_cast<std::size_t>(WideCharToMultiByte(
        CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, lost));
}

}  // namespace

DirectoryName CurrentDirectoryName() {
    // A module asks for the directory in the ANSI code page; a name outside
    // it comes back with "?" and names no directory.
    std::wstring wide(32768, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    // A count as large as the buffer means the name did not fit. That is treated like a failure,
    // and both leave an empty path.
    wide.resize(n < wide.size() ? n : 0);
    DirectoryName d;
    d.path = Narrow(wide);
    BOOL lost = FALSE;
    // Counted in the ANSI code page, not in the bytes of path: under code page 1252 an "é" counts
    // 1 here but takes 2 bytes in path.
    d.narrowLength = AnsiLength(wide, &lost);
    d.narrowExact = !lost;
    return d;
}

// --- the temporary directory -----------------------------------------------

const char kTemporaryDirectoryVariable[] = "TMP";

std::filesystem::path SystemTemporaryDirectory(std::error_code& ec) {
    return std::filesystem::temp_directory_path(ec);
}

// The 8.3 form, such as PROGRA~1 for "Program Files", exists only for names on disk and where the
// volume keeps short names. Otherwise the path comes back unchanged, so callers cannot count on a
// short result.
std::filesystem::path ShortPathForm(const std::filesystem::path& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, and the buffer then holds no name.
    if (n > 0 && n < MAX_PATH) return std::filesystem::path(buffer);
    return path;
}

std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base) {
    // CreateDirectoryW fails on a name that exists, so a name it makes is
    // this run's alone; the temporary directory is the user's own.
    std::random_device seed;
    // The process id is mixed in so that two runs given the same seed still try different names.
    std::mt19937 random(seed() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("gf-" + std::to_string(random() % 100000000u));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        // Only a taken name is worth another try; an error such as a missing base would come back
        // for each name.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw HostError(kExitData, "cannot make a directory in " + Narrow(base.wstring()) + " (error " +
                                   std::to_string(GetLastError()) + ")");
}

// --- the terminal ----------------------------------------------------------

bool IsTerminal(std::FILE* stream) {
    DWORD mode;
    // The call succeeds only for a console, so a file or a pipe counts as no terminal.
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

// In text mode the C runtime writes "\n" as "\r\n" and takes a Ctrl+Z byte as the end of input,
// which would spoil binary data. Has to run before anything is read or written.
void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void PrintError(const std::string& line) {
    // A console shows UTF-8 right only when it is given UTF-16.
    const HANDLE h = StreamHandle(stderr);
    DWORD mode, written;
    if (GetConsoleMode(h, &mode)) {
        const std::wstring w = Widen(line + "\n");
        WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
        return;
    }
    // Redirected to a file or a pipe, the line goes out as its UTF-8 bytes.
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

Answer AskOnTerminal(const std::string& question) {
    if (!IsTerminal(stderr)) return Answer::kNoTerminal;
    // CONIN$ is the console's own input, so the question can be answered while standard input is
    // redirected.
    const HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return Answer::kNoTerminal;
    DWORD written;
    const std::wstring text = Widen(question);
    WriteConsoleW(StreamHandle(stderr), text.data(), static_cast<DWORD>(text.size()), &written,
                  nullptr);
    wchar_t buffer[64];
    DWORD got = 0;
    std::wstring line;
    // A line longer than 64 units arrives in pieces. Reading ends at the newline, once more than
    // 256 units are held, or when the call fails or gives nothing.
    while (ReadConsoleW(in, buffer, 64, &got, nullptr) && got > 0) {
        line.append(buffer, got);
        if (line.find(L'\n') != std::wstring::npos || line.size() > 256) break;
    }
    CloseHandle(in);
    // Without a newline find gives npos and substr keeps the whole line. A "\r" before the newline
    // stays in what IsYes gets.
    return IsYes(Narrow(line.substr(0, line.find(L'\n')))) ? Answer::kYes : Answer::kNo;
}

// --- the label font --------------------------------------------------------

std::string LabelFontFile() {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    // The order is the preference: the first of these that exists is returned.
    for (const wchar_t* name : {L"arial.ttf", L"segoeui.ttf", L"tahoma.ttf", L"verdana.ttf"}) {
        const std::wstring path = std::wstring(windows) + L"\\Fonts\\" + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Narrow(path);
    }
    return "";
}

// --- finding programs ------------------------------------------------------

const char kPathListSeparator = ';';
const char kGetMediaTools[] =
    "get a Windows build of ffmpeg (ffmpeg.exe and ffprobe.exe) and put it beside gammahost.exe "
    "or its folder on the PATH";
const char kProgramSuffix[] = ".exe";
const bool kBesideProgramFirst = true;

std::string PathVariable() {
    const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n == 0) return "";
    std::wstring value(n, L'\0');
    // The first size counts the null and this one does not, so the resize cuts it off; a null left
    // in would end up in the last folder's name.
    value.resize(GetEnvironmentVariableW(L"PATH", value.data(), n));
    return Narrow(value);
}

bool IsProgram(const std::string& path) {
    // Tells only that a file is there. Whether Windows can run it shows when it is started.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// --- loading a library -----------------------------------------------------

const LibraryTarget kHostTarget{.windows = true, .bits = int{sizeof(void*)} * 8};
const char kLibrarySuffix[] = ".dll";

OpenedLibrary OpenLibrary(const std::string& path) {
    // No dialog box for a missing dependency: the reason is printed.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR needs a full path. It lets the library's dependencies be
    // found in its own folder.
    const std::wstring wide = FullWidePath(path);
    HMODULE h = LoadLibraryExW(wide.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems that do not know those flags refuse them as a bad parameter.
    if (h == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        h = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read before SetErrorMode and the calls below, which may overwrite the thread's last error.
    const DWORD code = GetLastError();
    SetErrorMode(mode);
    OpenedLibrary out;
    out.handle = h;
    if (h != nullptr) {
        std::wstring name(32768, L'\0');
        const DWORD n = GetModuleFileNameW(h, name.data(), static_cast<DWORD>(name.size()));
        // If the name cannot be had, path stays empty although the handle is good.
        if (n != 0 && n < name.size()) {
            name.resize(n);
            out.path = Narrow(name);
            if (out.path.rfind("\\\\?\\", 0) == 0) out.path = out.path.substr(4);
        }
        return out;
    }
    // Starts empty for a code the system has no text for; LoadErrorMessage still gets the number.
    wchar_t text[512] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text / sizeof text[0], nullptr);
    out.error = LoadErrorMessage(Narrow(text), code);
    // Windows gives this code for a missing dependency too, so the library file itself may exist.
    out.notFound = code == ERROR_MOD_NOT_FOUND;
    return out;
}

void* LibrarySymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

// Drops one reference. Pointers from LibrarySymbol must not be used once the library is unloaded.
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

// --- the program and its machine -------------------------------------------

std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            // Without the \\?\ prefix a long name may come with.
            return AbsolutePath(Narrow(path));
        }
        // The call never says what size it needs; a full buffer is the only sign of a cut name. So
        // the size doubles, 260, 520 and on, and 33280 is the last one tried.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

int UsableCores() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
    int count = 0;
    // process & (process - 1) clears the lowest set bit, so the loop runs once for each usable
    // processor: 1101 goes to 1100, 1000 and 0, which counts 3.
    for (; process != 0; process &= process - 1) ++count;
    // Windows reports a mask of 0 for a process with threads in several processor groups, and the
    // answer is then 1.
    return count > 0 ? count : 1;
}

// Sets the variable for the system calls and for getenv alike. An empty value removes it, since
// that is what _wputenv_s does with one.
void SetVariable(const std::string& name, const std::string& value) {
    SetEnvironmentVariableW(Widen(name).c_str(), Widen(value).c_str());
    // The C runtime keeps its own copy, which getenv reads.
    _wputenv_s(Widen(name).c_str(), Widen(value).c_str());
}

const bool kNamesIgnoreCase = true;
