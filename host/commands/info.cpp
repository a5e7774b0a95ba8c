// gammahost info: the filter and its five settings, as the module describes them.
#include "host/commands/commands.h"

#include "host/files/staged_write.h"
#include "host/module/setting_value.h"
#include "host/system/console.h"

namespace {

// A kind not listed becomes "unknown" rather than an error; RunInfo prints its number beside the
// name, so it can still be told.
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

// Gathers the whole report in one string, so that it passes through Printable and is written in
// one go.
void RunInfo(PluginHost& host, const Options&) {
    const FilterPluginInfo& info = host.info();
    // A null name or caption is shown as empty text, because building a std::string from a null
    // pointer is undefined.
    std::string out = "module:  " + host.modulePath() + "\n" +
                      "filter:  " + std::string(info.pszFilterName ? info.pszFilterName : "") +
                      "\n" +
                      "menu:    " + std::string(info.pszMenuCaption ? info.pszMenuCaption : "") +
                      "\n" + "enabled: " + std::to_string(info.bEnabled) + "\n" + "settings:\n";
    for (int r = 0; r < kSettingCount; ++r) {
        const FilterSetting& s = host.row(r);
        // Each row's values are formatted with that row's own divisor, so current, initial, range
        // and step read in the same unit.
        auto v = [&](std::int32_t x) { return FormatSettingValue(x, s.nDivisor); };
        // Rows are counted from 0 in the module but numbered from 1 here. The current value is
        // read through a pointer, so it is the one in force now, and may differ from the initial
        // one.
        out += "  " + std::to_string(r + 1) + ". " + s.pszLabel + "\n" + "     kind " +
               std::to_string(s.nKind) + " (" + KindName(s.nKind) + "), current " +
               v(*s.pCurrentValue) + ", initial " + v(s.nInitialValue) + ", range " +
               v(s.nMinimum) + " to " + v(s.nMaximum) + ", step " + v(s.nIncrement) + ", divisor " +
               std::to_string(s.nDivisor) + "\n" + "     stored as [" +
               (s.pszSection ? s.pszSection : "") + "] " + s.pszKey +
               (s.pfnChangeHandler ? ", change handler" : ", no change handler") + "\n";
    }
    // The module's own strings and its path, as any text from a file.
    WriteText("", Printable(out));
}
