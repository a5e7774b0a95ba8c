// Where table, ini, plot, filter and preview get their table, chosen in one
// place: the module's own after the settings, or a table made here (drawn
// through key points, or the settings' one scaled by --range video) and put
// into the module through its stored-table path, so that the module itself
// proves it can give it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/commands/options.h"
#include "host/module/plugin_host.h"
#include "host/system/private_directory.h"
#include "host/tables/key_points.h"

// How long a table made here is kept where the module loads it from.
enum class TableUse {
    kLoad,  // table, ini, plot: while the module loads it
    // filter and preview: a private directory holding it stays current for
    // the whole run, as a host application's folder would
    kClipRun,
};

class TableSource {
  public:
    TableSource(TableSource&&) = default;

    // The table the module applies while it is on.
    const LumaTable& table() const { return table_; }
    // The key points (from --points, or the curves file read once); empty
    // unless the table is drawn through them.
    const std::vector<KeyPoint>& points() const { return points_; }
    // The gamma and levels settings shaped the table (the module's stored
    // table and key points owe nothing to them).
    bool fromCurveSettings() const { return fromCurveSettings_; }

    // plot's subtitle: "key points c.acv: 0/0 64/80 255/255, natural", "the
    // stored table, from gamma.ini" or the curve settings, and ", into
    // 16..235" after --range video.
    std::string PlotSubtitle(const PluginHost& host) const;
    // The after half of preview's picture: "points 0/0 64/80 255/255, pchip",
    // "curves file c.acv natural", "stored table gamma.ini" or "Gamma 1.00
    // levels 0 to 255", with what --range video did.
    std::string PictureLabel(const PluginHost& host) const;

  private:
    friend TableSource ChooseTable(PluginHost& host, Options& options, TableUse use);
    TableSource() = default;

    LumaTable table_{};
    std::vector<KeyPoint> points_;
    bool fromCurveSettings_ = false, videoRange_ = false;
    // Empty for the curve settings, described as they are when asked.
    std::string plotSubtitle_, pictureLabel_;
    std::unique_ptr<PrivateDirectory> dir_;
    std::unique_ptr<CurrentDirectoryScope> inside_;  // ends before dir_
};

// The table the options ask for, in the module and checked there entry by
// entry when made here. With kClipRun a made table's private directory stays
// current while the record lives, so the relative paths in options are made
// absolute (after a curves file is read), and a note says which table it is.
// A curves file it cannot use, or a table the module loads as another, throws
// HostError(kExitData).
TableSource ChooseTable(PluginHost& host, Options& options, TableUse use);
