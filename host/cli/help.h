// The help gammahost prints, all of it drawn from the command table.
#pragma once

#include <string>

#include "host/cli/command_table.h"

// "gammahost run MODULE --size WxH [--input FILE] ... [SETTINGS]"
std::string UsageLine(const CommandEntry& command);
// The usage line, the summary and every option the command takes.
std::string CommandHelp(const CommandEntry& command);
// Every command's usage line and summary, and the option groups.
std::string OverallHelp();

// gammahost help [COMMAND]
void RunHelp(const Options& options);

// Help or the version on standard output, the write checked as a
// command's result is: HostError when it fails (a full disk, a closed pipe).
void PrintHelp(const std::string& text);
