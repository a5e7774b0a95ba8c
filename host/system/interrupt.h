// What every signal whose default ends the process does (Ctrl+C, Ctrl+\\,
// SIGTERM, SIGHUP, ...; on Windows the console's events): the children are
// ended at once, staged files removed, the message said, and gammahost ends
// as the interrupt ends a program (130, 143, ...). A run that called
// CatchInterrupts unwinds first; any other, or a second interrupt, ends at
// once. Children run in a process group of their own, so that only
// gammahost decides when they stop; Ctrl+C and Ctrl+\\ are caught even when
// started ignored, other ignored signals stay ignored.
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
