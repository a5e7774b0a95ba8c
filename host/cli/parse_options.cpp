/*
 * Turns the argument list into a command and its filled Options: one pass over the arguments, then
 * checks on the whole. The pass stores each option's value at once through its table entry but
 * only collects operands, since the field an operand belongs to can depend on how many there are.
 * The checks then go from the module operand to the positionals, the required options and the
 * rules between options. With --help the result is returned before those checks.
 */
#include "host/cli/parse_options.h"

#include <set>

#include "host/cli/option_values.h"
#include "host/system/host_error.h"

namespace {

[[noreturn]] void Usage(const std::string& message) { throw HostError(kExitUsage, message); }

// Where each positional argument's value goes.
std::string& PositionalField(Options& o, std::string_view name) {
    // "[COMMAND]" becomes "COMMAND", so optional and required positionals share the names below.
    if (name.front() == '[') name = name.substr(1, name.size() - 2);
    if (name == "MODULE") return o.module;
    if (name == "INPUT") return o.input;
    if (name == "OUTPUT") return o.output;
    if (name == "COMMAND") return o.topic;
    // Each call appends a new element, so call this once per operand.
    if (name == "INPUT...") return o.inputs.emplace_back();
    // A positional in the table without a field here is a programming error, so it is not reported
    // as a usage error.
    throw std::logic_error("no field for positional " + std::string(name));
}

// "--name", or one of ffmpeg's short flags we take (-y, -n).
bool IsOption(const std::string& a) {
    // The size test leaves a bare "--" to be an operand. An unknown "--name" still counts as an
    // option and is refused later, while an unknown two-character word such as "-x" is taken as an
    // operand.
    return (a.size() > 2 && a.compare(0, 2, "--") == 0) ||
           (a.size() == 2 && FindOption(a) != nullptr);
}

// An option, or a group with one of its options, was given.
bool Given(const std::set<std::string_view>& seen, std::string_view name) {
    if (seen.count(name) != 0) return true;
    for (const OptionEntry& o : OptionTable())
        if (o.group == name && seen.count(o.name) != 0) return true;
    return false;
}

// Rules name options or groups. kExcludes fails when the option and at least one of the others
// were given, kNeeds when the option was given with none of them.
void CheckRules(const CommandEntry& c, const std::set<std::string_view>& seen) {
    for (const OptionRule& rule : c.rules) {
        const bool option = Given(seen, rule.option);
        bool any = false;
        for (std::string_view other : rule.others) any = any || Given(seen, other);
        switch (rule.kind) {
            case OptionRule::kExcludes:
                if (option && any) Usage(std::string(rule.message));
                break;
            case OptionRule::kNeeds:
                if (option && !any) Usage(std::string(rule.message));
                break;
        }
    }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) Usage("no command given");
    CommandLine line;
    line.command = FindCommand(args[0]);
    if (line.command == nullptr) Usage("unknown command \"" + args[0] + "\"");
    const CommandEntry& c = *line.command;
    Options& o = line.options;
    const std::string name(c.name);

    std::set<std::string_view> seen;
    std::vector<std::string> operands;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Everything after "--" goes to the encoder unread, even words that look like options of
        // ours.
        if (a == "--" && c.encoderOptions) {
            o.encoderOptions.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            if (o.encoderOptions.empty()) Usage(name + ": no encoder options after --");
            break;
        }
        if (!IsOption(a)) {
            // A last positional "NAME..." takes every operand left.
            const bool many = !c.positionals.empty() &&
                              c.positionals.back().find("...") != std::string_view::npos;
            const std::size_t room = c.positionals.size() + (c.moduleOperand ? 1 : 0);
            if (!many && operands.size() >= room)
                Usage(name + ": unexpected argument \"" + a + "\"");
            operands.push_back(a);
            continue;
        }
        const OptionEntry* option = FindOption(a);
        if (option == nullptr || !Takes(c, *option))
            Usage(name + ": unexpected argument \"" + a + "\"");
        // Repeating a flag is harmless, but a second value would silently replace the first unless
        // the option collects them.
        const bool again = !seen.insert(option->name).second;
        if (again && !option->repeatable && !option->value.empty())
            Usage(name + ": " + a + " given twice; it takes one value");
        std::string value;
        if (!option->value.empty()) {
            if (i + 1 >= args.size()) Usage(name + ": " + a + " needs a value");
            // The next argument is the value whatever it looks like: a value starting with "--" is
            // not read as an option.
            value = args[++i];
        }
        // The store function may throw on a bad value, so only accepted options are recorded as
        // given.
        option->store(o, value);
        o.given.push_back({std::string(option->name), value, !option->value.empty()});
    }
    if (o.help) return line;

    // One operand more than the command takes: the module comes first.
    std::size_t first = 0;
    // With one positional INPUT, the operands "m a.mkv" give module "m" and INPUT "a.mkv"; "a.mkv"
    // alone goes to INPUT.
    if (c.moduleOperand && operands.size() > c.positionals.size()) {
        if (!o.module.empty())
            Usage(name + ": the module is given twice, as \"" + operands[0] + "\" and by --module");
        if (operands[0].empty()) Usage(name + ": no module given in the first operand");
        o.module = operands[first++];
    }
    std::size_t positional = 0;
    for (; first < operands.size(); ++first) {
        const std::string_view slot = c.positionals[positional];
        // A "..." slot is not passed, so the operands that follow go to it too.
        if (slot.find("...") == std::string_view::npos) ++positional;
        if (operands[first].empty()) Usage(name + ": no " + std::string(slot) + " given");
        PositionalField(o, slot) = operands[first];
    }
    for (std::size_t p = positional; p < c.positionals.size(); ++p) {
        if (c.positionals[p].front() != '[')
            Usage(name + ": no " + std::string(c.positionals[p]) + " given");
    }
    // Required names are looked up as single options, not groups: FindOption must know each one.
    for (std::string_view r : c.required) {
        if (seen.count(r) == 0) {
            const OptionEntry& option = *FindOption(r);
            Usage(name + ": " + std::string(option.name) + " " + std::string(option.value) +
                  " is required");
        }
    }
    CheckRules(c, seen);
    return line;
}
