// Which planar format a clip's video is decoded to, and what its values
// mean: the range they are in, and the matrix where ffmpeg converted them.
#pragma once

#include <string>

struct DecodeFormat {
    // What the decoder is asked for (-pix_fmt): the clip's own format where
    // the frames can carry it, so that no conversion is inserted. A
    // full-range yuvj format is written into the NUT stream under its plain
    // name, the one the encoder reads.
    std::string decoded;
    std::string planar;       // that format's plain name: yuv420p, yuv422p or yuv444p
    bool fullRange = false;   // 0..255 (pc), not 16..235 (tv)
    std::string matrix;       // for a converted RGB or gray source: "bt470bg"
    std::string convertedTo;  // for a converted source, what it became; "" kept as it was
};

// From the pixel format and range ffprobe gives. RGB and gray sources
// become full-range YUV through ffmpeg's own BT.601 conversion, as a still
// picture is meant to be seen: RGB as 4:4:4, keeping every colour sample,
// gray as 4:2:0, having none. Other formats become 4:2:2 in their range.
DecodeFormat DecodeFormatFor(const std::string& pixFmt, const std::string& colorRange);

// The name that says the range in a raw pipe, where no tag goes along:
// "yuvj420p" for full-range 4:2:0.
std::string RangeNamedFormat(const DecodeFormat& format);
