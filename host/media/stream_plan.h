// Which of the source's streams go into the filtered clip beside the
// filtered video, and how: copied where the container holds them,
// converted where it holds them only in another form, and otherwise left
// out with a warning that says what and why. The source's timecode and
// field order go with the filtered video.
#pragma once

#include <string>
#include <vector>

#include "host/media/probe.h"

// What a container holds besides the filtered video. Whether a stream goes
// in as it is is ffmpeg's answer, asked of the installed one (copy_check.h).
struct StreamRules {
    std::vector<int> copyRefused{};        // streams ffmpeg would not put in as they are
    const char* audioEncoder = "";         // for those
    bool subtitles = true;                 // any at all
    const char* textSubtitleEncoder = "";  // for text subtitles it cannot copy; "" none
    bool coverArt = false;                 // attached pictures, as cover art
    bool attachments = false;              // fonts and other files
    bool timecodeTrack = false;            // a timecode as a track of its own, not a tag
    bool fieldOrder = false;               // states the field order
};

struct StreamPlan {
    std::vector<std::string> pipeOptions;  // for the pipe of frames, before its "-i"
    std::vector<std::string> maps;         // after the filtered video's own
    std::vector<std::string> options;      // before the video encoder options, which win
    std::vector<std::string> codecs;       // after them: a copy stays a copy
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
};

// The streams of `clip` for a container with these rules, named by its
// extension `ext` in what the user is told; rules null for one gammahost
// does not know (encoder options were given), where audio, subtitles and
// further video are copied as they are. `encoder` is the filtered video's
// encoder ("libx264", ...; "" unknown).
StreamPlan PlanStreams(const ClipInfo& clip, const StreamRules* rules, const std::string& ext,
                       const std::string& encoder);
