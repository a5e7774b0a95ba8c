// gammahost's command line, read against the command table.
#pragma once

#include <string>
#include <vector>

#include "host/cli/command_table.h"

struct CommandLine {
    const CommandEntry* command = nullptr;
    Options options;
};

// Throws HostError(kExitUsage) with a message for anything it cannot use.
// Options after the command are taken in any order, between positional
// arguments too; "--help" makes every other requirement moot.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
