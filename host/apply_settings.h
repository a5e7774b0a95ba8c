#pragma once

#include "host/options.h"
#include "host/plugin_host.h"

// Applies the settings file (every row found in it, in row order) and then
// every --set in the order given, each through its row's change handler or
// into its storage.
void ApplySettings(PluginHost& host, const Options& options);

// "Gamma=1.300 bUseStoredTable=0 ...": the settings as they stand.
std::string DescribeSettings(const PluginHost& host);
