// What interrupt.cpp shares with the handlers of interrupt_posix.cpp and
// interrupt_windows.cpp.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/system/signal_safe_set.h"

namespace interrupt {

// Set by the first interrupt, before anything else is done about it.
extern std::atomic<bool> gInterrupted;
// CatchInterrupts was called: the first interrupt unwinds the run.
extern std::atomic<bool> gUnwinds;
extern SignalSafeSet<const char*> gStagedFiles;
extern SignalSafeSet<std::intptr_t> gChildren;
// The signal that interrupted (on Windows the console event), once one has.
extern std::atomic<int> gSignal;
// "gammahost: MESSAGE\n", written by the handlers as it is.
extern char gMessage[1024];

// The handlers, put in once; later calls do nothing.
void InstallHandlers();
// Ends a child at once.
void EndChild(std::intptr_t child);

}  // namespace interrupt
