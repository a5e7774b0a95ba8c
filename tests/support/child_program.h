// The argument vector of the test programs started as children (the
// ffmpeg and ffprobe stand-ins, the child helper), in UTF-8 on both
// targets, and files opened by UTF-8 name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <signal.h>
#endif

inline std::vector<std::string> StandInArguments(int argc, char** argv) {
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), size, nullptr, nullptr);
        args.push_back(s);
    }
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

inline std::FILE* OpenUtf8(const std::string& path, const char* mode) {
#if defined(_WIN32)
    auto widen = [](const std::string& s) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
        std::wstring w(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
        return w;
    };
    return _wfopen(widen(path).c_str(), widen(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Appends the argument vector to the file $FAKE_FF_LOG names, one argument
// a line, each call ended by a line "--".
inline void LogArguments(const std::vector<std::string>& args) {
    const char* log = std::getenv("FAKE_FF_LOG");
    if (log == nullptr) return;
    std::FILE* f = std::fopen(log, "ab");
    if (f == nullptr) return;
    for (const std::string& a : args) std::fprintf(f, "%s\n", a.c_str());
    std::fputs("--\n", f);
    std::fclose(f);
}

// A stand-in clip: one header line, "fakeclip W H PIXFMT RATE", then the
// planar frames back to back.
struct FakeClip {
    int width = 0, height = 0;
    std::string pixFmt, rate;
    std::string frames;
};

inline std::size_t FakeFrameBytes(int width, int height, const std::string& pixFmt) {
    const int sx = pixFmt.find("444") != std::string::npos ? 0 : 1;
    const int sy = pixFmt.find("420") != std::string::npos ? 1 : 0;
    // Wide: a row may pretend a size near the int range.
    const std::size_t cw = (std::size_t(width) + (std::size_t{1} << sx) - 1) >> sx;
    const std::size_t ch = (std::size_t(height) + (std::size_t{1} << sy) - 1) >> sy;
    return std::size_t(width) * std::size_t(height) + 2 * cw * ch;
}

// Ends the program as a crash ends it: by SIGSEGV, or on Windows with an
// access violation's code, as the system ends a program that faults (a
// real fault would start Wine's debugger, which writes into the pipes).
// What it wrote goes out first, whole.
[[noreturn]] inline void CrashNow() {
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(EXCEPTION_ACCESS_VIOLATION));
#else
    // The sanitizer's handler would turn it into an exit code.
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
#endif
    std::abort();
}
