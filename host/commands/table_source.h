// Where table, ini, plot, filter and preview get their table: the module's own after the
// settings, or a table drawn through key points and put into the module
// through its stored-table path.
#pragma once

#include <string>
#include <vector>

#include "host/commands/options.h"
#include "host/module/plugin_host.h"
#include "host/tables/key_points.h"

struct CommandTable {
    LumaTable table{};
    // With key points: the points (from --points, or the curves file read
    // once) and "c.acv: 0/0 64/80 255/255, pchip". Empty otherwise.
    std::vector<KeyPoint> points;
    std::string pointsText;
};

// With key points the table never goes through the curve settings: it is
// loaded into the module from a private gamma.ini and checked entry by
// entry. So is the table scaled into video range by --range video. A curves file it cannot use
// throws HostError(kExitData).
CommandTable CommandMapping(PluginHost& host, const Options& options);

// The table through the key points the options give (DrawsKeyPoints),
// not yet in the module.
CommandTable DrawKeyPointTable(const Options& options);
