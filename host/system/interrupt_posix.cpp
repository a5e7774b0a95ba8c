// Interrupts on POSIX systems: one handler for every signal sent to end a
// process (SIGINT, SIGQUIT, SIGTERM, SIGHUP, the alarms and user signals,
// the real-time ones), doing only what is safe in a signal handler. The
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are a
// bug of ours, not an interrupt, and SIGPIPE and SIGXFSZ are ignored so
// that a failed write is said (terminal.h).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/system/interrupt.h"
#include "host/system/interrupt_state.h"

namespace {

constexpr int kSignals[] = {SIGINT,  SIGQUIT,   SIGTERM, SIGHUP,  SIGALRM, SIGUSR1,
                            SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR};

// A terminal's own keys, which a shell ignores for a script's background
// jobs: caught whatever gammahost was started with.
bool CaughtWhenIgnored(int signal) { return signal == SIGINT || signal == SIGQUIT; }

template <typename Visit>
void ForEachSignal(Visit visit) {
    for (int s : kSignals) visit(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) visit(s);
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    ForEachSignal([&](int s) { sigaddset(&set, s); });
    return set;
}

// By default, and not blocked, so that it ends the process.
[[noreturn]] void DieBy(int signal) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
}

extern "C" void OnInterrupt(int signal) {
    using namespace interrupt;
    const int saved = errno;
    const bool first = !gInterrupted.exchange(true);
    if (first) gSignal = signal;
    gChildren.ForEach(EndChild);
    if (first && gUnwinds) {
        errno = saved;
        return;
    }
    gStagedFiles.ForEach([](const char* path) { unlink(path); });
    const ssize_t told = write(STDERR_FILENO, gMessage, strlen(gMessage));
    (void)told;
    // The process ends by the signal, as its caller expects.
    DieBy(signal);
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
        ForEachSignal([&](int s) {
            struct sigaction old = {};
            if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN &&
                !CaughtWhenIgnored(s))
                return;
            sigaction(s, &action, nullptr);
        });
        return true;
    }();
    (void)installed;
}

void EndChild(std::intptr_t child) { kill(static_cast<pid_t>(child), SIGKILL); }

}  // namespace interrupt

void EndAsInterrupted() {
    const int signal = interrupt::gSignal;
    DieBy(signal != 0 ? signal : SIGINT);
}

InterruptsHeld::InterruptsHeld() {
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
