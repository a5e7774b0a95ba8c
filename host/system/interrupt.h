// Ctrl+C and termination during a long run: the run stops at the next
// frame or pipe operation and unwinds, so that its temporary output is
// removed and its children are ended, instead of dying on the spot.
#pragma once

void CatchInterrupts();
bool Interrupted();
// Throws HostError when an interrupt has come.
void StopIfInterrupted();
