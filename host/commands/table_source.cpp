/*
 * Works out the tone table for a command, together with the texts that describe it. Key points are
 * turned into a table here; otherwise the table is read from the module and, for video range,
 * scaled. A table made here is then loaded back into the module, and for a clip run it stays in a
 * private current directory as long as the TableSource lives. PlotSubtitle and PictureLabel give
 * the stored texts, or describe the module's settings when there are none.
 */
#include "host/commands/table_source.h"

#include "host/module/apply_settings.h"
#include "host/module/setting_keys.h"
#include "host/module/setting_value.h"
#include "host/module/stored_table.h"
#include "host/system/console.h"
#include "host/system/environment.h"
#include "host/tables/curves_file.h"
#include "host/tables/video_range.h"
#include "tone/stored_table_file.h"

namespace {

void MakeAbsolute(std::string& path) {
    if (!path.empty()) path = AbsolutePath(path);
}

// The file's name without its folder, short enough for a label.
std::string BaseName(const std::string& path) {
    // Either slash ends the folder part: "in/c.acv" gives "c.acv", and a path without one is
    // returned whole.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// A clip run rewrites the paths in options, so a caller must open its files from the same options
// after this returns, not from an earlier copy.
TableSource ChooseTable(PluginHost& host, Options& options, TableUse use) {
    TableSource out;
    out.videoRange_ = options.range == OutputRange::kVideo;
    const std::string range = out.videoRange_ ? ", into 16..235" : "";
    std::string what;  // the note's name for a table made here
    if (DrawsKeyPoints(options)) {
        out.points_ =
            options.curvesFile.empty() ? options.points : ReadCurvesFile(options.curvesFile);
        const Interpolation interpolation = InterpolationOf(options);
        out.table_ = KeyPointTable(out.points_, interpolation);
        // Only the table is scaled. The points keep their outputs as given, so the text lists them
        // unscaled and adds the range after them.
        if (out.videoRange_) out.table_ = IntoVideoRange(out.table_);
        std::string text = options.curvesFile.empty() ? "" : options.curvesFile + ": ";
        for (std::size_t k = 0; k < out.points_.size(); ++k) {
            if (k) text += ' ';
            text +=
                std::to_string(out.points_[k].input) + "/" + std::to_string(out.points_[k].output);
        }
        text += ", " + std::string(InterpolationName(interpolation)) + range;
        what = out.plotSubtitle_ = "key points " + text;
        out.pictureLabel_ = options.curvesFile.empty()
                                ? "points " + text
                                : "curves file " + BaseName(options.curvesFile) + " " +
                                      InterpolationName(interpolation) + range;
    } else {
        // Asked before a scaled table switches the stored table on.
        const bool stored = StoredTableOn(host);
        out.fromCurveSettings_ = !stored;
        if (stored) {
            out.plotSubtitle_ = std::string("the stored table, from ") + kStoredTableFile + range;
            out.pictureLabel_ = std::string("stored table ") + kStoredTableFile +
                                (out.videoRange_ ? "  into 16..235" : "");
        }
        out.table_ = ReadTable(host.info());
        // The settings' table is the module's already, and moved through a
        // private gamma.ini it would hide the one the settings chose.
        if (!out.videoRange_) return out;
        out.table_ = IntoVideoRange(out.table_);
        what = std::string(stored ? "the stored table" : "the settings' curve") +
               " scaled into 16..235";
    }
    if (use == TableUse::kLoad) {
        LoadThroughStoredTable(host, out.table_);
        return out;
    }
    // The files are no longer found from the current directory.
    for (std::string* path :
         {&options.input, &options.output, &options.curvesFile, &options.ffmpegDir})
        MakeAbsolute(*path);
    out.dir_ = std::make_unique<PrivateDirectory>();
    // The file is written first, then its directory is made current, and only then is the module
    // switched, so that the table is there when the module loads it.
    WriteStoredTable(out.dir_->path(), out.table_);
    out.inside_ = std::make_unique<CurrentDirectoryScope>(out.dir_->path());
    SwitchToStoredTable(host, out.table_);
    Note("the table: " + what + ", loaded by the module as the stored table from a private " +
         kStoredTableFile);
    return out;
}

std::string TableSource::PlotSubtitle(const PluginHost& host) const {
    // The text is set for key points and for the stored table, so only a table shaped by the curve
    // settings gets past this line.
    if (!plotSubtitle_.empty()) return plotSubtitle_;
    return DescribeSettings(host, {kGammaKey, kBlackLevelKey, kWhiteLevelKey}) +
           (videoRange_ ? ", into 16..235" : "");
}

std::string TableSource::PictureLabel(const PluginHost& host) const {
    // Empty in the same case as plotSubtitle_, so both texts name the same source.
    if (!pictureLabel_.empty()) return pictureLabel_;
    const auto value = [&](const char* key) {
        const int r = host.RowOrThrow(key);
        return FormatSettingValue(host.Value(r), host.row(r).nDivisor);
    };
    return "Gamma " + value(kGammaKey) + "  levels " + value(kBlackLevelKey) + " to " +
           value(kWhiteLevelKey) + (videoRange_ ? "  into 16..235" : "");
}
