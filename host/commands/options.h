// What a command is asked to do: the values of its command line, as the
// command-line layer reads them into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/files/replace_policy.h"
#include "host/module/apply_settings.h"
#include "host/tables/key_points.h"
#include "host/tables/video_range.h"

struct Options {
    std::string module;
    std::string topic;                // help's COMMAND
    int width = 0, height = 0;        // 0 when --size was not given
    SettingsRequest settings;         // --settings, --set, --unchecked
    std::string input, output;        // empty: standard input and output
    std::int64_t frames = -1;         // -1: all
    bool help = false;                // COMMAND --help
    bool quiet = false;               // errors and warnings only
    bool strict = false;              // filter: decode errors fail the run
    Replace replace = Replace::kAsk;  // -y, -n: an existing output file
    // A table drawn through key points instead of the curve settings: from
    // --points (checked as read) or from the curves file --acv names.
    std::vector<KeyPoint> points;
    std::string curvesFile;
    Interpolation interpolation = Interpolation::kPchip;
    bool interpolationGiven = false;
    // --range video: the table, whatever its source, scaled into 16..235.
    OutputRange range = OutputRange::kFull;
    // levels: frames to read spread over the footage (-1 all), the share
    // of samples clipped at each end, and the histogram plot.
    std::int64_t sample = -1;
    double clipPercent = 0.1;
    bool wholeFrame = false;  // --whole-frame: constant borders counted too
    std::string plot;
    std::string ffmpegDir;  // --ffmpeg: where ffmpeg and ffprobe are; "" the PATH
    // filter and preview: the time of preview's frame ("" the middle), and
    // the video encoder options after "--".
    std::string at;
    std::vector<std::string> encoderOptions;
    // Every option as given, in order, its value "" for a flag: what batch
    // passes on to the filter it runs for each clip.
    struct GivenOption {
        std::string name, value;
        bool takesValue = false;
    };
    std::vector<GivenOption> given;
    // batch: the INPUTs, where the outputs go, and how it runs.
    std::vector<std::string> inputs;
    std::string outputDir;
    std::string inputsFrom;  // --inputs-from: one path a line; "-" standard input
    bool recursive = false;
    std::string format;         // --format: the outputs' extension, "" each input's own
    int jobs = 0;               // 0: chosen for this machine
    std::string report;         // --report: JSON Lines, one a clip
    int shard = 1, shards = 1;  // --shard K/N
};

// Whether the table comes from key points rather than the settings.
inline bool DrawsKeyPoints(const Options& o) { return !o.points.empty() || !o.curvesFile.empty(); }

// Between the key points: what --interp chose, else natural for a curves
// file (as the image editor that saved it draws the curve) and pchip for
// --points.
inline Interpolation InterpolationOf(const Options& o) {
    if (o.interpolationGiven || o.curvesFile.empty()) return o.interpolation;
    return Interpolation::kNatural;
}
