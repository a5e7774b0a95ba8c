// Where table, ini and plot get their mapping: the module's own after the
// settings, or a table drawn through key points and put into the module
// through its stored-table path.
#pragma once

#include <string>
#include <vector>

#include "host/key_points.h"
#include "host/options.h"
#include "host/plugin_host.h"

// The points the options give: --points as parsed, or the composite curve
// of the --acv file (throws HostError(kExitData) for a file it cannot use).
std::vector<KeyPoint> OptionKeyPoints(const Options& options);

// The mapping the command shows. With key points the table never goes
// through the curve settings: it is loaded into the module from a private
// gamma.ini and checked entry by entry.
Mapping CommandMapping(PluginHost& host, const Options& options);

// "0/0 64/80 255/255, pchip" (and the curves file's name).
std::string DescribeKeyPoints(const Options& options);
