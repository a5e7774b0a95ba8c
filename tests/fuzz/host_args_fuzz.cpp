// gammahost's command line, setting values and settings files: a clear
// error or a usable result, never a crash. Accepted setting values must
// read back the same when formatted.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "host/cli/parse_options.h"
#include "host/module/apply_settings.h"
#include "host/module/plugin_host.h"
#include "host/module/setting_value.h"
#include "host/system/host_error.h"

namespace {

std::unique_ptr<PluginHost> host;
std::string settingsPath;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host = std::make_unique<PluginHost>(GF_MODULE_PATH);
    settingsPath = (std::filesystem::temp_directory_path() /
                    ("gf-host-fuzz-" + std::to_string(getpid()) + ".ini"))
                       .string();
    // libFuzzer ends a timed run through exit(): the file goes with it.
    std::atexit([] { std::filesystem::remove(settingsPath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);

    // A command line, one argument a line.
    std::vector<std::string> args;
    const std::string line = in.ConsumeRandomLengthString(256);
    std::string current;
    for (char c : line) {
        if (c == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) args.push_back(current);
    CommandLine parsedLine;
    bool parsed = false;
    try {
        parsedLine = ParseCommandLine(args);
        parsed = true;
    } catch (const HostError& e) {
        Check(e.code() == kExitUsage && e.what()[0] != '\0');
    }
    const Options& options = parsedLine.options;
    // The module may be left out: the one installed with gammahost is found later.
    if (parsed && !options.help)
        Check(options.width % 2 == 0 && options.width >= 0 && options.height >= 0);

    // A setting value against a divisor.
    const std::int32_t divisor = in.PickValueInArray<std::int32_t>({1, 10, 1000, 3, 0, -5});
    const std::string text = in.ConsumeRandomLengthString(24);
    try {
        const std::int32_t v = ParseSettingValue(text, divisor);
        if (divisor == 1 || divisor == 10 || divisor == 1000) {
            const std::string shown = FormatSettingValue(v, divisor);
            Check(ParseSettingValue(shown, divisor) == v);
        }
    } catch (const HostError& e) {
        Check(e.code() == kExitUsage && e.what()[0] != '\0');
    }

    // A host's settings file, applied through the real module.
    {
        std::ofstream(settingsPath, std::ios::binary | std::ios::trunc)
            << in.ConsumeRemainingBytesAsString();
    }
    SettingsRequest apply;
    apply.file = settingsPath;
    try {
        ApplySettings(*host, apply);
        host->Refresh();
    } catch (const HostError& e) {
        Check(e.what()[0] != '\0');
    }
    return 0;
}
