/*
 * Answers four host commands: a listing of the module's settings, its 256-entry mapping as text,
 * the stored form of that mapping, and a timing of the filter. The table and the ini text both
 * start from CommandMapping, so what one prints and the other stores come from the same source.
 * Results are built as one string and handed to WriteText at the end, so an error thrown while
 * building leaves nothing half written. The benchmark works on its own two frames and does not ask
 * for a mapping.
 */
#include "host/commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/apply_settings.h"
#include "host/host_error.h"
#include "host/output_file.h"
#include "host/setting_value.h"
#include "host/stored_table_check.h"
#include "host/table_source.h"

namespace {

const char* KindName(std::int32_t kind) {
    switch (kind) {
        case kKindFilterOnOff:
            return "filter on/off";
        case kKindSwitch:
            return "switch";
        case kKindRange:
            return "range";
        default:
            return "unknown";
    }
}

}  // namespace

void RunInfo(PluginHost& host, const Options&) {
    const FilterPluginInfo& info = host.info();
    std::string out = "module:  " + host.modulePath() + "\n" +
                      "filter:  " + std::string(info.pszFilterName ? info.pszFilterName : "") +
                      "\n" +
                      "menu:    " + std::string(info.pszMenuCaption ? info.pszMenuCaption : "") +
                      "\n" + "enabled: " + std::to_string(info.bEnabled) + "\n" + "settings:\n";
    for (int r = 0; r < kSettingCount; ++r) {
        const FilterSetting& s = host.row(r);
        // Every value of a row is formatted with that row's own divisor, so current, initial,
        // limits and step read on one scale.
        auto v = [&](std::int32_t x) { return FormatSettingValue(x, s.nDivisor); };
        out += "  " + std::to_string(r + 1) + ". " + s.pszLabel + "\n" + "     kind " +
               std::to_string(s.nKind) + " (" + KindName(s.nKind) + "), current " +
               v(*s.pCurrentValue) + ", initial " + v(s.nInitialValue) + ", range " +
               v(s.nMinimum) + " to " + v(s.nMaximum) + ", step " + v(s.nIncrement) + ", divisor " +
               std::to_string(s.nDivisor) + "\n" + "     stored as [" +
               (s.pszSection ? s.pszSection : "") + "] " + s.pszKey +
               (s.pfnChangeHandler ? ", change handler" : ", no change handler") + "\n";
    }
    WriteText("", out);
}

void RunTable(PluginHost& host, const Options& options) {
    const Mapping m = CommandMapping(host, options);
    std::string out;
    for (int i = 0; i < 256; ++i) out += std::to_string(i) + " " + std::to_string(m[i]) + "\n";
    WriteText("", out);
}

void RunIni(PluginHost& host, const Options& options) {
    // A table from key points is checked through the module before a byte
    // of the output is written.
    WriteText(options.output, StoredTableText(CommandMapping(host, options)));
}

void RunBench(PluginHost& host, const Options& options) {
    const std::size_t rowBytes = static_cast<std::size_t>(options.width) * 2;
    const std::size_t size = rowBytes * static_cast<std::size_t>(options.height);
    // A negative count gives 200 and 0 is raised to 1, because the median below indexes its
    // samples and needs at least one.
    const std::int64_t frames =
        options.frames < 0 ? 200 : std::max<std::int64_t>(options.frames, 1);
    std::vector<std::uint8_t> frame = AllocateFrame(options.width, options.height);
    std::vector<std::uint8_t> copy = AllocateFrame(options.width, options.height);
    // The shift by 9 adds one every 512 bytes, without which the pattern would repeat every 256:
    // byte 0 is 0, and byte 512 is 18944 + 1, which is 1 in eight bits.
    for (std::size_t i = 0; i < size; ++i) frame[i] = static_cast<std::uint8_t>(i * 37 + (i >> 9));

    using Clock = std::chrono::steady_clock;
    std::vector<double> filter, memcpyTimes;
    for (std::int64_t n = 0; n < frames; ++n) {
        auto t0 = Clock::now();
        // The frame is not refilled between passes, so whatever ProcessFrame writes into it is the
        // input of the next pass and of the memcpy.
        host.ProcessFrame(frame.data(), static_cast<std::uint32_t>(rowBytes), options.height,
                          static_cast<std::int32_t>(rowBytes));
        auto t1 = Clock::now();
        std::memcpy(copy.data(), frame.data(), size);
        auto t2 = Clock::now();
        filter.push_back(std::chrono::duration<double>(t1 - t0).count());
        memcpyTimes.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    // Takes its samples by value, so sorting leaves the caller's order alone. With 200 samples it
    // averages the ones at 99 and 100.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double f = median(filter), c = median(memcpyTimes);
    char line[512];
    std::snprintf(line, sizeof line,
                  "frame %dx%d (%zu bytes), %lld frames\n"
                  "ProcessFrame median %.3f ms  %.1f MB/s  %.0f frames/s\n"
                  "memcpy       median %.3f ms  %.1f MB/s\n"
                  "ratio ProcessFrame / memcpy: %.2f\n",
                  options.width, options.height, size, static_cast<long long>(frames), f * 1e3,
                  size / f / 1e6, 1 / f, c * 1e3, size / c / 1e6, f / c);
    WriteText("", std::string(line));
}
