// Every gammahost command and option in one table, as data: the parser,
// the option rules, the same-file guard, the --help text and dispatch all
// read these rows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/options.h"

class PluginHost;

struct OptionEntry {
    std::string_view name;   // "--size"
    std::string_view value;  // "WxH"; empty for a flag
    bool repeatable;         // otherwise a second one is a usage error
    std::string_view group;  // "SETTINGS": commands take the group as one
    std::string_view help;
    void (*store)(Options& options, const std::string& value);
    // What holds when it is not given ("standard output"); "" nothing to say.
    std::string_view absent = {};
};

// What an option means to one command when it is not given, where that
// differs from the option's own `absent`.
struct OptionDefault {
    std::string_view option;
    std::string_view absent;
};

// How options given together relate; checked once the whole line is read.
// Names are options or groups; a group counts as given when one of its
// options is.
struct OptionRule {
    enum Kind {
        kExcludes,  // `option` and `other` cannot both be given
        kNeeds,     // `option` only with one of `others`
    } kind;
    std::string_view option;
    std::vector<std::string_view> others;
    std::string_view message;
};

// The files a command names, for the guard that refuses to write what it
// reads.
enum class FileRole {
    kModule,    // MODULE, or --module
    kSettings,  // --settings ("-": standard input)
    kInput,     // INPUT or --input ("-": standard input)
    kCurves,    // --acv
    kOutput,    // OUTPUT or --output; standard output when not given or "-"
    kPlot,      // --plot
};

// When a command runs: with the module loaded, the filter switched on
// where the row says, the settings applied and the table refreshed; or
// without one (help, or a command that loads the module itself).
enum class ModuleUse { kLoaded, kNone };

// host is null for ModuleUse::kNone.
using CommandHandler = void (*)(PluginHost* host, const Options& options);

struct CommandEntry {
    std::string_view name;
    // In order; "[NAME]" is optional and only optional ones may follow it.
    std::vector<std::string_view> positionals = {};
    // Option names or group names it takes, and those it requires.
    std::vector<std::string_view> options = {};
    std::vector<std::string_view> required = {};
    std::vector<OptionRule> rules = {};
    std::vector<OptionDefault> defaults = {};
    std::vector<FileRole> reads = {}, writes = {};
    // Reads standard input when no input file is named.
    bool defaultsToStandardInput = false;
    // Everything after "--" goes to the video encoder.
    bool encoderOptions = false;
    // A first operand more than `positionals` is the module, as --module
    // gives it: the form of the command line before --module.
    bool moduleOperand = false;
    std::string_view summary = {};
    ModuleUse module = ModuleUse::kNone;
    CommandHandler run = nullptr;
    bool switchesFilterOn = false;  // unless the settings say otherwise
};

std::span<const CommandEntry> Commands();
std::span<const OptionEntry> OptionTable();

// Null when there is no such command or option.
const CommandEntry* FindCommand(std::string_view name);
const OptionEntry* FindOption(std::string_view name);

// Whether the command takes the option, itself or through its group.
bool Takes(const CommandEntry& command, const OptionEntry& option);
// Whether the command must be given it.
bool Requires(const CommandEntry& command, const OptionEntry& option);
// What holds for the command when the option is not given; "" nothing.
std::string_view AbsentMeaning(const CommandEntry& command, const OptionEntry& option);
