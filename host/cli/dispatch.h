// Runs a parsed command line: refuses to write a file it reads, makes the
// module ready where the command wants it, and calls the command.
#pragma once

#include "host/cli/command_table.h"

void RunCommand(const CommandEntry& command, const Options& options);
