/*
 * Usage and help text is put together from the command and option tables, so a new row appears in
 * it without a change here; only the descriptions of the setting keys are kept by hand.
 * CommandHelp joins a usage line, a summary and option lines for one command, while OverallHelp
 * runs through all commands and explains the shared settings once. These builders only return
 * strings; RunHelp and PrintHelp write them out.
 */
#include "host/cli/help.h"

#include "host/files/staged_write.h"
#include "host/module/setting_keys.h"
#include "host/system/host_error.h"

namespace {

constexpr std::string_view kEncoderOptions = "[-- VIDEO-ENCODER-OPTIONS...]";

// The module's five settings as its descriptor gives them (a test holds
// the ranges to the built module's), for help, which loads no module.
struct SettingHelp {
    const char* key;
    const char* what;
};

const SettingHelp kSettingHelp[] = {
    {kGammaKey,
     "the curve's gamma, 0.000 to 3.000 in its unit (1.6), or the stored "
     "thousandths (1600)"},
    {kBlackLevelKey, "the input level that becomes black, 0 to 255"},
    {kWhiteLevelKey, "the input level that becomes white, 0 to 255"},
    {kUseStoredTableKey, "0 to 1: 1 takes the table from gamma.ini in the current folder"},
    {kUseGammaFilterKey, "0 to 1: the filter off or on (run switches it on unless 0)"},
};

// Built by appending: GCC 12 warns falsely (-Wrestrict, "accessing
// 2147483650 or more bytes") about `" " + std::string` on i686.
std::string OptionUsage(const OptionEntry& o) {
    std::string usage(o.name);
    if (!o.value.empty()) usage.append(" ").append(o.value);
    return usage;
}

// "  --size WxH          the frame size ..."; for a command, what it means
// there when it is not given, or that it must be.
std::string OptionLine(const OptionEntry& o, const CommandEntry* command) {
    std::string left = "  " + OptionUsage(o);
    // The help column starts at 22 characters. "  --size WxH" has 12 and gets ten spaces; a left
    // part of 22 or more gets a single space, so that it never runs into its help.
    left.resize(left.size() < 22 ? 22 : left.size() + 1, ' ');
    std::string help(o.help);
    const std::string_view absent = command ? AbsentMeaning(*command, o) : o.absent;
    if (command != nullptr && Requires(*command, o))
        help += " (required)";
    else if (!absent.empty())
        help += "; " + std::string(absent) + " when not given";
    return left + help + "\n";
}

// The name may be a group, which has no option row; it then counts as not required.
bool Required(const CommandEntry& command, std::string_view name) {
    const OptionEntry* o = FindOption(name);
    return o != nullptr && Requires(command, *o);
}

std::string SettingKeys() {
    std::string out = "setting keys (in any case), their units and ranges:\n";
    for (const SettingHelp& h : kSettingHelp) {
        std::string line = std::string("  ") + h.key;
        // resize also cuts, so a key must stay under 18 characters to keep a space before its
        // description.
        line.resize(20, ' ');
        out += line + h.what + "\n";
    }
    return out;
}

}  // namespace

std::string UsageLine(const CommandEntry& command) {
    std::string line = "gammahost " + std::string(command.name);
    for (std::string_view p : command.positionals) line.append(" ").append(p);
    // Required options come first and without brackets; the loop below skips them so that none is
    // printed twice.
    for (std::string_view r : command.required)
        line.append(" ").append(OptionUsage(*FindOption(r)));
    for (std::string_view n : command.options) {
        if (Required(command, n)) continue;
        // Null here means a group, printed by its name as "[SETTINGS]".
        const OptionEntry* o = FindOption(n);
        line += " [" + (o ? OptionUsage(*o) : std::string(n)) + "]";
    }
    if (command.encoderOptions) line += " " + std::string(kEncoderOptions);
    return line;
}

std::string CommandHelp(const CommandEntry& command) {
    std::string out = "usage: " + UsageLine(command) + "\n" + std::string(command.summary) + "\n";
    bool any = false;
    for (const OptionEntry& o : OptionTable()) {
        if (o.name == "--help" || !Takes(command, o)) continue;
        // The heading waits for the first option, so a command without any gets no empty section.
        if (!any) out += "options:\n";
        any = true;
        out += OptionLine(o, &command);
    }
    // The keys are explained only where the command takes the settings group.
    for (std::string_view n : command.options)
        if (n == "SETTINGS") return out + SettingKeys();
    return out;
}

std::string OverallHelp() {
    std::string out = "usage: gammahost COMMAND ... (gammahost help COMMAND for its options)\n";
    for (const CommandEntry& c : Commands()) {
        out += "  " + UsageLine(c) + "\n      " + std::string(c.summary) + "\n";
    }
    out += "SETTINGS:\n";
    for (const OptionEntry& o : OptionTable()) {
        if (o.group != "SETTINGS") continue;
        // Without a command, the line shows the option's own wording for when it is not given.
        out += OptionLine(o, nullptr);
    }
    out += SettingKeys();
    out += "gammahost --version prints the version.\n";
    return out;
}

void RunHelp(const Options& options) {
    if (options.topic.empty()) {
        WriteText("", OverallHelp());
        return;
    }
    const CommandEntry* c = FindCommand(options.topic);
    if (c == nullptr)
        throw HostError(kExitUsage, "help: unknown command \"" + options.topic + "\"");
    WriteText("", CommandHelp(*c));
}

void PrintHelp(const std::string& text) { WriteText("", text); }
