/*
 * Chooses between the module's own mapping and a table computed from key points, and describes
 * those points as text. A curves file takes precedence over points in the options, and is read
 * anew on each OptionKeyPoints call.
 */
#include "host/table_source.h"

#include "host/curves_file.h"
#include "host/stored_table_check.h"

std::vector<KeyPoint> OptionKeyPoints(const Options& options) {
    return options.curvesFile.empty() ? options.points : ReadCurvesFile(options.curvesFile);
}

Mapping CommandMapping(PluginHost& host, const Options& options) {
    if (!DrawsKeyPoints(options)) return ReadMapping(host.info());
    const Mapping table = KeyPointTable(OptionKeyPoints(options), options.interpolation);
    // The table is returned only after this call, so an exception from it leaves the command
    // without a mapping.
    LoadThroughStoredTable(host, table);
    return table;
}

std::string DescribeKeyPoints(const Options& options) {
    std::string out = options.curvesFile.empty() ? "" : options.curvesFile + ": ";
    const std::vector<KeyPoint> points = OptionKeyPoints(options);
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k) out += ' ';
        out += std::to_string(points[k].input) + "/" + std::to_string(points[k].output);
    }
    return out + ", " + InterpolationName(options.interpolation);
}
