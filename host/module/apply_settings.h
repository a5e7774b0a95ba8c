#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "host/module/plugin_host.h"

struct SettingAssignment {
    std::string key, value;
};

// The settings a run applies: a host's settings file, then --set in order.
struct SettingsRequest {
    std::string file;                     // "" none
    std::vector<SettingAssignment> sets;  // in the order given
    bool unchecked = false;               // values outside a row's range pass through
};

// Applies the settings file (every row found in it, in row order) and then
// every --set in the order given, each through its row's change handler or
// into its storage. Both follow the same rules: a value with a decimal
// point is in the setting's unit, one without is the stored integer; a
// value outside the row's range is a usage error unless request.unchecked.
// Returns notes for the user: stored integers explained, values a handler
// moved. A key the file has that no setting has is a warning, said at once;
// an integer on the command line that reads two ways or leaves the picture
// almost black is a usage error.
std::vector<std::string> ApplySettings(PluginHost& host, const SettingsRequest& request);

// "Gamma=1.300 bUseStoredTable=0 ...": the settings as they stand, or
// only those with these keys, in this order.
std::string DescribeSettings(const PluginHost& host, std::initializer_list<const char*> keys = {});
