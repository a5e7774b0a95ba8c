// gammahost: a command-line host for the Gamma Filter plug-in. It reaches
// the plug-in only through the module's export, as a host application does.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/command_table.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/output_file.h"

namespace {

int Fail(const HostError& e) {
    std::fprintf(stderr, "gammahost: %s\n", e.what());
    return e.code();
}

// A command line it cannot read: the message and how to write it.
int FailUsage(const HostError& e, const std::vector<std::string>& args) {
    const CommandSpec* c = args.empty() ? nullptr : FindCommand(args[0]);
    Fail(e);
    if (c != nullptr)
        std::fprintf(stderr, "usage: %s\n", UsageLine(*c).c_str());
    else
        std::fputs("gammahost help lists the commands\n", stderr);
    return e.code();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Every output ends its lines with "\n" alone, on both targets.
    UseBinaryStdio();
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(OverallHelp().c_str(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::fputs("gammahost " GF_VERSION "\n", stdout);
        return 0;
    }
    Options options;
    try {
        options = ParseOptions(args);
    } catch (const HostError& e) {
        return FailUsage(e, args);
    }
    if (options.help) {
        std::fputs(CommandHelp(*options.command).c_str(), stdout);
        return 0;
    }
    try {
        RunCommand(options);
        return 0;
    } catch (const HostError& e) {
        return Fail(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gammahost: %s\n", e.what());
        return kExitData;
    }
}
