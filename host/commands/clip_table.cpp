/*
 * Settles which luma table a clip run uses and, when it is drawn from key points or scaled into
 * video range, loads it into the module as a stored table. The constructor does all the work, and
 * its order matters: whatever depends on the old current directory comes before the change to the
 * private one.
 */
#include "host/commands/clip_table.h"

#include "host/commands/table_source.h"
#include "host/module/stored_table_check.h"
#include "host/system/console.h"
#include "host/system/paths.h"
#include "host/tables/video_range.h"
#include "tone/stored_table_file.h"

namespace {

// An empty path stays empty, so an option that was not given does not turn into a path.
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
    // Asked before the switch below, so that it tells what the settings chose.
    storedTableGiven_ = StoredTableOn(host);
    videoRange_ = options.range == OutputRange::kVideo;
    const bool points = DrawsKeyPoints(options);
    if (!points && !videoRange_) {
        table_ = ReadMapping(host.info());
        return;
    }
    std::string what;
    if (points) {
        const CommandTable drawn = DrawKeyPointTable(options);
        table_ = drawn.table;
        what = "key points " + drawn.pointsText;
        label_ = options.curvesFile.empty() ? "points " + drawn.pointsText
                                            : "curves file " + BaseName(options.curvesFile) + " " +
                                                  InterpolationName(InterpolationOf(options)) +
                                                  (videoRange_ ? ", into 16..235" : "");
    } else {
        // The label stays empty here, as the table still comes from the settings.
        table_ = IntoVideoRange(ReadMapping(host.info()));
        what = std::string(storedTableGiven_ ? "the stored table" : "the settings' curve") +
               " scaled into 16..235";
    }
    // Pointers, so that the caller's options themselves are changed.
    for (std::string* path :
         {&options.input, &options.output, &options.curvesFile, &options.ffmpegDir})
        MakeAbsolute(*path);
    dir_ = std::make_unique<PrivateDirectory>();
    WriteStoredTable(dir_->path(), table_);
    inside_ = std::make_unique<CurrentDirectoryScope>(dir_->path());
    // The module finds the file through the current directory, so this must follow both the write
    // and the change of directory.
    SwitchToStoredTable(host, table_);
    Note("the table: " + what + ", loaded by the module as the stored table from a private " +
         kStoredTableFile);
}
