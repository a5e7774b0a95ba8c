#include "host/cli/help.h"

#include "host/files/staged_write.h"
#include "host/system/host_error.h"

namespace {

constexpr std::string_view kEncoderOptions = "[-- VIDEO-ENCODER-OPTIONS...]";

std::string OptionUsage(const OptionEntry& o) {
    return std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
}

// "  --size WxH          the frame size ..."
std::string OptionLine(const OptionEntry& o) {
    std::string left = "  " + OptionUsage(o);
    left.resize(left.size() < 22 ? 22 : left.size() + 1, ' ');
    return left + std::string(o.help) + "\n";
}

bool Required(const CommandEntry& command, std::string_view name) {
    for (std::string_view r : command.required)
        if (r == name) return true;
    return false;
}

}  // namespace

std::string UsageLine(const CommandEntry& command) {
    std::string line = "gammahost " + std::string(command.name);
    for (std::string_view p : command.positionals) line += " " + std::string(p);
    for (std::string_view r : command.required) line += " " + OptionUsage(*FindOption(r));
    for (std::string_view n : command.options) {
        if (Required(command, n)) continue;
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
        if (!any) out += "options:\n";
        any = true;
        out += OptionLine(o);
    }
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
        out += OptionLine(o);
    }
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
