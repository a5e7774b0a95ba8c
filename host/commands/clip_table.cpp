#include "host/commands/clip_table.h"

#include <filesystem>

#include "host/commands/table_source.h"
#include "host/module/stored_table_check.h"
#include "host/system/console.h"
#include "host/system/paths.h"
#include "tone/stored_table_file.h"

namespace {

void MakeAbsolute(std::string& path) {
    if (!path.empty()) path = AbsolutePath(path);
}

std::string BaseName(const std::string& path) {
    const std::u8string name = std::filesystem::path(path).filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

ClipTable::ClipTable(PluginHost& host, Options& options) {
    if (!DrawsKeyPoints(options)) return;
    const CommandTable drawn = DrawKeyPointTable(options);
    const char* interpolation = InterpolationName(InterpolationOf(options));
    if (options.curvesFile.empty()) {
        label_ = "points";
        for (const KeyPoint& p : drawn.points)
            label_ += " " + std::to_string(p.input) + "/" + std::to_string(p.output);
        label_ += std::string(" ") + interpolation;
    } else {
        label_ = "curves file " + BaseName(options.curvesFile) + " " + interpolation;
    }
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
