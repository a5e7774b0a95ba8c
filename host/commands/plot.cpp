// gammahost plot: the table as an SVG plot.
#include <string>

#include "host/commands/commands.h"
#include "host/commands/table_source.h"
#include "host/files/staged_write.h"
#include "host/module/apply_settings.h"
#include "host/module/setting_keys.h"
#include "host/render/curve_plot.h"
#include "tone/stored_table_file.h"

void RunPlot(PluginHost& host, const Options& options) {
    const bool drawn = DrawsKeyPoints(options);
    // A stored table owes nothing to the gamma and the levels.
    const bool stored = !drawn && StoredTableOn(host);
    const CommandTable source = CommandMapping(host, options);
    CurvePlot plot;
    plot.title =
        std::string(host.info().pszFilterName ? host.info().pszFilterName : "") + " mapping";
    plot.subtitle = drawn    ? "key points " + source.pointsText
                    : stored ? std::string("the stored table, from ") + kStoredTableFile
                             : DescribeSettings(host, {kGammaKey, kBlackLevelKey, kWhiteLevelKey});
    if (!drawn && options.range == OutputRange::kVideo) plot.subtitle += ", into 16..235";
    plot.table = source.table;
    plot.points = source.points;
    const int black = host.FindRow(kBlackLevelKey), white = host.FindRow(kWhiteLevelKey);
    plot.showLevels = !drawn && !stored && black >= 0 && white >= 0;
    if (plot.showLevels) {
        plot.blackLevel = host.Value(black);
        plot.whiteLevel = host.Value(white);
    }
    WriteText(options.output, CurvePlotSvg(plot));
}
