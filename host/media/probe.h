// What ffprobe says about a clip: its video stream's stored size, the size
// and orientation its decoded frames come in, pixel format, rates, frame
// count, and the other streams.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/media/ffmpeg_features.h"
#include "host/system/child_process.h"
#include "host/system/find_program.h"

struct Rational {
    std::int64_t num = 0, den = 0;
    bool valid() const { return num > 0 && den > 0; }
    double value() const { return valid() ? static_cast<double>(num) / den : 0.0; }
    std::string text() const { return std::to_string(num) + "/" + std::to_string(den); }
};

struct StreamInfo {
    int index = -1;
    std::string type;          // "video", "audio", "subtitle", "data", "attachment"
    std::string codec;         // "h264", "aac", "subrip", ...
    bool attachedPic = false;  // cover art: one picture, not a moving video
    std::string fieldOrder{};  // "progressive", "tt", "bb", "tb", "bt"; "" unknown
    std::string timecode{};    // its timecode tag, "01:02:03:04"; "" none
    std::string filename{};    // an attachment's name
    bool alpha = false;        // VP9 with an alpha channel beside it (WebM's alpha_mode)
};

struct ClipInfo {
    int videoIndex = -1;  // the first video stream that is not cover art
    int storedWidth = 0, storedHeight = 0;
    // The decoded frames: rotated as a player shows them.
    int width = 0, height = 0;
    int rotation = 0;  // 0, 90, 180 or 270
    std::string pixFmt;
    Rational rate;             // the average frame rate
    Rational nominalRate;      // the rate the container states
    std::int64_t frames = -1;  // the stated count, or duration times rate; -1 unknown
    bool framesStated = false;
    double duration = -1;  // the video's, in seconds; -1 unknown
    double start = 0;      // when the video starts after the file does (its sound may lead)
    // The shape of a pixel, width to height, for the decoded frames; not
    // valid when unknown or square.
    Rational pixelAspect;
    std::string colorRange, colorSpace, colorPrimaries, colorTransfer;  // "" unknown
    std::vector<StreamInfo> streams;  // every stream, the video one too
    std::string formatName;           // ffprobe's name of the demuxer: "mov,mp4,...", "image2"

    // The stream at videoIndex; an empty one when there is none.
    const StreamInfo& video() const;

    // The average rate differs from the stated one: the frames are not
    // evenly spaced.
    bool variableRate() const;
};

// ffprobe asked about the clip's video stream alone (the options `asked`),
// its answer flat.
std::vector<std::string> VideoStreamProbe(const std::string& program, const ClipInfo& clip,
                                          const std::string& input,
                                          std::initializer_list<const char*> asked);

// The ffprobe command line, its program name first, in words that every
// ffprobe from 4.1 on takes: it needs no question about the version first.
std::vector<std::string> ProbeArguments(const std::string& program, const std::string& input);

// Whether ffmpeg's picture reader would take the name for a pattern of
// names (img%d.png, img*.png, img[1].png) rather than the file it is.
bool ReadsAsPattern(const std::string& name);

// What ffmpeg needs before "-i" to read INPUT as the one file it names:
// "-pattern_type none" where the probe found a picture and the name reads
// as a pattern. ffmpeg refuses the option for any other kind of input;
// ffprobe takes it for any, and always gets it.
std::vector<std::string> InputOptions(const ClipInfo& clip, const std::string& input);

// Reads ffprobe's flat output. Throws HostError(kExitData) when the clip
// has no video stream.
ClipInfo ParseProbe(const std::string& flat, const std::string& input);

// Runs ffprobe; an input it cannot read is an error with its reason.
// Where the container states no frame count (Matroska, NUT), ffprobe counts
// the video packets, and the average rate follows from them.
ClipInfo ProbeClip(const MediaTools& tools, const std::string& input);

// The count ffprobe -count_packets gives, for a clip of `duration` seconds
// whose container states no frame count: the frames, and the average rate
// where it differs from the stated one by more than 1 %.
void UseCountedFrames(ClipInfo& clip, std::int64_t packets);

// Whether a field order says the frames are interlaced: "tt", "bb", "tb"
// or "bt".
bool IsInterlaced(const std::string& fieldOrder);

// The field order the container states, or the H.264 parser guesses
// ("tt" for frames that come bottom field first, in MP4), is checked
// against the first decoded frame: FieldArguments asks ffprobe for it, and
// UseFirstFrameFields takes its flat answer. Which field comes first is
// the frame's; an order that agrees with it stays as stated.
std::vector<std::string> FieldArguments(const std::string& program, const ClipInfo& clip,
                                        const std::string& input);
void UseFirstFrameFields(ClipInfo& clip, const std::string& flat);

std::vector<std::string> CountArguments(const std::string& program, const ClipInfo& clip,
                                        const std::string& input);
// The count in CountArguments' answer; -1 when it gives none.
std::int64_t CountedPackets(const std::string& flat);

// Why an ffprobe that failed on input could not read it: its last line,
// without the path it starts with.
std::string FfprobeReason(const ChildProcess& probe, const std::string& input);

// Where a child crashed: "ffprobe crashed (signal 11) reading clip.ts:"
// and the first lines of its standard error, indented; "" where it did not.
std::string CrashReport(const ChildProcess& child, const std::string& program,
                        const std::string& doing);

// How gammahost hands a path to ffmpeg and ffprobe: always as a file, so
// that a name like "concat:a|b" or "-y" is never taken for a protocol or an
// option.
std::string MediaPath(const std::string& path);
