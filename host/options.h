// gammahost's command line, as the command table reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommandSpec;

struct SettingAssignment {
    std::string key, value;
};

struct Options {
    const CommandSpec* command = nullptr;
    std::string module;
    std::string topic;                    // help's COMMAND
    int width = 0, height = 0;            // 0 when --size was not given
    std::vector<SettingAssignment> sets;  // --set, in the order given
    std::string settingsFile;
    std::string input, output;  // empty: standard input and output
    std::int64_t frames = -1;   // -1: all
    bool help = false;          // COMMAND --help
    bool quiet = false;         // no progress line
    bool unchecked = false;     // values outside a setting's range pass through
};

// Throws HostError(kExitUsage) with a message for anything it cannot use.
// Options after the command are taken in any order, between positional
// arguments too; "--help" makes every other requirement moot.
Options ParseOptions(const std::vector<std::string>& args);
