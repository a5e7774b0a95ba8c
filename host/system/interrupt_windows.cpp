// Interrupts on Windows: a console control handler, which the system runs
// on a thread of its own while the run goes on.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/files.h"
#include "host/system/interrupt.h"
#include "host/system/interrupt_state.h"

namespace {

// After a close, logoff or shutdown event the system ends the process as
// soon as the handler returns, or some five seconds on: most of that is
// the unwinding's.
constexpr DWORD kUnwindMs = 4000;
// An ended child keeps the file it wrote open until it is gone.
constexpr DWORD kChildGoneMs = 1000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    using namespace interrupt;
    const bool first = !gInterrupted.exchange(true);
    if (first) gSignal = static_cast<int>(event) + 1;
    gChildren.ForEach(EndChild);
    if (first && gUnwinds) {
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
        // The run unwinds meanwhile; its end ends this thread too.
        Sleep(kUnwindMs);
    }
    gChildren.ForEach([](std::intptr_t child) {
        WaitForSingleObject(reinterpret_cast<HANDLE>(child), kChildGoneMs);
    });
    gStagedFiles.ForEach([](const char* path) { RemoveFile(path); });
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), gMessage, static_cast<DWORD>(lstrlenA(gMessage)),
              &written, nullptr);
    // As the system's own handler ends a process, but with its exit code
    // under Wine too, whose handler exits with 0.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

namespace interrupt {

void InstallHandlers() {
    // Ctrl+C is taken whatever gammahost was started with: a process
    // started with it ignored would otherwise never be called for it.
    static const bool installed =
        SetConsoleCtrlHandler(nullptr, FALSE) && SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    (void)installed;
}

void EndChild(std::intptr_t child) { TerminateProcess(reinterpret_cast<HANDLE>(child), 1); }

}  // namespace interrupt

InterruptsHeld::InterruptsHeld() = default;
InterruptsHeld::~InterruptsHeld() = default;

void EndAsInterrupted() { ExitProcess(STATUS_CONTROL_C_EXIT); }
