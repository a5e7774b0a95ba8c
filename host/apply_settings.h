#pragma once

#include <string>
#include <vector>

#include "host/options.h"
#include "host/plugin_host.h"

// Applies the settings file (every row found in it, in row order) and then
// every --set in the order given, each through its row's change handler or
// into its storage. Both follow the same rules: a value with a decimal
// point is in the setting's unit, one without is the stored integer; a
// value outside the row's range is a usage error unless options.unchecked.
// Returns notes for the user: values that were probably meant otherwise,
// values a handler moved, keys the file has that no setting has.
std::vector<std::string> ApplySettings(PluginHost& host, const Options& options);

// "Gamma=1.300 bUseStoredTable=0 ...": the settings as they stand.
std::string DescribeSettings(const PluginHost& host);
