// What an interrupt does to a run: Ctrl+C, Ctrl+\\, a hang-up, termination
// and every other signal whose default is to end the process (SIGINT,
// SIGQUIT, SIGHUP, SIGTERM, SIGALRM, SIGUSR1, ...; on Windows Ctrl+C,
// Ctrl+Break and the console closing, logoff and shutdown), the same for
// every command and on both targets.
//
//  - The children the run has started are ended at once (SIGKILL,
//    TerminateProcess), whatever they do with the interrupt themselves, so
//    that a read or write of ours waiting on their pipes returns.
//  - A run that called CatchInterrupts unwinds: the next StopIfInterrupted
//    (and a child's pipe or Wait, see child_process.h) throws "interrupted",
//    the children are waited for, staged files removed, the interrupt's
//    message said, and gammahost ends as the interrupt ends a program
//    (EndAsInterrupted).
//  - Any other run, and a second interrupt that does not wait for that,
//    ends the process as the interrupt does by default, once the staged
//    files are removed and the interrupt's message said (on Windows after
//    the children are gone, as a child keeps a file it writes from being
//    removed).
//
// The children run in a process group of their own (on Windows a new
// process group), so that a terminal's Ctrl+C reaches gammahost alone and
// only gammahost decides when they stop. Ctrl+C and Ctrl+\\ are caught
// whatever disposition gammahost was started with (a shell starts a
// script's background job with them ignored); any other signal the caller
// ignores (nohup's SIGHUP) stays ignored. The handlers are put in by
// HandleInterrupts, or else by the first CatchInterrupts, RemovedOnInterrupt
// or WatchChild.
#pragma once

#include <cstdint>
#include <string>

#if !defined(_WIN32)
#include <signal.h>
#endif

// Puts the handlers in. main does so first, so that no interrupt ever
// meets the system's own handling: under Wine the default console handler
// ends a process with exit code 0, which would say a run that left no
// OUTPUT had succeeded.
void HandleInterrupts();
// This run unwinds on an interrupt.
void CatchInterrupts();
// Throws HostError("interrupted") once an interrupt has come.
void StopIfInterrupted();
bool Interrupted();

// The line an interrupt says ("interrupted; out.mp4 left as it was"),
// without the program's name; set before the run starts.
void SetInterruptMessage(const std::string& text);
std::string InterruptMessage();

// Ends the process as the interrupt that came ends a program by default:
// on POSIX systems by the same signal (a shell sees 130 for SIGINT, 143
// for SIGTERM), on Windows with the Ctrl+C status.
[[noreturn]] void EndAsInterrupted();

// A file an interrupt removes if it ends the process before the run has
// removed the file itself: a staged file, from Watch until Stop.
class RemovedOnInterrupt {
  public:
    RemovedOnInterrupt() = default;
    ~RemovedOnInterrupt() { Stop(); }
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

    void Watch(const std::string& path);
    void Stop();

  private:
    std::string path_;
    bool watched_ = false;
};

// Holds off interrupts on this thread while a file is made and watched, so
// that none comes between the two. On Windows, where a file we make stays
// only once kept (CreateNewFile), there is nothing to hold off.
class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

#if !defined(_WIN32)
  private:
    sigset_t saved_;
#endif
};

// A running child that an interrupt ends (a process id, on Windows a
// process handle), from WatchChild until UnwatchChild. A child watched
// after the interrupt is ended at once.
void WatchChild(std::intptr_t child);
void UnwatchChild(std::intptr_t child);
