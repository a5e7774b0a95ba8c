#pragma once

#include "host/options.h"

// Refuses (HostError, exit 2) a command line whose output, named or
// standard output, is a file the command reads: the input (named or
// standard input), the module, or the settings file. Writing it would
// empty it before it is read, feed the run its own output without end, or
// break the loaded module. Only regular files are compared: /dev/null
// given twice, or one terminal, is fine. Runs before anything is opened
// for writing.
void RefuseSameFiles(const Options& options);
