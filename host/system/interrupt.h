// What an interrupt does to a run: Ctrl+C, a hang-up and termination
// (SIGINT, SIGHUP, SIGTERM; on Windows Ctrl+C, Ctrl+Break and the console
// closing, logoff and shutdown), the same for every command and on both
// targets.
//
//  - The children the run has started are ended at once (SIGKILL,
//    TerminateProcess), whatever they do with the interrupt themselves, so
//    that a read or write of ours waiting on their pipes returns.
//  - A run that called CatchInterrupts unwinds: the next StopIfInterrupted
//    (and a child's pipe or Wait, see child_process.h) throws "interrupted",
//    the children are waited for, staged files removed, and gammahost exits
//    with 1.
//  - Any other run, and a second interrupt that does not wait for that,
//    ends the process as the interrupt does by default, once the staged
//    files are removed (on Windows after the children are gone, as a child
//    keeps a file it writes from being removed).
//
// A signal the caller ignores (nohup, a background job) stays ignored. The
// handlers are put in by the first CatchInterrupts, RemovedOnInterrupt or
// WatchChild.
#pragma once

#include <cstdint>
#include <string>

#if !defined(_WIN32)
#include <signal.h>
#endif

// This run unwinds on an interrupt.
void CatchInterrupts();
// Throws HostError("interrupted") once an interrupt has come.
void StopIfInterrupted();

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
