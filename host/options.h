// gammahost's command line, as the command table reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/key_points.h"

struct CommandEntry;

struct SettingAssignment {
    std::string key, value;
};

struct Options {
    const CommandEntry* command = nullptr;
    std::string module;
    std::string topic;                    // help's COMMAND
    int width = 0, height = 0;            // 0 when --size was not given
    std::vector<SettingAssignment> sets;  // --set, in the order given
    std::string settingsFile;
    std::string input, output;  // empty: standard input and output
    std::int64_t frames = -1;   // -1: all
    bool help = false;          // COMMAND --help
    bool quiet = false;         // no progress line
    bool unchecked = false;     // values outside a setting's range pass through
    // A table drawn through key points instead of the curve settings: from
    // --points (checked as read) or from the curves file --acv names.
    std::vector<KeyPoint> points;
    std::string curvesFile;
    Interpolation interpolation = Interpolation::kPchip;
    bool interpolationGiven = false;
    // levels: frames to read spread over the footage (-1 all), the share
    // of samples clipped at each end, and the histogram plot.
    std::int64_t sample = -1;
    double clipPercent = 0.1;
    std::string plot;
    std::string ffmpegDir;  // --ffmpeg: where ffmpeg and ffprobe are; "" the PATH
    // filter and preview: the time of preview's frame ("" the middle), and
    // the video encoder options after "--".
    std::string at;
    std::vector<std::string> encoderOptions;
};

// Whether the table comes from key points rather than the settings.
inline bool DrawsKeyPoints(const Options& o) { return !o.points.empty() || !o.curvesFile.empty(); }

// Throws HostError(kExitUsage) with a message for anything it cannot use.
// Options after the command are taken in any order, between positional
// arguments too; "--help" makes every other requirement moot.
Options ParseOptions(const std::vector<std::string>& args);
