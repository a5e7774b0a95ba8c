#include "host/commands/table_source.h"

#include "host/module/stored_table_check.h"
#include "host/tables/curves_file.h"
#include "host/tables/video_range.h"

CommandTable DrawKeyPointTable(const Options& options) {
    CommandTable out;
    out.points = options.curvesFile.empty() ? options.points : ReadCurvesFile(options.curvesFile);
    const Interpolation interpolation = InterpolationOf(options);
    out.table = KeyPointTable(out.points, interpolation);
    if (options.range == OutputRange::kVideo) out.table = IntoVideoRange(out.table);
    out.pointsText = options.curvesFile.empty() ? "" : options.curvesFile + ": ";
    for (std::size_t k = 0; k < out.points.size(); ++k) {
        if (k) out.pointsText += ' ';
        out.pointsText +=
            std::to_string(out.points[k].input) + "/" + std::to_string(out.points[k].output);
    }
    out.pointsText += ", " + std::string(InterpolationName(interpolation));
    if (options.range == OutputRange::kVideo) out.pointsText += ", into 16..235";
    return out;
}

CommandTable CommandMapping(PluginHost& host, const Options& options) {
    if (!DrawsKeyPoints(options)) {
        CommandTable out;
        out.table = ReadMapping(host.info());
        if (options.range == OutputRange::kVideo) {
            out.table = IntoVideoRange(out.table);
            LoadThroughStoredTable(host, out.table);
        }
        return out;
    }
    CommandTable out = DrawKeyPointTable(options);
    LoadThroughStoredTable(host, out.table);
    return out;
}
