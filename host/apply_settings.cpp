#include "host/apply_settings.h"

#include <filesystem>
#include <system_error>

#include "host/host_error.h"
#include "host/setting_value.h"

#include "platform/windows_api.h"

namespace {

// A host keeps each setting under its row's section and key. A key that is
// absent (or has no value) gives back the default, so two lookups with
// different defaults tell it from a stored value.
bool ReadStored(const std::string& file, const FilterSetting& row, std::int32_t* value) {
    const UINT a = GetPrivateProfileIntA(row.pszSection, row.pszKey, 0, file.c_str());
    const UINT b = GetPrivateProfileIntA(row.pszSection, row.pszKey, 1, file.c_str());
    if (a != b) return false;
    *value = static_cast<std::int32_t>(a);
    return true;
}

}  // namespace

void ApplySettings(PluginHost& host, const Options& options) {
    if (!options.settingsFile.empty()) {
        std::error_code ec;
        // Windows looks for a file named without a directory in its own
        // directory; a host's settings file is named in full.
        const auto file = std::filesystem::absolute(options.settingsFile, ec);
        if (ec || !std::filesystem::is_regular_file(file, ec))
            throw HostError(kExitData, "cannot read settings file " + options.settingsFile);
        const std::string path = file.string();
        for (int r = 0; r < kSettingCount; ++r) {
            std::int32_t v;
            if (host.row(r).pszSection == nullptr || !ReadStored(path, host.row(r), &v)) continue;
            host.Apply(r, v);
        }
    }
    for (const SettingAssignment& s : options.sets) {
        const int r = host.RowOrThrow(s.key);
        host.Apply(r, ParseSettingValue(s.value, host.row(r).nDivisor));
    }
}

std::string DescribeSettings(const PluginHost& host) {
    std::string out;
    for (int r = 0; r < kSettingCount; ++r) {
        if (r) out += ' ';
        out += std::string(host.row(r).pszKey) + "=" +
               FormatSettingValue(host.Value(r), host.row(r).nDivisor);
    }
    return out;
}
