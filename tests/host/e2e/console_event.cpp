// console_event EVENT FILE PROGRAM [ARGS...]: runs PROGRAM on this console,
// waits until FILE exists (the stand-in ffmpeg's beats), then sends the
// console event ("c" Ctrl+C, "break" Ctrl+Break) to everyone on the console
// with GenerateConsoleCtrlEvent, as a console does when the keys are
// pressed (Wine sends no event to a process group of its own); exits with
// PROGRAM's exit code. Windows only.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/system/child_process.h"
#include "host/system/windows_api.h"

namespace {

// Ours to survive the event it sends everyone, without the ignoring that
// SetConsoleCtrlHandler(nullptr, TRUE) would hand on to the program.
BOOL WINAPI Survive(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: console_event c|break FILE PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const bool brk = std::wstring(argv[1]) == L"break";
    SetConsoleCtrlHandler(Survive, TRUE);
    std::vector<std::string> args;
    for (int i = 3; i < argc; ++i) args.push_back(Narrow(argv[i]));
    std::wstring line = Widen(WindowsCommandLine(args));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[3], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::fprintf(stderr, "console_event: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    for (int i = 0; i < 400 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    if (!GenerateConsoleCtrlEvent(brk ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0))
        std::fprintf(stderr, "console_event: no event sent (error %lu)\n", GetLastError());
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_TIMEOUT) {
        std::fputs("console_event: the program still runs 20 s on\n", stderr);
        TerminateProcess(pi.hProcess, 3);
        return 3;
    }
    DWORD code = 2;
    GetExitCodeProcess(pi.hProcess, &code);
    return static_cast<int>(code);
}
