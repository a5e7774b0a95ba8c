// A table from key points, or one scaled into video range, on a clip: put into the module through
// its stored-table path as a host application's user would put it there, a gamma.ini in the current
// directory, here a private one that stays current until the run ends.
#pragma once

#include <memory>
#include <string>

#include "host/commands/options.h"
#include "host/module/plugin_host.h"
#include "host/system/private_directory.h"
#include "host/tables/luma_table.h"

class ClipTable {
  public:
    // Without key points or --range video in the options nothing changes.
    // With them the table is drawn (or the settings' one scaled) (the curves file read from the
    // current directory), the relative paths in options made absolute, since the files are no
    // longer found from the current directory, and the table loaded and
    // checked; a note says which table it is.
    ClipTable(PluginHost& host, Options& options);
    ClipTable(ClipTable&&) = default;

    // "points 0/0 64/80 255/255, pchip" or "curves file c.acv natural", for
    // a picture's label; "" when the settings give the table.
    const std::string& label() const { return label_; }
    // The table the module applies while it is on.
    const LumaTable& table() const { return table_; }
    // --range video: the table was scaled into 16..235.
    bool videoRange() const { return videoRange_; }
    // The settings chose a stored table before any of this.
    bool storedTableGiven() const { return storedTableGiven_; }

  private:
    LumaTable table_{};
    bool videoRange_ = false, storedTableGiven_ = false;
    std::unique_ptr<PrivateDirectory> dir_;
    std::unique_ptr<CurrentDirectoryScope> inside_;  // ends before dir_
    std::string label_;
};
