/*
 * Turns the argument list into an Options record, guided by the command's entry in the command
 * table. One pass stores positionals and options as they come; checks for what is missing and for
 * combinations follow, since they need the whole line. Any misuse leaves through Usage as a
 * HostError.
 */
#include "host/options.h"

#include <set>

#include "host/command_table.h"
#include "host/host_error.h"
#include "host/option_values.h"

namespace {

[[noreturn]] void Usage(const std::string& message) { throw HostError(kExitUsage, message); }

// Where each positional argument's value goes.
std::string& PositionalField(Options& o, std::string_view name) {
    // Brackets mark an optional argument and are stripped, so "[INPUT]" and "INPUT" share a field.
    // The name must not be empty.
    if (name.front() == '[') name = name.substr(1, name.size() - 2);
    if (name == "MODULE") return o.module;
    if (name == "INPUT") return o.input;
    if (name == "OUTPUT") return o.output;
    if (name == "COMMAND") return o.topic;
    throw std::logic_error("no field for positional " + std::string(name));
}

// A bare "--", "-" or "-x" is not an option here and is handled as a positional.
bool IsOption(const std::string& a) { return a.size() > 2 && a.compare(0, 2, "--") == 0; }

// The command passes everything after "--" on to an encoder.
bool TakesEncoderOptions(const CommandEntry& c) {
    return !c.positionals.empty() && c.positionals.back().rfind("[-- ", 0) == 0;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    if (args.empty()) Usage("no command given");
    Options o;
    o.command = FindCommand(args[0]);
    if (o.command == nullptr) Usage("unknown command \"" + args[0] + "\"");
    const CommandEntry& c = *o.command;
    const std::string name(c.name);

    std::set<std::string_view> seen;
    std::size_t positional = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--" && TakesEncoderOptions(c)) {
            o.encoderOptions.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            if (o.encoderOptions.empty()) Usage(name + ": no encoder options after --");
            break;
        }
        if (!IsOption(a)) {
            // The "[-- " entry describes the encoder tail, so no ordinary argument may fill it.
            if (positional >= c.positionals.size() ||
                c.positionals[positional].rfind("[-- ", 0) == 0)
                Usage(name + ": unexpected argument \"" + a + "\"");
            const std::string_view slot = c.positionals[positional++];
            if (a.empty()) Usage(name + ": no " + std::string(slot) + " given");
            PositionalField(o, slot) = a;
            continue;
        }
        const OptionEntry* option = FindOption(a);
        if (option == nullptr || !Takes(c, *option))
            Usage(name + ": unexpected argument \"" + a + "\"");
        // Records the table's name for the option, which the required check below looks up.
        // Repeating a flag that takes no value is harmless; a second value needs a repeatable
        // option.
        const bool again = !seen.insert(option->name).second;
        if (again && !option->repeatable && !option->value.empty())
            Usage(name + ": " + a + " given twice; it takes one value");
        std::string value;
        if (!option->value.empty()) {
            if (i + 1 >= args.size()) Usage(name + ": " + a + " needs a value");
            // The next argument is taken whatever it looks like, even if it starts with "--".
            value = args[++i];
        }
        option->store(o, value);
    }
    // Help skips the checks below, but errors met during the pass have already been thrown.
    if (o.help) return o;

    // Positionals fill in order, so those left over start at this index; only unbracketed ones are
    // required.
    for (std::size_t p = positional; p < c.positionals.size(); ++p) {
        if (c.positionals[p].front() != '[')
            Usage(name + ": no " + std::string(c.positionals[p]) + " given");
    }
    for (std::string_view r : c.required) {
        if (seen.count(r) == 0) {
            const OptionEntry& option = *FindOption(r);
            Usage(name + ": " + std::string(option.name) + " " + std::string(option.value) +
                  " is required");
        }
    }
    CheckOptionCombinations(o);
    return o;
}
