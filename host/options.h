// gammahost's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SettingAssignment {
    std::string key, value;
};

struct Options {
    std::string command;
    std::string module;
    int width = 0, height = 0;            // 0 when --size was not given
    std::vector<SettingAssignment> sets;  // --set, in the order given
    std::string settingsFile;
    std::string input, output;  // empty: standard input and output
    std::int64_t frames = -1;   // -1: all
};

// Throws HostError(kExitUsage) with a message for anything it cannot use.
Options ParseOptions(const std::vector<std::string>& args);

extern const char kUsage[];
