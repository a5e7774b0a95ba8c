// gammahost: a command-line host for the Gamma Filter plug-in. It reaches
// the plug-in only through the module's export, as a host application does.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/apply_settings.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/output_file.h"
#include "host/plugin_host.h"

namespace {

int Run(const std::vector<std::string>& args) {
    const Options options = ParseOptions(args);
    UseBinaryStdio();
    PluginHost host(options.module);
    // run switches the filter on unless the settings say otherwise.
    if (options.command == "run") host.SetEnabled(true);
    ApplySettings(host, options);
    // Before the first frame the table must be derived: until then it is
    // all zero.
    host.Refresh();

    if (options.command == "info")
        RunInfo(host, options);
    else if (options.command == "table")
        RunTable(host, options);
    else if (options.command == "ini")
        RunIni(host, options);
    else if (options.command == "plot")
        RunPlot(host, options);
    else if (options.command == "run")
        RunFrames(host, options);
    else if (options.command == "bench")
        RunBench(host, options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        return Run(args);
    } catch (const HostError& e) {
        std::fprintf(stderr, "gammahost: %s\n", e.what());
        if (e.code() == kExitUsage && args.empty()) std::fputs(kUsage, stderr);
        return e.code();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gammahost: %s\n", e.what());
        return kExitData;
    }
}
