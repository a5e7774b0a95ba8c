// Interrupts on POSIX systems: one handler for SIGINT, SIGTERM and SIGHUP,
// doing only what is safe in a signal handler.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "host/system/interrupt.h"
#include "host/system/interrupt_state.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

extern "C" void OnInterrupt(int signal) {
    using namespace interrupt;
    const int saved = errno;
    const bool first = !gInterrupted.exchange(true);
    gChildren.ForEach(EndChild);
    if (first && gUnwinds) {
        errno = saved;
        return;
    }
    gStagedFiles.ForEach([](const char* path) { unlink(path); });
    // Blocked until this returns, then the default: the process ends by
    // the signal, as its caller expects.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    errno = saved;
}

}  // namespace

namespace interrupt {

void InstallHandlers() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        // One handler at a time on a thread; no restart, so that a read or
        // write waiting on this thread returns.
        action.sa_mask = InterruptSignals();
        action.sa_flags = 0;
        for (int s : kSignals) {
            struct sigaction old = {};
            if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
            sigaction(s, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

void EndChild(std::intptr_t child) { kill(static_cast<pid_t>(child), SIGKILL); }

}  // namespace interrupt

InterruptsHeld::InterruptsHeld() {
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
