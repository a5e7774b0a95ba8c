#include "host/commands/clip_table.h"

#include "host/commands/table_source.h"
#include "host/module/stored_table_check.h"
#include "host/system/console.h"
#include "host/system/paths.h"
#include "tone/stored_table_file.h"

namespace {

void MakeAbsolute(std::string& path) {
    if (!path.empty()) path = AbsolutePath(path);
}

// The file's name without its folder, short enough for a label.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ClipTable::ClipTable(PluginHost& host, Options& options) {
    if (!DrawsKeyPoints(options)) return;
    const CommandTable drawn = DrawKeyPointTable(options);
    label_ = options.curvesFile.empty() ? "points " + drawn.pointsText
                                        : "curves file " + BaseName(options.curvesFile) + " " +
                                              InterpolationName(InterpolationOf(options));
    for (std::string* path :
         {&options.input, &options.output, &options.curvesFile, &options.ffmpegDir})
        MakeAbsolute(*path);
    dir_ = std::make_unique<PrivateDirectory>();
    WriteStoredTable(dir_->path(), drawn.table);
    inside_ = std::make_unique<CurrentDirectoryScope>(dir_->path());
    SwitchToStoredTable(host, drawn.table);
    Note("the table: key points " + drawn.pointsText +
         ", loaded by the module as the stored table from a private " + kStoredTableFile);
}
