#include "host/system/interrupt.h"

#include <csignal>

#include "host/system/host_error.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

#if defined(_WIN32)
BOOL WINAPI OnConsoleEvent(DWORD) {
    gInterrupted = 1;
    return TRUE;  // handled: the main thread unwinds
}
#else
extern "C" void OnSignal(int) { gInterrupted = 1; }
#endif

}  // namespace

void CatchInterrupts() {
#if defined(_WIN32)
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read or write returns
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the shell has us ignore (Ctrl+C for a job in the
        // background) stays ignored.
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
#endif
}

bool Interrupted() { return gInterrupted != 0; }

void StopIfInterrupted() {
    if (gInterrupted) throw HostError(kExitData, "interrupted");
}
