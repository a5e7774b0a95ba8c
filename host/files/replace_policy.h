// Which files a run may replace: an existing output is replaced only when
// the command line says so (-y) or the user says so when asked; -n never
// replaces one. Decided once, before the command does anything, for every
// file it is to write; StagedWrite's Commit then renames over a file only
// where that was decided, and otherwise so that a file that appeared under
// the name meanwhile is kept.
#pragma once

#include <string>
#include <vector>

enum class Replace { kAsk, kYes, kNo };

// For each of the names (standard output, devices and FIFOs left aside)
// that stands as a file already: allowed with kYes; asked about on the
// terminal with kAsk ("File 'x' already exists. Overwrite? [y/N] "), and
// refused where there is none to ask on or the answer is not yes; refused
// with kNo. A refusal is HostError(kExitUsage) naming -y.
void DecideReplacing(const std::vector<std::string>& names, Replace mode);

// Whether the file at path (the name a staged write puts its file under)
// may be replaced.
bool MayReplace(const std::string& path);
