/*
 * Keeps the state the interrupt handlers work from, and lets the run register files and children,
 * set the message and ask whether an interrupt came. Registering a file or child installs the
 * handlers first. After CatchInterrupts, the first interrupt only sets the flag and ends the
 * children; the run unwinds when StopIfInterrupted throws.
 */
#include "host/system/interrupt.h"

#include <cstring>

#include "host/system/host_error.h"
#include "host/system/interrupt_state.h"

namespace interrupt {

std::atomic<bool> gInterrupted{false};
std::atomic<bool> gUnwinds{false};
SignalSafeSet<const char*> gStagedFiles;
SignalSafeSet<std::intptr_t> gChildren;
std::atomic<int> gSignal{0};
char gMessage[1024] = "gammahost: interrupted\n";

}  // namespace interrupt

using namespace interrupt;

void HandleInterrupts() { InstallHandlers(); }

void CatchInterrupts() {
    gUnwinds = true;
    InstallHandlers();
}

void StopIfInterrupted() {
    if (gInterrupted) throw HostError(kExitData, "interrupted");
}

bool Interrupted() { return gInterrupted; }

namespace {

std::string gText = "interrupted";

}  // namespace

void SetInterruptMessage(const std::string& text) {
    gText = text;
    // 13 is the prefix's 11 characters, the newline and the null, so at most 1011 characters of
    // text fill the 1024 bytes.
    const std::string line = "gammahost: " + text.substr(0, sizeof gMessage - 13) + "\n";
    const InterruptsHeld held;
    std::memcpy(gMessage, line.c_str(), line.size() + 1);
}

std::string InterruptMessage() { return gText; }

void RemovedOnInterrupt::Watch(const std::string& path) {
    // Comes first because the set was given a pointer into path_, which the assignment below may
    // invalidate.
    Stop();
    InstallHandlers();
    path_ = path;
    gStagedFiles.Add(path_.c_str());
    watched_ = true;
}

void RemovedOnInterrupt::Stop() {
    if (!watched_) return;
    gStagedFiles.Remove(path_.c_str());
    watched_ = false;
}

void WatchChild(std::intptr_t child) {
    InstallHandlers();
    gChildren.Add(child);
    // An interrupt that came while the child was being started found it
    // not yet watched.
    if (gInterrupted) EndChild(child);
}

void UnwatchChild(std::intptr_t child) { gChildren.Remove(child); }
