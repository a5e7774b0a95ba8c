// gammahost: a command-line host for the Gamma Filter plug-in. It reaches
// the plug-in only through the module's export, as a host application does.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/cli/dispatch.h"
#include "host/cli/help.h"
#include "host/cli/parse_options.h"
#include "host/system/console.h"
#include "host/system/environment.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

#if defined(_WIN32)
#include "host/system/windows_api.h"
#endif

namespace {

// An interrupt is said in its own words, and ends the process as it would.
void EndIfInterrupted() {
    if (!Interrupted()) return;
    ReportError(InterruptMessage());
    EndAsInterrupted();
}

int Fail(const HostError& e) {
    EndIfInterrupted();
    ReportError(e.what());
    return e.code();
}

// A command line it cannot read: the message and how to write it.
int FailUsage(const HostError& e, const std::vector<std::string>& args) {
    const CommandEntry* c = args.empty() ? nullptr : FindCommand(args[0]);
    Fail(e);
    ErrorLine(c != nullptr ? "usage: " + UsageLine(*c) : "gammahost help lists the commands");
    return e.code();
}

int Main(const std::vector<std::string>& args) {
    // Every output ends its lines with "\n" alone, on both targets.
    PrepareStandardStreams();
    HandleInterrupts();
    CommandLine line;
    const bool overall = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
    const bool version = args.size() == 1 && args[0] == "--version";
    if (!overall && !version) {
        try {
            line = ParseCommandLine(args);
        } catch (const HostError& e) {
            return FailUsage(e, args);
        }
    }
    try {
        if (overall)
            PrintHelp(OverallHelp());
        else if (version)
            PrintHelp("gammahost " GF_VERSION "\n");
        else if (line.options.help)
            PrintHelp(CommandHelp(*line.command));
        else
            RunCommand(*line.command, line.options);
        return 0;
    } catch (const HostError& e) {
        return Fail(e);
    } catch (const std::exception& e) {
        EndIfInterrupted();
        ReportError(e.what());
        return kExitData;
    }
}

}  // namespace

// Windows hands over the arguments in UTF-16, which holds every name;
// inside, everything is UTF-8.
#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
    return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
