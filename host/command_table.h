// Every gammahost command and option in one place: the parser, the
// option gating, the --help text and the dispatcher all read these tables.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"

class PluginHost;

struct OptionEntry {
    std::string_view name;   // "--size"
    std::string_view value;  // "WxH"; empty for a flag
    bool repeatable;         // otherwise a second one is a usage error
    std::string_view group;  // "SETTINGS": commands take the group as one
    std::string_view help;
    void (*store)(Options& options, const std::string& value);
};

// With the module loaded, settings applied and the table refreshed.
using ModuleHandler = void (*)(PluginHost& host, const Options& options);
// Without a module, or loading it itself (OpenModule).
using PlainHandler = void (*)(const Options& options);

struct CommandEntry {
    std::string_view name;
    // In order; "[NAME]" is optional and only optional ones may follow it.
    std::vector<std::string_view> positionals;
    // Option names or group names it takes, and those it requires.
    std::vector<std::string_view> options;
    std::vector<std::string_view> required;
    std::string_view summary;
    ModuleHandler withModule;  // exactly one of the two handlers is set
    PlainHandler plain;
    bool switchesFilterOn;  // unless the settings say otherwise
};

std::span<const CommandEntry> Commands();
std::span<const OptionEntry> OptionTable();

// Null when there is no such command or option.
const CommandEntry* FindCommand(std::string_view name);
const OptionEntry* FindOption(std::string_view name);

// Whether the command takes the option, itself or through its group.
bool Takes(const CommandEntry& command, const OptionEntry& option);

// "gammahost run MODULE --size WxH [--input FILE] ... [SETTINGS]"
std::string UsageLine(const CommandEntry& command);
// The usage line, the summary and every option the command takes.
std::string CommandHelp(const CommandEntry& command);
// Every command's usage line and summary, and the option groups.
std::string OverallHelp();

// Loads the module, switches the filter on where the command does, applies
// the settings and refreshes the table, as a host does before a frame.
std::unique_ptr<PluginHost> OpenModule(const Options& options);

// Runs the parsed command through its handler.
void RunCommand(const Options& options);
