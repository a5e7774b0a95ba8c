// gammahost plot: the table as an SVG plot.
#include <string>

#include "host/commands/commands.h"
#include "host/commands/table_source.h"
#include "host/files/staged_write.h"
#include "host/module/setting_keys.h"
#include "host/render/curve_plot.h"

void RunPlot(PluginHost& host, const Options& given) {
    Options options = given;
    const TableSource source = ChooseTable(host, options, TableUse::kLoad);
    CurvePlot plot;
    plot.title =
        std::string(host.info().pszFilterName ? host.info().pszFilterName : "") + " mapping";
    plot.subtitle = source.PlotSubtitle(host);
    plot.table = source.table();
    plot.points = source.points();
    const int black = host.FindRow(kBlackLevelKey), white = host.FindRow(kWhiteLevelKey);
    // Key points and a stored table owe nothing to the gamma and the levels.
    plot.showLevels = source.fromCurveSettings() && black >= 0 && white >= 0;
    if (plot.showLevels) {
        plot.blackLevel = host.Value(black);
        plot.whiteLevel = host.Value(white);
    }
    WriteText(options.output, CurvePlotSvg(plot));
}
